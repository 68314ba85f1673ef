#!/usr/bin/env bash
# A kill campaign: zn-station --headless --start in a copy of the demo station with a simulated
# station of N slots (every slot holding a drive, every eighth one refusing the access key),
# killed (SIGKILL) at a random moment of its run, again and again; after each kill the program is
# started once (its start-up completes the result files) and the files are checked: every drive
# in all of its result files or in none (tests/e2e/result_files_agree.sh). Ends with a run left to
# finish and a last check.
# Usage: tools/kill-campaign.sh [kills (10)] [slots (24)] [latest kill, s (40)] [earliest, s (0)]
# Run from the source tree after a build (build/default; ZN_BUILD another one, ZN_PROGRAM another
# program).
set -euo pipefail
kills=${1:-10} slots=${2:-24} longest=${3:-40} earliest=${4:-0}
src=$(cd "$(dirname "$0")/.." && pwd)
build=${ZN_BUILD:-$src/build/default}
program=${ZN_PROGRAM:-$build/app/zn-station}
check=$src/tests/e2e/result_files_agree.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/Configuration/System" "$work/sim"
cp "$src/station/param.ini" "$work/"
cp -r "$src/station/FW" "$src/station/INI_files" "$work/"
sed "s/^SlotNumber=.*/SlotNumber=$slots/" "$src/station/Configuration/System/RUZeriSetting.ini" \
  >"$work/Configuration/System/RUZeriSetting.ini"
cp "$build/sim/getdev/libGetDev.so" "$build/sim/getdev/libGetDevSata.so" \
  "$work/Configuration/System/"
# The demo's station section with N slots, each a copy of the demo's first drive with a serial
# number of its own (and no volume letters, which belong to one slot each).
sim=$work/sim/sim-station.ini
awk -v n="$slots" '/^\[Station\]/ { s = 1 } /^\[Slot1\]/ { s = 0 } s && /^Slots=/ { $0 = "Slots=" n }
  s { print }' "$src/station/sim/sim-station.ini" >"$sim"
drive=$(awk '/^\[Slot1\]/ { s = 1; next } /^\[/ { s = 0 } s && NF && !/^(Serial|Volumes)=/' \
  "$src/station/sim/sim-station.ini")
for slot in $(seq 1 "$slots"); do
  printf '\n[Slot%d]\nSerial=ZN7408K%05d\n%s\n' "$slot" "$slot" "$drive" >>"$sim"
  # Every eighth drive refuses the access key: failures are recorded too.
  [ $((slot % 8)) -ne 0 ] || printf 'KeyRefused=1\n' >>"$sim"
done

cd "$work"
disagreed=0
for kill in $(seq 1 "$kills"); do
  "$program" --sim sim/sim-station.ini --headless --start >/dev/null 2>&1 &
  pid=$!
  # A moment anywhere in the run, to the millisecond.
  delay=$(awk -v seed="$RANDOM$kill" -v low="$earliest" -v top="$longest" \
    'BEGIN { srand(seed); printf "%.3f", low + rand() * (top - low) }')
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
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
status=0
timeout 300 "$program" --sim sim/sim-station.ini --headless --start >/dev/null 2>&1 || status=$?
if counts=$("$check" "$work"); then
  echo "last run (status $status): agree: $counts"
else
  echo "last run (status $status): DISAGREE: $counts"
  disagreed=$((disagreed + 1))
fi
echo "$kills kills at $slots slots: $disagreed checks found the files disagreeing"
[ "$disagreed" -eq 0 ]
