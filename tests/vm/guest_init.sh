#!/bin/busybox sh
# shellcheck shell=dash
# /init of the test machine: loads the drivers, gives the second disk (the machine's own) one
# partition with an ext2 file system, runs the guest program on /dev/sg0 (it mounts that
# partition itself), prints one verdict line for the host and powers off. Every path ends in
# poweroff, so the host never waits for its time-out when something here goes wrong.
/bin/busybox mkdir -p /proc /sys /dev /bin /tmp
/bin/busybox mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys

# Seconds since boot, to one tenth, for the step times the host log shows.
now() { cut -d' ' -f1 /proc/uptime; }
step_start=0
begin() { step_start=$(now); }
took() { echo "guest: $1 in $(awk -v a="$step_start" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }') s (at $(now) s)"; }

verdict() {
  echo "VMTEST: $*"
  sync
  poweroff -f
  sleep 10
}

begin
for m in scsi_common scsi_mod sg libata libahci ahci \
  crct10dif_common crct10dif_generic crc-t10dif crc64 crc64_rocksoft_generic crc64-rocksoft \
  t10-pi sd_mod crc16 crc32c_generic mbcache jbd2 ext4; do
  insmod "/lib/modules/$m.ko" || verdict "FAIL (insmod $m)"
done

# The disks are scanned asynchronously after ahci loads.
tries=0
while [ ! -c /dev/sg0 ] || [ ! -c /dev/sg1 ] || [ ! -b /dev/sdb ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 600 ] && { dmesg | tail -n 30; verdict "FAIL (no /dev/sg0, /dev/sg1, /dev/sdb after 60 s)"; }
  sleep 0.1
done
took "drivers and disks"
echo "guest: kernel $(uname -r), $(cat /sys/class/scsi_generic/sg0/device/model 2>/dev/null)"

# The machine's own disk: one primary partition over the whole disk, ext2 on it. The limits
# hold under software emulation on a loaded host (each step takes well under a second idle).
begin
printf 'n\np\n1\n\n\nw\n' | timeout 60 fdisk /dev/sdb >/tmp/fdisk.log 2>&1 ||
  { cat /tmp/fdisk.log; verdict "FAIL (fdisk /dev/sdb)"; }
tries=0
while [ ! -b /dev/sdb1 ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 300 ] && verdict "FAIL (no /dev/sdb1 30 s after fdisk)"
  sleep 0.1
done
took "fdisk"
begin
timeout 60 mke2fs -q /dev/sdb1 >/tmp/mke2fs.log 2>&1 ||
  { cat /tmp/mke2fs.log; verdict "FAIL (mke2fs /dev/sdb1)"; }
took "mke2fs"
mkdir -p /mnt/own
echo "guest: own disk $(cat /sys/class/scsi_generic/sg1/device/model 2>/dev/null) partitioned, ext2 on /dev/sdb1"

echo "guest: running the checks"
begin
timeout 120 /zn_vm_guest /dev/sg0 /dev/sdb1 /mnt/own
rc=$?
took "checks"
if [ "$rc" -eq 0 ]; then
  verdict "PASS"
fi
dmesg | tail -n 20
[ "$rc" -eq 143 ] && verdict "FAIL (guest program still running after 120 s)"
verdict "FAIL (guest program exit $rc)"
