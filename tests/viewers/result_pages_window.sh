#!/usr/bin/env bash
# The RDT Result and LaterBad Result pages in the window under a virtual X display, on a copy of
# the demo station with a drive whose RDT has ended in its empty slot 5: each page reads one
# drive (port 5 for RDT Result, port 1 for LaterBad Result), a screenshot of each page is taken
# once its status is up, and the two are kept side by side as one PNG (a CI artefact in the build
# folder), checked not to be blank; the toolkit must print no warning. Exit 77 (skipped) only
# when no X server can be started.
# Usage: result_pages_window.sh PATH_TO_result_pages_window DEMO_STATION_FOLDER OUT_PNG
set -euo pipefail
prog=$1 demo=$2 out=$3
check_name="result pages window test"
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_check.sh"
require_screenshot_tools
start_screenshot_check "$out"
cp -r "$demo" "$work/station"
cat >>"$work/station/sim/sim-station.ini" <<'SLOT'

[Slot5]
Drive=1
Serial=ZN7408D00006
Model=ZN7408 SATA SSD 64GB
FirmwareState=RDTFW
Channels=2
RdtSeconds=60
BadBlocks=3
SLOT

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
prog=$1 out=$2 work=$3
cd "$work/station"
"$prog" sim/sim-station.ini "$work" 5 1 >"$work/run.log" 2>&1 &
pid=$!
shoot() {  # waits for the page's mark, takes its screenshot, lets the program go on
  for _ in $(seq 1 900); do
    [ -f "$work/$1.ready" ] && break
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -f "$work/$1.ready" ] || return 1
  xwd -root -silent >"$work/$1.xwd" && convert "xwd:$work/$1.xwd" "png:$work/$1.png"
  local rc=$?
  touch "$work/$1.shot"
  return $rc
}
shot=0
shoot rdt || shot=1
shoot laterbad || shot=1
wait "$pid"
status=$?
cat "$work/run.log"
if [ "$status" -ne 0 ]; then
  echo "the program ended with $status"
  exit 4
fi
[ "$shot" -eq 0 ] || { echo "a page was not shown"; exit 3; }
convert "$work/rdt.png" "$work/laterbad.png" +append "png:$out"
INNER
chmod +x "$work/inner.sh"

run_under_xvfb 1280x1024x24 "$out" "$work/inner.sh" "$prog" "$out" "$work"
if [ "$run_rc" -ne 0 ]; then echo "the run failed (exit $run_rc)"; exit 1; fi
# Each page ended in a status of its own.
grep -q "^RDT Result: ." "$work/xvfb.log" || { echo "RDT Result shows no status"; exit 1; }
grep -q "^LaterBad Result: ." "$work/xvfb.log" || { echo "LaterBad Result shows no status"; exit 1; }
check_toolkit_silent "$work/xvfb.log"
check_not_blank "$out"
