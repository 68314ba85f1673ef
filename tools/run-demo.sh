#!/usr/bin/env bash
# Installs what is missing, builds the station and starts it in the demo station folder on its
# simulated drives. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zn-station
cd station
exec ../build/default/app/zn-station --sim sim-station.ini "$@"
