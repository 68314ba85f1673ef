#!/usr/bin/env bash
# The program in a copy of the demo station under a virtual X display, as the README runs it:
# takes a screenshot once the window is up, keeps it as PNG (a CI artefact in the build folder),
# checks it is not blank, that the program closed cleanly and that the toolkit printed no
# warning. Exit 77 (skipped) only when no X server can be started.
# Usage: station_window.sh PATH_TO_zn-station DEMO_STATION_FOLDER LIBGETDEV LIBGETDEVSATA OUT_PNG
set -euo pipefail
prog=$1 demo=$2 getdev=$3 getdevsata=$4 out=$5
check_name="station window test"
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_check.sh"
require_screenshot_tools
start_screenshot_check "$out"
cp -r "$demo" "$work/station"
mkdir -p "$work/station/Configuration/System"
cp "$getdev" "$getdevsata" "$work/station/Configuration/System/"

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
prog=$1 out=$2 work=$3
cd "$work/station"
"$prog" --sim sim/sim-station.ini --exit-after 20000 >"$work/run.log" 2>&1 &
pid=$!
# A loaded machine may take a while to map and paint the window: look again each second for as
# long as it runs.
shot=1
while kill -0 "$pid" 2>/dev/null; do
  sleep 1
  xwd -root -silent >"$work/screen.xwd" && convert "xwd:$work/screen.xwd" "png:$out" || continue
  shot=0
  [ "$(convert "$out" -format '%k' info:)" -ge 16 ] && break
done
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with $status"; cat "$work/run.log"
  exit 4
fi
exit $shot
INNER
chmod +x "$work/inner.sh"

run_under_xvfb 1280x1024x24 "$out" "$work/inner.sh" "$prog" "$out" "$work"
if [ "$run_rc" -ne 0 ]; then echo "the run failed (exit $run_rc)"; exit 1; fi
# The start-up prepared the station's log folders in the copy.
if ! ls "$work"/station/_*/MP/Total_Init.log >/dev/null 2>&1; then
  ls "$work/station"
  echo "no MP log folder was prepared"
  exit 1
fi
check_toolkit_silent "$work/run.log"
check_not_blank "$out"
