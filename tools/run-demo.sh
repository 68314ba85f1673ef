#!/usr/bin/env bash
# Installs what is missing, builds the station and starts it in the demo station folder on its
# simulated drives. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zn-station
cd station
# Without a display the demo runs headless: Start is pressed at once, and each started slot's
# result is printed when the run has completed.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  set -- --headless --start
fi
exec ../build/default/app/zn-station --sim sim/sim-station.ini "$@"
