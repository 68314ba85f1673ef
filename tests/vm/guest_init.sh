#!/bin/busybox sh
# shellcheck shell=dash
# /init of the test machine: loads the drivers, runs the guest program on /dev/sg0 (it mounts the
# machine's own disk, whose partition and ext2 file system the host wrote into the image), prints
# one verdict line for the host and powers off. Every path ends in poweroff, so the host never
# waits for its time-out when something here goes wrong.
#
# No step has a time limit of its own: under software emulation on a busy host a step may take
# many times its idle time and still finish, so only the host's limit for the whole machine
# applies. A step that fails says so at once, with the tail of the kernel log.
/bin/busybox mkdir -p /proc /sys /dev /bin /tmp
/bin/busybox mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys

# Seconds since boot, to one tenth, for the step times the host log shows.
now() { cut -d' ' -f1 /proc/uptime; }
step_start=0
begin() {
  echo "guest: $1"
  step_start=$(now)
}
took() { echo "guest: $1 in $(awk -v a="$step_start" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }') s (at $(now) s)"; }

verdict() {
  echo "VMTEST: $*"
  sync
  poweroff -f
  sleep 10
}

fail() {
  echo "guest: kernel log, last lines:"
  dmesg | tail -n 30
  verdict "FAIL ($*)"
}

begin "loading the drivers"
for m in scsi_common scsi_mod sg libata libahci ahci \
  crct10dif_common crct10dif_generic crc-t10dif crc64 crc64_rocksoft_generic crc64-rocksoft \
  t10-pi sd_mod crc16 crc32c_generic mbcache jbd2 ext4; do
  insmod "/lib/modules/$m.ko" || fail "insmod $m"
done
# A module's load returns once the probes it started have ended (the ports' probes and the
# disks' are the kernel's asynchronous work, which module loading waits for), so every disk and
# partition is there now or will not come.
model() { read -r m <"$1/device/model" && echo "$m"; }
# The disks' sd names follow the order in which their probes happened to run, which changes
# from boot to boot on a busy host (the drive under test is then sdb): the own disk is found by
# the model the host gave it (zn_drive_model and zn_own_model, from the kernel command line).
{ [ -n "$zn_drive_model" ] && [ -n "$zn_own_model" ]; } || fail "no disk models on the kernel command line"
own=""
for b in /sys/block/sd*; do
  [ "$(model "$b")" = "$zn_own_model" ] && own=${b##*/}
done
[ -n "$own" ] || fail "no disk of model $zn_own_model"
[ -b "/dev/${own}1" ] || fail "own disk $own: no /dev/${own}1 after the drivers loaded"
# The sg numbers follow the ports' scan, which the kernel keeps in port order; the checks
# address the drive as sg0 (PhysicalDrive0) and the own disk as sg1.
sg0=$(model /sys/class/scsi_generic/sg0) sg1=$(model /sys/class/scsi_generic/sg1)
{ [ "$sg0" = "$zn_drive_model" ] && [ "$sg1" = "$zn_own_model" ]; } ||
  fail "sg0 is '$sg0', sg1 is '$sg1' (expected $zn_drive_model, $zn_own_model)"
took "drivers and disks"
echo "guest: kernel $(uname -r), drive $sg0 on sg0, own disk $sg1 on sg1 and $own"

mkdir -p /mnt/own
begin "running the checks"
/zn_vm_guest /dev/sg0 "/dev/${own}1" /mnt/own
rc=$?
took "checks"
[ "$rc" -eq 0 ] && verdict "PASS"
fail "guest program exit $rc"
