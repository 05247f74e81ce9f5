#!/usr/bin/env bash
# The VM suite: qemu (TCG only) and cpio, and the Debian kernel that the VM
# boots, unpacked into build/vm-kernel without being installed.
set -eu
cd "$(dirname "$0")/../.."
apt-get install -y --no-install-recommends qemu-system-x86 cpio
tests/vm/fetch-kernel build/vm-kernel
