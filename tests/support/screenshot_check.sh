# Shared steps of the screenshot tests, sourced by their scripts: a virtual X display, a
# screenshot of the whole screen kept as PNG (a CI artefact in the build folder) and the check that
# it is not blank. Each script names itself in its messages by setting check_name first.

# Exits 77 (skipped) when a tool of the virtual display or of the screenshot is missing.
require_screenshot_tools() {
  local tool
  for tool in xvfb-run Xvfb xauth xwd convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$check_name skipped: $tool is not installed (tools/install-deps.sh installs it)"
      exit 77
    fi
  done
}

# Makes the scratch folder $work (removed on exit) and clears the old screenshot OUT_PNG.
# start_screenshot_check OUT_PNG
start_screenshot_check() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$(dirname "$1")"
  rm -f "$1"
}

# Runs a script with its arguments under a virtual display of SCREEN (e.g. 1024x768x24) and
# prints its output; sets run_rc to its exit code. Exits 77 (skipped) when the display cannot
# start and 1 when the screenshot OUT_PNG was not made.
# run_under_xvfb SCREEN OUT_PNG SCRIPT ARGS...
run_under_xvfb() {
  local screen=$1 out=$2
  shift 2
  # xvfb-run fails before running anything when the server cannot start.
  set +e
  xvfb-run -a -s "-screen 0 $screen -nolisten tcp" "$@" >"$work/xvfb.log" 2>&1
  run_rc=$?
  set -e
  cat "$work/xvfb.log"
  if [ ! -f "$out" ]; then
    if grep -qiE "Xvfb failed to start|xvfb-run: error" "$work/xvfb.log"; then
      echo "$check_name skipped: Xvfb could not start"
      exit 77
    fi
    echo "no screenshot (exit $run_rc)"
    exit 1
  fi
}

# Exits 1 when the screenshot is blank: fewer than 16 colours or almost no contrast.
# check_not_blank OUT_PNG
check_not_blank() {
  local out=$1 colours deviation
  colours=$(convert "$out" -format '%k' info:)
  deviation=$(convert "$out" -format '%[fx:standard_deviation]' info:)
  echo "screenshot $out: $colours colours, standard deviation $deviation"
  if [ "$colours" -lt 16 ] || awk "BEGIN { exit !($deviation < 0.02) }"; then
    echo "the screenshot is blank"
    exit 1
  fi
}

# Exits 1 when the log holds a warning of the toolkit or the libraries under it: GTK's criticals
# and warnings, GLib's, GDK's, Pango's, dconf's and pixman's (an invalid rectangle drawn).
# check_toolkit_silent LOG
check_toolkit_silent() {
  if grep -E "Gtk-|GLib-|Gdk-|GdkPixbuf-|Pango-|Atk-|dconf-|pixman_" "$1"; then
    echo "the toolkit printed warnings"
    exit 1
  fi
}
