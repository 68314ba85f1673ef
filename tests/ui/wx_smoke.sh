#!/usr/bin/env bash
# Smoke test of the wxWidgets back end: runs ui_wx_smoke under a virtual X display, takes a
# screenshot of the whole screen once the sheet is up, keeps it as PNG (a CI artefact in the build
# folder) and checks that it is not blank. Exit 77 (skipped) only when no X server can be started.
# Usage: wx_smoke.sh PATH_TO_ui_wx_smoke OUTPUT_PNG
set -euo pipefail
smoke=$1
out=$2
check_name="wx smoke test"
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_check.sh"
require_screenshot_tools
start_screenshot_check "$out"

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
smoke=$1 out=$2 work=$3
"$smoke" --ready "$work/ready" --close-after 6000 >"$work/smoke.log" 2>&1 &
pid=$!
# A loaded machine may take a while to start it: wait while it runs (ctest bounds the whole).
while :; do
  [ -f "$work/ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$work/ready" ]; then
  echo "the smoke program did not come up"; cat "$work/smoke.log"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit 3
fi
sleep 0.5  # let the last paint land
xwd -root -silent >"$work/screen.xwd" && convert "xwd:$work/screen.xwd" "png:$out"
shot=$?
touch "$work/ready.shot"
# The program closes itself once the screenshot is taken; it must end cleanly.
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "the smoke program ended with $status"; cat "$work/smoke.log"
  exit 4
fi
exit $shot
INNER
chmod +x "$work/inner.sh"

run_under_xvfb 1024x768x24 "$out" "$work/inner.sh" "$smoke" "$out" "$work"
# A program that failed after its screenshot fails the test too.
if [ "$run_rc" -ne 0 ]; then echo "the smoke run failed (exit $run_rc)"; exit 1; fi
check_not_blank "$out"
