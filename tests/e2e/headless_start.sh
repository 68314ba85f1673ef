#!/usr/bin/env bash
# zn-station --headless --start in a copy of the demo station: the run completes, the program
# exits 0 and prints one line per started slot with its final cell text.
# Arguments: program, demo station folder, listing library, SATA listing library.
set -euo pipefail
program=$1 station=$2 getdev=$3 getdevsata=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Configuration/System"
mkdir -p "$work/sim"
cp "$station/sim/sim-station.ini" "$work/sim/"
cp "$station/param.ini" "$work/"
cp -r "$station/FW" "$station/INI_files" "$work/"
cp "$station/Configuration/System/RUZeriSetting.ini" "$work/Configuration/System/"
cp "$getdev" "$getdevsata" "$work/Configuration/System/"
cd "$work"
out=$(timeout 120 "$program" --sim sim/sim-station.ini --headless --start 2>/dev/null)
lines=$(printf '%s\n' "$out" | grep -c '^Slot [0-9]*: ' || true)
if [ "$lines" -ne 5 ]; then
  printf 'expected 5 slot lines, got %s:\n%s\n' "$lines" "$out" >&2
  exit 1
fi
for slot in 1 2 3 4 6; do
  printf '%s\n' "$out" | grep -q "^Slot $slot: Pass" || { printf 'slot %s did not pass:\n%s\n' "$slot" "$out" >&2; exit 1; }
done
test -f _VM/MP/Total_Init.log || { echo "no Total log" >&2; exit 1; }
grep -q '^Total=5' _VM/MP/Total_Init.log || { echo "Total log does not count 5" >&2; exit 1; }
grep -q '^Good=5' _VM/MP/Total_Init.log || { echo "Total log does not count 5 good" >&2; exit 1; }
