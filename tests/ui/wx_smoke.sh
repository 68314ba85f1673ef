#!/usr/bin/env bash
# Smoke test of the wxWidgets back end: runs ui_wx_smoke under a virtual X display, takes a
# screenshot of the whole screen once the sheet is up, keeps it as PNG (a CI artefact in the build
# folder) and checks that it is not blank. Exit 77 (skipped) only when no X server can be started.
# Usage: wx_smoke.sh PATH_TO_ui_wx_smoke OUTPUT_PNG
set -euo pipefail
smoke=$1
out=$2
for tool in xvfb-run Xvfb xauth xwd convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "wx smoke test skipped: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
rm -f "$out"

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
smoke=$1 out=$2 work=$3
"$smoke" --ready "$work/ready" --close-after 6000 >"$work/smoke.log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do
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
# The program closes itself; it must end cleanly.
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "the smoke program ended with $status"; cat "$work/smoke.log"
  exit 4
fi
exit $shot
INNER
chmod +x "$work/inner.sh"

# xvfb-run fails before running anything when the server cannot start.
set +e
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$work/inner.sh" "$smoke" "$out" "$work" \
  >"$work/run.log" 2>&1
rc=$?
set -e
cat "$work/run.log"
if [ ! -f "$out" ]; then
  if grep -qiE "Xvfb failed to start|xvfb-run: error" "$work/run.log"; then
    echo "wx smoke test skipped: Xvfb could not start"
    exit 77
  fi
  echo "no screenshot (exit $rc)"
  exit 1
fi

colours=$(convert "$out" -format '%k' info:)
deviation=$(convert "$out" -format '%[fx:standard_deviation]' info:)
echo "screenshot $out: $colours colours, standard deviation $deviation"
if [ "$colours" -lt 16 ] || awk "BEGIN { exit !($deviation < 0.02) }"; then
  echo "the screenshot is blank"
  exit 1
fi
