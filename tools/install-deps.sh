#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need (Debian 12).
set -euo pipefail
packages=(cmake ninja-build g++ ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          libwxgtk3.2-dev libudev-dev xvfb xauth x11-apps imagemagick openbox
          qemu-system-x86 busybox-static cpio xz-utils libssl-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
