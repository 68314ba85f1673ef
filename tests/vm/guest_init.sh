#!/bin/busybox sh
# shellcheck shell=dash
# /init of the test machine: loads the disk's drivers, runs the guest program on /dev/sg0, prints
# one verdict line for the host and powers off. Every path ends in poweroff, so the host never
# waits for its time-out when something here goes wrong.
/bin/busybox mkdir -p /proc /sys /dev /bin /tmp
/bin/busybox mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys

verdict() {
  echo "VMTEST: $*"
  sync
  poweroff -f
  sleep 10
}

for m in scsi_common scsi_mod sg libata libahci ahci; do
  insmod "/lib/modules/$m.ko" || verdict "FAIL (insmod $m)"
done

# The disk is scanned asynchronously after ahci loads.
tries=0
while [ ! -c /dev/sg0 ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 100 ] && { dmesg | tail -n 30; verdict "FAIL (no /dev/sg0 after 10 s)"; }
  sleep 0.1
done
echo "guest: kernel $(uname -r), $(cat /sys/class/scsi_generic/sg0/device/model 2>/dev/null)"

timeout 60 /zn_vm_guest /dev/sg0
rc=$?
if [ "$rc" -eq 0 ]; then
  verdict "PASS"
fi
dmesg | tail -n 20
[ "$rc" -eq 143 ] && verdict "FAIL (guest program still running after 60 s)"
verdict "FAIL (guest program exit $rc)"
