#!/usr/bin/env bash
# zn-station --headless --start in a copy of the demo station: the run completes, the program
# exits 0, prints one line per started slot with its final cell text, and writes nothing outside
# the station folder (the program's own folder in the build tree stays as it was). Then the exit
# status of a run with a failing drive (1), of one without param.ini (3, with its reason) and of a
# second program in a station folder that is in use (4) and of a read-only station folder (5); where
# a file system can be mounted, a run whose report root is full tells of it in one line and ends
# with status 1.
# Arguments: program, demo station folder, listing library, SATA listing library.
set -euo pipefail
program=$1 station=$2 getdev=$3 getdevsata=$4
work=$(mktemp -d)
full=""
trap '[ -z "$full" ] || umount -l "$full"; mountpoint -q "$work" && umount -l "$work"; rm -rf "$work"' EXIT
mkdir -p "$work/Configuration/System"
mkdir -p "$work/sim"
cp "$station/sim/sim-station.ini" "$work/sim/"
cp "$station/param.ini" "$work/"
cp -r "$station/FW" "$station/INI_files" "$work/"
cp "$station/Configuration/System/RUZeriSetting.ini" "$work/Configuration/System/"
cp "$getdev" "$getdevsata" "$work/Configuration/System/"
cd "$work"
build=$(cd "$(dirname "$program")/.." && pwd)
listing() { (cd "$(dirname "$program")" && find . | LC_ALL=C sort); }
before=$(listing)
touch "$work/.started"
out=$(timeout 120 "$program" --sim sim/sim-station.ini --headless --start 2>/dev/null)
after=$(listing)
if [ "$before" != "$after" ]; then
  printf 'the run wrote beside the program:\n%s\n' "$(diff <(echo "$before") <(echo "$after"))" >&2
  exit 1
fi
# Files only a run writes, anywhere in the build tree.
strays=$(find "$build" -path "$build/test-tmp" -prune -o -newer "$work/.started" \( -path '*/Configuration/Temp*' -o -name '*_Report.txt' \
  -o -name 'Summary.csv' -o -name 'Total_Init.log' \) -print 2>/dev/null | head -5)
if [ -n "$strays" ]; then
  printf 'the run wrote into the build tree:\n%s\n' "$strays" >&2
  exit 1
fi
test -d Configuration/Temp || { echo "no temporary folder in the station folder" >&2; exit 1; }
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

# A drive that refuses the access key: the run ends with status 1.
printf '\n[Slot2]\nKeyRefused=1\n' >> sim/sim-station.ini
status=0
timeout 120 "$program" --sim sim/sim-station.ini --headless --start >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || { echo "a failing slot gave exit status $status, not 1" >&2; exit 1; }

# Without param.ini no slot starts: status 3 and one line that says why.
rm param.ini
status=0
err=$(timeout 120 "$program" --sim sim/sim-station.ini --headless --start 2>&1 >/dev/null) || status=$?
[ "$status" -eq 3 ] || { echo "a run without param.ini gave exit status $status, not 3" >&2; exit 1; }
printf '%s\n' "$err" | grep -qx 'zn-station: no slot started: no param.ini in the station folder' ||
  { printf 'no reason line:\n%s\n' "$err" >&2; exit 1; }

# A station folder another program holds: the second one says so and ends.
status=0
err=$(flock zn-station.lock timeout 60 "$program" --sim sim/sim-station.ini --headless 2>&1 >/dev/null) ||
  status=$?
[ "$status" -eq 4 ] || { echo "a second program gave exit status $status, not 4" >&2; exit 1; }
printf '%s\n' "$err" | grep -qx "zn-station: another station program runs in $(pwd -P)" ||
  { printf 'no refusal line:\n%s\n' "$err" >&2; exit 1; }

# A read-only station folder: its own status and a line that says so. Root writes past the
# permissions, so the folder is mounted read-only over itself where mounting is allowed.
rm -f zn-station.lock
readonly_dir=""
if [ "$(id -u)" -eq 0 ]; then
  if mount --bind "$work" "$work" 2>/dev/null; then
    readonly_dir=$work
    mount -o remount,ro,bind "$work" 2>/dev/null || readonly_dir=""
  fi
else
  chmod a-w "$work" && readonly_dir=$work
fi
if [ -n "$readonly_dir" ]; then
  cd "$work"
  status=0
  err=$(timeout 60 "$program" --sim sim/sim-station.ini --headless 2>&1 >/dev/null) || status=$?
  cd /
  if [ "$(id -u)" -eq 0 ]; then umount "$work"; else chmod u+w "$work"; fi
  cd "$work"
  [ "$status" -eq 5 ] || { echo "a read-only station folder gave exit status $status, not 5" >&2; exit 1; }
  printf '%s\n' "$err" | grep -q "^zn-station: the station folder $(pwd -P) is read-only (" ||
    { printf 'no read-only line:\n%s\n' "$err" >&2; exit 1; }
fi

# The report root on a full file system (root only; skipped where mounting is refused).
root=$(cd "$work" && ls -d _*/MP | head -1)
top=${root%/MP}
cp "$station/param.ini" "$work/"
cp "$station/sim/sim-station.ini" "$work/sim/"
rm -rf "$work/$top"
mkdir -p "$work/$top"
if mount -t tmpfs -o size=64k tmpfs "$work/$top" 2>/dev/null; then
  full="$work/$top"
  mkdir -p "$full/MP/D_Reports" "$full/MP/Fail_Log"
  dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
  status=0
  both=$(timeout 120 "$program" --sim sim/sim-station.ini --headless --start 2>"$work/err") || status=$?
  [ "$status" -eq 1 ] || { echo "a full report root gave exit status $status, not 1" >&2; exit 1; }
  told=$(grep -c 'Results cannot be recorded: .*There is not enough space on the disk. (error 112)' \
    "$work/err" || true)
  [ "$told" -eq 1 ] || { printf 'told %s times:\n%s\n' "$told" "$(cat "$work/err")" >&2; exit 1; }
  for slot in 1 2 3 4 6; do
    printf '%s\n' "$both" | grep -q "^Slot $slot: Pass" ||
      { printf 'slot %s lost its result:\n%s\n' "$slot" "$both" >&2; exit 1; }
  done
fi
