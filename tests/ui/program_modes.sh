#!/usr/bin/env bash
# The program's back-end choice: without a display and without --headless it says so in one line
# and exits with 2; with --headless it runs without one. Usage: program_modes.sh PATH_TO_zn-station
set -uo pipefail
prog=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

env -u DISPLAY -u WAYLAND_DISPLAY "$prog" >out.txt 2>err.txt
rc=$?
if [ "$rc" -ne 2 ]; then echo "no display: exit $rc, expected 2"; exit 1; fi
if [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q "no display" err.txt; then
  echo "no display: expected one line about the display, got:"; cat err.txt; exit 1
fi

env -u DISPLAY -u WAYLAND_DISPLAY "$prog" --headless >out.txt 2>err.txt
rc=$?
if [ "$rc" -ne 0 ]; then echo "--headless: exit $rc"; cat err.txt; exit 1; fi
echo "ok"
