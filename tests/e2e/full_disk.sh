#!/usr/bin/env bash
# zn-station --headless --start at 24 slots in a station folder on a small file system of its own
# that fills up during the run (256 kB to 4 MB free at its start): once the space is freed and the
# program started again, every drive is in all of its result files or in none
# (result_files_agree.sh). Then the same with the run killed part way through. Needs to mount a
# file system (root); skipped (status 77) where that is refused.
# Arguments: program, demo station folder, listing library, SATA listing library.
set -euo pipefail
program=$(realpath "$1") station=$(realpath "$2") getdev=$(realpath "$3") getdevsata=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d)
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  rm -rf "$top"
}
trap cleanup EXIT

# Fills the file system of the folder up to `kB` kB free.
fill() {
  local work=$1 kb=$2 avail
  rm -f "$work/filler"
  avail=$(df -k --output=avail "$work" | tail -1)
  [ "$avail" -le "$kb" ] || dd if=/dev/zero of="$work/filler" bs=1k count=$((avail - kb)) 2>/dev/null
}

# The runs at one size; prints "ok <kB>: ..." or what went wrong.
runs() {
  local kb=$1 work=$top/$1 counts status
  cd "$work"
  for kill in "" "result-record#12"; do
    fill "$work" "$kb"
    status=0
    ZN_KILL_POINT=$kill timeout 300 "$program" --sim sim/sim-station.ini --headless --start \
      >"$top/out.$kb" 2>&1 || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ] && [ "$status" -ne 137 ]; then
      echo "$kb kB free${kill:+, killed}: the run ended with status $status"
      return
    fi
    rm -f filler
    timeout 60 "$program" --sim sim/sim-station.ini --headless --exit-after 500 >/dev/null 2>&1 || true
    if ! counts=$("$here/result_files_agree.sh" "$work"); then
      echo "$kb kB free${kill:+, killed}: after freeing the space and a start: $counts"
      return
    fi
  done
  echo "ok $kb kB free: $counts"
}

sizes="256 384 1024 4096"
for kb in $sizes; do
  mkdir -p "$top/$kb"
  if ! mount -t tmpfs -o size=32m tmpfs "$top/$kb" 2>/dev/null; then
    echo "mounting a file system is refused here" >&2
    exit 77
  fi
  mounted+=("$top/$kb")
  "$here/many_slot_station.sh" "$top/$kb" 24 "$station" "$getdev" "$getdevsata"
done
for kb in $sizes; do
  # The shell's own "Killed" notice goes to the side.
  runs "$kb" >"$top/result.$kb" 2>"$top/notices.$kb" &
done
wait
failed=0
for kb in $sizes; do
  cat "$top/result.$kb"
  grep -q '^ok ' "$top/result.$kb" || failed=$((failed + 1))
done
[ "$failed" -eq 0 ] || { echo "$failed free sizes left the files disagreeing" >&2; exit 1; }
