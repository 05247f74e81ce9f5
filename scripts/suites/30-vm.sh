#!/usr/bin/env bash
# The Linux portpoll against emulated units inside a VM (tests/vm): one boot
# of a Debian kernel under qemu. Skipped where qemu or the kernel is missing.
set -eu
cd "$(dirname "$0")/../.."
packages=$PWD/build/vm-packages

skip() {
  echo "30-vm: skipped: $* (scripts/deps/30-vm.sh installs it)"
  exit 77
}
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is missing"
command -v cpio >/dev/null || skip "cpio is missing"
ls "$packages"/kernel/boot/vmlinuz-* >/dev/null 2>&1 || skip "no kernel in $packages/kernel"
[ -x "$packages/udev/bin/udevadm" ] || skip "no udevadm in $packages/udev"

cmake -S . -B build/vm -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORTPOLL_VM_TESTS=ON \
  -DPORTPOLL_VM_PACKAGES_DIR="$packages"
cmake --build build/vm -j "$(nproc)" --target portpoll portpoll_vm_init portpoll_vm_cases
log=build/vm/vm-suite.log
ctest --test-dir build/vm -L vm --output-on-failure | tee "$log"
status=${PIPESTATUS[0]}
# ctest counts a test that skipped itself as passed.
if grep -q 'Skipped' "$log"; then
  echo "30-vm: skipped: the VM test did not run"
  exit 77
fi
exit "$status"
