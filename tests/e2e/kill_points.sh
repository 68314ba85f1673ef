#!/usr/bin/env bash
# zn-station --headless --start in copies of the demo station, killed (SIGKILL) at every point of
# the write of a drive's result (ZN_KILL_POINT, the third drive's pass through it), then started
# again: after the start every drive is in all of its result files or in none
# (result_files_agree.sh), and a further run adds its five drives to files that still agree.
# Arguments: program, demo station folder, listing library, SATA listing library.
set -euo pipefail
program=$1 station=$2 getdev=$3 getdevsata=$4
here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

points="result-record result-recorded result-drop"
for name in SATA_RecordSN.ini WO__MP.txt Summary.csv Total_Init.log _Summary.log; do
  points="$points result-applied:$name result-marked:$name"
done

setup() {
  local work=$1
  mkdir -p "$work/Configuration/System" "$work/sim"
  cp "$station/sim/sim-station.ini" "$work/sim/"
  cp "$station/param.ini" "$work/"
  cp -r "$station/FW" "$station/INI_files" "$work/"
  cp "$station/Configuration/System/RUZeriSetting.ini" "$work/Configuration/System/"
  cp "$getdev" "$getdevsata" "$work/Configuration/System/"
}

# One kill point in its own station folder; prints "ok <point>" or what went wrong.
sweep() {
  local point=$1 work status
  work=$top/$(printf '%s' "$point" | tr -c 'A-Za-z0-9_.-' '_')
  setup "$work"
  cd "$work"
  status=0
  ZN_KILL_POINT="$point#3" timeout 120 "$program" --sim sim/sim-station.ini --headless --start \
    >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 137 ]; then
    echo "$point: the run was not killed (status $status)"
    return
  fi
  # The next start completes the files from the journal.
  timeout 60 "$program" --sim sim/sim-station.ini --headless --exit-after 500 >/dev/null 2>&1 || true
  local counts
  if ! counts=$("$here/result_files_agree.sh" "$work"); then
    echo "$point: after the next start: $counts"
    return
  fi
  status=0
  timeout 120 "$program" --sim sim/sim-station.ini --headless --start >/dev/null 2>&1 || status=$?
  if ! counts=$("$here/result_files_agree.sh" "$work") || [ "$status" -ne 0 ]; then
    echo "$point: after a further run (status $status): $counts"
    return
  fi
  echo "ok $point: $counts"
}

results=$top/results
mkdir -p "$results"
i=0
for point in $points; do
  # The shell's own "Killed" notice goes to the side.
  sweep "$point" >"$results/$i" 2>"$top/notices.$i" &
  i=$((i + 1))
  # A few at a time: each run has its five slots' threads.
  if [ $((i % 4)) -eq 0 ]; then wait; fi
done
wait
cat "$results"/*
failed=$(cat "$results"/* | grep -vc '^ok ' || true)
[ "$failed" -eq 0 ] || { echo "$failed kill points left the files disagreeing" >&2; exit 1; }
