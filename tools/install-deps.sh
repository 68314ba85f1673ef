#!/usr/bin/env bash
# Installs the Debian packages (Debian 12) of one use that are missing, without the packages
# they only recommend:
#   --demo   building and running the station (tools/run-demo.sh)
#   --test   that and what the tests need besides (tools/run-tests.sh; also the default)
# With --print the packages are listed, one a line, and nothing is installed.
set -euo pipefail
use=test print=0
for arg in "$@"; do
  case $arg in
    --demo) use=demo ;;
    --test) use=test ;;
    --print) print=1 ;;
    *) echo "install-deps.sh: unknown argument $arg (--demo, --test, --print)" >&2; exit 2 ;;
  esac
done

# Building the station and its window: the compiler, CMake with Ninja, wxWidgets, libudev and
# OpenSSL. librsvg2-common is only recommended by GTK, but without its SVG loader the theme's
# check marks and icons cannot be drawn (and GTK warns about every one).
demo=(g++ cmake ninja-build libwxgtk3.2-dev libudev-dev libssl-dev librsvg2-common)
# The tests besides: GoogleTest with GoogleMock, Google Benchmark, ccache for the three
# configurations; the screenshots under a virtual display (Xvfb; xauth, only recommended by it,
# for xvfb-run; openbox as the window manager; xwd of x11-apps; ImageMagick's convert); the
# virtual machine of the VM test (QEMU, a static busybox, cpio for its initramfs, xz for the
# kernel modules, e2fsprogs for its disk image).
tests=(libgtest-dev libgmock-dev libbenchmark-dev ccache
       xvfb xauth openbox x11-apps imagemagick
       qemu-system-x86 busybox-static cpio xz-utils e2fsprogs)

packages=("${demo[@]}")
[ "$use" = demo ] || packages+=("${tests[@]}")
if ((print)); then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  # Through env: sudo would drop the variable.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
