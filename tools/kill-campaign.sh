#!/usr/bin/env bash
# A kill campaign: zn-station --headless --start in a copy of the demo station with a simulated
# station of N slots (every slot holding a drive, every eighth one refusing the access key),
# killed (SIGKILL) at a random moment of its run, again and again; after each kill the program is
# started once (its start-up completes the result files) and the files are checked: every drive
# in all of its result files or in none (tests/e2e/result_files_agree.sh). Ends with a run left to
# finish and a last check. With a free size (kB, or a range "low-high" drawn from for each run) the
# station folder is a file system of its own (root only) filled up to that much free space before
# each run, so that the disk fills during it; the space is freed before each start and check.
# Usage: tools/kill-campaign.sh [kills (10)] [slots (24)] [latest kill, s (40)] [earliest, s (0)]
#        [free kB (none)]
# Run from the source tree after a build (build/default; ZN_BUILD another one, ZN_PROGRAM another
# program).
set -euo pipefail
kills=${1:-10} slots=${2:-24} longest=${3:-40} earliest=${4:-0} free=${5:-}
src=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD:-$src/build/default}
program=${ZN_PROGRAM:-$build/app/zn-station}
check=$src/tests/e2e/result_files_agree.sh
work=$(mktemp -d)
trap 'mountpoint -q "$work" && umount -l "$work"; rm -rf "$work"' EXIT
if [ -n "$free" ]; then
  mount -t tmpfs -o size=64m tmpfs "$work" || { echo "cannot mount a file system" >&2; exit 1; }
fi

"$src/tests/e2e/many_slot_station.sh" "$work" "$slots" "$src/station" \
  "$build/sim/getdev/libGetDev.so" "$build/sim/getdev/libGetDevSata.so"

cd "$work"
# Leaves the free size (a draw from its range) on the station folder's file system.
fill() {
  [ -n "$free" ] || return 0
  local low=${free%-*} high=${free#*-} kb avail
  kb=$(awk -v seed="$RANDOM" -v low="$low" -v high="$high" \
    'BEGIN { srand(seed); printf "%d", low + rand() * (high - low) }')
  rm -f filler
  avail=$(df -k --output=avail . | tail -1)
  [ "$avail" -le "$kb" ] || dd if=/dev/zero of=filler bs=1k count=$((avail - kb)) 2>/dev/null
  echo "$kb kB free"
}
disagreed=0
for kill in $(seq 1 "$kills"); do
  fill
  "$program" --sim sim/sim-station.ini --headless --start >/dev/null 2>&1 &
  pid=$!
  # A moment anywhere in the run, to the millisecond.
  delay=$(awk -v seed="$RANDOM$kill" -v low="$earliest" -v top="$longest" \
    'BEGIN { srand(seed); printf "%.3f", low + rand() * (top - low) }')
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f filler
  left=0
  [ -s ResultJournal.txt ] && left=$(grep -c '^R' ResultJournal.txt || true)
  timeout 120 "$program" --sim sim/sim-station.ini --headless --exit-after 500 >/dev/null 2>&1 || echo "start-up status $?"
  if counts=$("$check" "$work"); then
    echo "kill $kill after ${delay} s (journal records left: $left): agree: $counts"
  else
    echo "kill $kill after ${delay} s (journal records left: $left): DISAGREE: $counts"
    disagreed=$((disagreed + 1))
  fi
done
fill
status=0
timeout 300 "$program" --sim sim/sim-station.ini --headless --start >/dev/null 2>&1 || status=$?
rm -f filler
timeout 120 "$program" --sim sim/sim-station.ini --headless --exit-after 500 >/dev/null 2>&1 || true
if counts=$("$check" "$work"); then
  echo "last run (status $status): agree: $counts"
else
  echo "last run (status $status): DISAGREE: $counts"
  disagreed=$((disagreed + 1))
fi
echo "$kills kills at $slots slots: $disagreed checks found the files disagreeing"
[ "$disagreed" -eq 0 ]
