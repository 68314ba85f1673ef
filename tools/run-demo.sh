#!/usr/bin/env bash
# Installs what building and running the station needs and is missing, builds the station alone
# (build/demo, without tests) and starts it in the demo station folder on its simulated drives.
# Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --demo
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc)" --target zn-station
# The run works in a copy of the demo station under build/, so the checked-in folder stays as it
# is: files the station ships that changed since the last copy are copied anew, files a run wrote
# (logs, serial numbers, settings) stay from one run to the next.
mkdir -p build/demo-station
cp -a -u station/. build/demo-station/
# The device-listing libraries are build products: the demo build's go into the copy.
cp -a -u build/demo/sim/getdev/libGetDev.so build/demo/sim/getdev/libGetDevSata.so \
  build/demo-station/Configuration/System/
cd build/demo-station
# Without a display the demo runs headless: Start is pressed at once, and each started slot's
# result is printed when the run has completed.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  set -- --headless --start
fi
exec ../demo/app/zn-station --sim sim/sim-station.ini "$@"
