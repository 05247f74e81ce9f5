#!/usr/bin/env bash
# The VM suite: qemu (TCG only) and cpio; the standard Debian kernel that the
# VM boots and the udevadm that applies the udev rule in it, unpacked into
# build/vm-packages without being installed, and the libraries udevadm needs;
# strace and e2fsprogs for the writes into a file system of small blocks.
# Wine, the mingw-w64 compilers and the locales of the Windows cases come
# with the Windows suite's piece (20-windows.sh), which runs before this one.
set -eu
cd "$(dirname "$0")/../.."
apt-get install -y --no-install-recommends qemu-system-x86 cpio strace e2fsprogs \
  libacl1 libblkid1 libcap2 libkmod2 libselinux1
rig/vm/fetch-packages build/vm-packages
