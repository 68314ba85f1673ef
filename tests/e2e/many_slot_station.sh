#!/usr/bin/env bash
# Sets up a copy of the demo station in a folder with a simulated station of N slots, every slot
# holding a drive (a copy of the demo's first one with a serial number of its own), every eighth
# one refusing the access key so that failures are recorded too.
# Arguments: station folder to fill, slots, demo station folder, listing library, SATA listing
# library.
set -euo pipefail
work=$1 slots=$2 demo=$3 getdev=$4 getdevsata=$5
mkdir -p "$work/Configuration/System" "$work/sim"
cp "$demo/param.ini" "$work/"
cp -r "$demo/FW" "$demo/INI_files" "$work/"
sed "s/^SlotNumber=.*/SlotNumber=$slots/" "$demo/Configuration/System/RUZeriSetting.ini" \
  >"$work/Configuration/System/RUZeriSetting.ini"
cp "$getdev" "$getdevsata" "$work/Configuration/System/"
# The demo's station section with N slots; the drives without volume letters, which belong to
# one slot each.
sim=$work/sim/sim-station.ini
awk -v n="$slots" '/^\[Station\]/ { s = 1 } /^\[Slot1\]/ { s = 0 } s && /^Slots=/ { $0 = "Slots=" n }
  s { print }' "$demo/sim/sim-station.ini" >"$sim"
drive=$(awk '/^\[Slot1\]/ { s = 1; next } /^\[/ { s = 0 } s && NF && !/^(Serial|Volumes)=/' \
  "$demo/sim/sim-station.ini")
for slot in $(seq 1 "$slots"); do
  printf '\n[Slot%d]\nSerial=ZN7408K%05d\n%s\n' "$slot" "$slot" "$drive" >>"$sim"
  [ $((slot % 8)) -ne 0 ] || printf 'KeyRefused=1\n' >>"$sim"
done
