#!/usr/bin/env bash
# Boots a small virtual machine with two of QEMU's emulated SATA disks behind AHCI, runs the
# static guest program inside it against the kernel's own SAT translator (/dev/sg0, the drive
# under test) and passes when the guest's console shows "VMTEST: PASS". The second disk
# (/dev/sg1; the guest finds its sd name by its model) is the guest's own: its partition and ext2
# file system are written into the image here, the guest mounts it, and nothing of the station may
# reach it.
#
# Usage: run_vm_test.sh --guest PROGRAM --init INIT_SCRIPT --cache DIR --work DIR [--pin FILE]
#                       [--limit SECONDS]
#
# The kernel is the Debian package that kernel.pin beside this script names, fetched with apt-get
# download, checked against the pin's SHA-256 and unpacked (not installed) into the cache folder
# once; later runs reuse it. Needs qemu-system-x86, busybox-static and cpio
# (tools/install-deps.sh), mke2fs (e2fsprogs, part of every Debian system) and, for the first run,
# Debian's mirrors.
# ZN_VM_ACCEL=kvm runs the machine under KVM instead of software emulation.
#
# The disk images live in memory (/dev/shm) when it is there: on a busy host, writes to a fresh
# sparse image on the host's disk can wait many seconds behind other programs' flushes, which
# the guest sees as a disk that stops answering. The own disk is prepared here, so the guest
# writes nothing but what the checks send. The guest's steps have no limits of their own (under
# emulation on a busy host a step may take many times its idle time) and print their times; the
# whole run, machine included, is bounded by --limit (the test's time-out less a margin in which
# the console still reaches the test's output).
set -euo pipefail

readonly kModel="ZNVMDISK"
readonly kSerial="ZNVM0001"
readonly kSystemModel="ZNVMSYS"
readonly kSystemSerial="ZNVM0002"
# In load order: the SCSI generic and AHCI drivers, the disk driver with what it needs, ext4
# (which mounts ext2) with what it needs.
readonly kModules=(scsi_common scsi_mod sg libata libahci ahci
  crct10dif_common crct10dif_generic crc-t10dif crc64 crc64_rocksoft_generic crc64-rocksoft
  t10-pi sd_mod crc16 crc32c_generic mbcache jbd2 ext4)
readonly kSystemDiskSize=$((32 << 20))
# The own disk's one partition starts at 1 MiB and runs to the end.
readonly kPartitionStart=2048
# 2 TiB + 64 MiB, sparse: holds LBAs above 2^28 and above 2^32.
readonly kDiskSize=$(((1 << 41) + (64 << 20)))

shm_images=""
guest="" init="" cache="" work="" pin="$(dirname "$0")/kernel.pin" limit=570
while (($#)); do
  case "$1" in
    --guest) guest=$2; shift 2 ;;
    --init) init=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --pin) pin=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    *) echo "vm test: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n $guest && -n $init && -n $cache && -n $work && $limit =~ ^[0-9]+$ ]] || {
  echo "usage: $0 --guest PROGRAM --init INIT --cache DIR --work DIR [--pin FILE] [--limit SECONDS]" >&2
  exit 2
}
readonly deadline=$((SECONDS + limit))

fail() {
  echo "vm test: FAIL: $*"
  exit 1
}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

require_tools() {
  command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 missing (qemu-system-x86)"
  command -v cpio >/dev/null || fail "cpio missing"
  # /sbin is not on every user's path.
  mke2fs=$(PATH=$PATH:/usr/sbin:/sbin command -v mke2fs || true)
  [[ -n $mke2fs ]] || fail "mke2fs missing (e2fsprogs)"
  busybox=$(command -v busybox || true)
  [[ -n $busybox ]] || fail "busybox missing (busybox-static)"
  # The guest has no shared libraries: the dynamic busybox package would not start there.
  if ldd "$busybox" >/dev/null 2>&1; then
    fail "$busybox is dynamically linked; install busybox-static"
  fi
  [[ -x $guest ]] || fail "guest program $guest missing"
  if ldd "$guest" >/dev/null 2>&1; then
    fail "guest program $guest is dynamically linked"
  fi
}

# The pinned kernel package: sets $pin_package, $pin_version and $pin_sha256.
read_pin() {
  local line
  line=$(grep -v '^[[:space:]]*\(#\|$\)' "$pin" | head -n 1)
  read -r pin_package pin_version pin_sha256 <<<"$line"
  [[ -n $pin_package && -n $pin_version && ${#pin_sha256} -eq 64 ]] ||
    fail "$pin holds no line 'PACKAGE VERSION SHA256'"
}

# Unpacks the kernel and the modules from a kernel image package into $1 (a fresh folder).
unpack_kernel() {
  local deb=$1 dest=$2 m f
  local patterns=('./boot/vmlinuz-*')
  for m in "${kModules[@]}"; do patterns+=("*/modules/*/kernel/*/$m.ko*"); done
  mkdir -p "$dest/raw" "$dest/modules"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$dest/raw" --wildcards "${patterns[@]}"
  find "$dest/raw/boot" -name 'vmlinuz-*' -exec mv {} "$dest/vmlinuz" \;
  for m in "${kModules[@]}"; do
    f=$(find "$dest/raw" -name "$m.ko" -o -name "$m.ko.*" | head -n 1)
    [[ -n $f ]] || return 1
    # busybox insmod takes plain modules only.
    case "$f" in
      *.ko) cp "$f" "$dest/modules/$m.ko" ;;
      *.ko.xz) xz -dc "$f" >"$dest/modules/$m.ko" ;;
      *.ko.zst) zstd -qdc "$f" >"$dest/modules/$m.ko" ;;
      *.ko.gz) gzip -dc "$f" >"$dest/modules/$m.ko" ;;
      *) return 1 ;;
    esac
  done
  rm -rf "$dest/raw"
  [[ -s $dest/vmlinuz ]]
}

# Whether a kernel folder holds the kernel and every module the machine loads.
complete_kernel() {
  local m
  [[ -f $1/ready && -s $1/vmlinuz ]] || return 1
  for m in "${kModules[@]}"; do [[ -s $1/modules/$m.ko ]] || return 1; done
}

# Sets $kernel_dir to the cache folder of the pinned kernel (vmlinuz and modules/), fetching
# and checking the package when it is not there yet.
fetch_kernel() {
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9
  read_pin
  local dir="$cache/${pin_package}_${pin_version}" tmp deb
  if ! complete_kernel "$dir"; then
    echo "vm test: fetching $pin_package $pin_version"
    rm -rf "$dir"
    tmp=$(mktemp -d "$cache/fetch.XXXXXX")
    if ! (cd "$tmp" && apt-get download -q "$pin_package=$pin_version" >download.log 2>&1); then
      echo "vm test: apt does not have $pin_package=$pin_version; running apt-get update"
      $SUDO apt-get update -qq || true
      (cd "$tmp" && apt-get download -q "$pin_package=$pin_version" >download.log 2>&1) ||
        { cat "$tmp/download.log"; rm -rf "$tmp"; fail "apt-get download $pin_package=$pin_version failed (see $pin)"; }
    fi
    deb=$(find "$tmp" -maxdepth 1 -name '*.deb' | head -n 1)
    [[ -n $deb ]] || { rm -rf "$tmp"; fail "apt-get download left no package"; }
    # The guest boots this kernel: only the pinned package is run.
    if [[ $(sha256sum "$deb" | cut -d' ' -f1) != "$pin_sha256" ]]; then
      rm -rf "$tmp"
      fail "$pin_package $pin_version does not have the SHA-256 of $pin"
    fi
    unpack_kernel "$deb" "$tmp/unpacked" || { rm -rf "$tmp"; fail "unpacking $pin_package failed"; }
    mv "$tmp/unpacked" "$dir"
    rm -rf "$tmp"
    touch "$dir/ready"
    # Kernels of earlier pins are of no further use.
    find "$cache" -mindepth 1 -maxdepth 1 -type d -name 'linux-image-*' ! -path "$dir" \
      -exec rm -rf {} +
  fi
  exec 9>&-
  kernel_dir=$dir
}

build_initramfs() {
  local root="$work/initramfs"
  rm -rf "$root"
  mkdir -p "$root/bin" "$root/lib/modules" "$root/dev" "$root/proc" "$root/sys"
  cp "$busybox" "$root/bin/busybox"
  cp "$init" "$root/init"
  chmod 755 "$root/init"
  # Debug sections are of no use inside the machine and only slow its start.
  strip --strip-debug -o "$root/zn_vm_guest" "$guest" 2>/dev/null || cp "$guest" "$root/zn_vm_guest"
  cp "$kernel_dir"/modules/*.ko "$root/lib/modules/"
  (cd "$root" && find . -print0 | cpio --null -o -H newc --quiet) | gzip -1 >"$work/initramfs.gz"
}

# Four bytes, little-endian, as printf escapes.
le32() {
  printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
}

# The machine's own disk in $1: an MBR with one Linux partition from kPartitionStart to the end,
# ext2 on that partition.
make_system_disk() {
  local image=$1 sectors=$((kSystemDiskSize / 512))
  local count=$((sectors - kPartitionStart))
  truncate -s "$kSystemDiskSize" "$image" || fail "cannot make the disk image $image"
  "$mke2fs" -F -q -t ext2 -E "offset=$((kPartitionStart * 512))" "$image" "$((count / 2))k" \
    >"$work/mke2fs.log" 2>&1 || { cat "$work/mke2fs.log"; fail "mke2fs on $image failed"; }
  # Entry 1 at 446: not active, CHS beyond its range (unused), type 0x83, first LBA, sectors.
  # shellcheck disable=SC2059
  printf "\x00\xfe\xff\xff\x83\xfe\xff\xff$(le32 "$kPartitionStart")$(le32 "$count")" |
    dd of="$image" bs=1 seek=446 conv=notrunc status=none || fail "cannot write the MBR of $image"
  printf '\x55\xaa' | dd of="$image" bs=1 seek=510 conv=notrunc status=none ||
    fail "cannot write the MBR of $image"
}

run_vm() {
  local images="$work" console="$work/console.log"
  if [[ -d /dev/shm && -w /dev/shm ]]; then
    images=$(mktemp -d /dev/shm/zn-vm.XXXXXX)
    shm_images=$images
    trap '[[ -z $shm_images ]] || rm -rf "$shm_images"' EXIT
  fi
  local disk="$images/disk.img" system="$images/system.img"
  local accel=(-accel tcg) rc=0
  rm -f "$disk" "$system"
  truncate -s "$kDiskSize" "$disk" || fail "cannot make the sparse ${kDiskSize}-byte disk image $disk"
  local t0=$SECONDS
  make_system_disk "$system"
  echo "vm test: own disk partitioned, ext2 written in $((SECONDS - t0)) s"
  # The images are thrown away afterwards: cache=unsafe keeps the guest's flushes from waiting on
  # the host's disk, which a busy host can hold up for minutes.
  # Software emulation boots in seconds. KVM only on request (ZN_VM_ACCEL=kvm): an openable
  # /dev/kvm is no proof that it runs a guest (nested hosts hang in the kernel's early boot).
  if [[ ${ZN_VM_ACCEL:-tcg} == kvm ]]; then
    [[ -r /dev/kvm && -w /dev/kvm ]] || fail "ZN_VM_ACCEL=kvm but /dev/kvm is not usable"
    accel=(-accel kvm -cpu host)
  fi
  local left=$((deadline - SECONDS))
  ((left > 0)) || fail "no time left for the machine (--limit $limit)"
  echo "vm test: kernel $(basename "$kernel_dir"), accelerator ${accel[*]}, ${left} s left"
  timeout "$left" qemu-system-x86_64 "${accel[@]}" -m 256 -smp 1 -nographic -no-reboot \
    -net none -kernel "$kernel_dir/vmlinuz" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet zn_drive_model=$kModel zn_own_model=$kSystemModel" \
    -device ahci,id=ahci \
    -drive "id=d0,file=$disk,format=raw,if=none,cache=unsafe" \
    -device "ide-hd,drive=d0,bus=ahci.0,model=$kModel,serial=$kSerial" \
    -drive "id=d1,file=$system,format=raw,if=none,cache=unsafe" \
    -device "ide-hd,drive=d1,bus=ahci.1,model=$kSystemModel,serial=$kSystemSerial" \
    </dev/null >"$console" 2>&1 || rc=$?
  rm -f "$disk" "$system"
  [[ $images == "$work" ]] || { rmdir "$images"; shm_images=""; }
  tr -d '\r' <"$console" >"$console.txt"
  cat "$console.txt"
  if grep -q '^VMTEST: PASS$' "$console.txt"; then
    return 0
  fi
  if ((rc == 124)); then
    fail "no verdict within the ${limit}-s limit (console above)"
  fi
  local verdict
  verdict=$(grep '^VMTEST: ' "$console.txt" | tail -n 1 || true)
  fail "${verdict:-no verdict line} (qemu exit $rc; console above)"
}

start=$(date +%s.%N)
require_tools
mkdir -p "$work"
fetch_kernel
build_initramfs
run_vm
awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "vm test: PASS in %.1f s\n", e - s }'
