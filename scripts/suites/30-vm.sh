#!/usr/bin/env bash
# The programs against emulated units on a real kernel (tests/vm): the Linux
# portpoll, and both Windows builds under this machine's Wine through Wine's
# HID stack, each in one boot of the standard Debian kernel under qemu.
# Skipped where a tool, the kernel or Wine is missing.
set -eu
cd "$(dirname "$0")/../.."
packages=$PWD/build/vm-packages

. scripts/suites/lib/needs.bash
need_tools qemu-system-x86_64 cpio wineserver x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix
need_path "$packages/kernel/boot/vmlinuz-*" "a kernel in $packages/kernel"
need_path "$packages/udev/bin/udevadm" "udevadm in $packages/udev"
need_path /usr/lib/wine/wine64 "64-bit Wine (package wine64)"
need_path /usr/lib/wine/wine "32-bit Wine (package wine32:i386)"
need_locales ja_JP.utf8 en_US.utf8
skip_unless_met 30-vm scripts/install-deps

builders=$(($(nproc) < 8 ? $(nproc) : 8))
for preset in windows-x64 windows-x86; do
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j "$builders" --target portpoll portpoll_ctrl_c_launcher portpoll_hid_warm_up portpoll_hand_over_probe
done
cmake -S . -B build/vm -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORTPOLL_VM_TESTS=ON \
  -DPORTPOLL_VM_PACKAGES_DIR="$packages" \
  -DPORTPOLL_VM_WINDOWS_X64="$PWD/build/windows-x64" \
  -DPORTPOLL_VM_WINDOWS_X86="$PWD/build/windows-x86"
cmake --build build/vm -j "$builders" --target portpoll_vm_boot_inputs
log=build/vm/vm-suite.log
# The three boots at once, each asking ctest for a CPU per vCPU: four, two
# for the Linux boot and one for each Windows boot. The Linux boot mostly
# waits (its cases' pauses and limits), so that on two CPUs the Windows
# boots have nearly one each beside it. Every limit is scaled by how far
# the CPUs found free fall short of the four.
vcpus=4
PORTPOLL_TIME_SCALE=$(rig/process/time-scale --cpus "$vcpus")
export PORTPOLL_TIME_SCALE
echo "30-vm: $(rig/process/time-scale --free-cpus) CPUs free here for $vcpus vCPUs, time scale $PORTPOLL_TIME_SCALE"
# Verbose: the log lists every case the guests ran.
ctest --test-dir build/vm -L vm -j "$vcpus" -V | tee "$log"
status=${PIPESTATUS[0]}
# ctest counts a test that skipped itself as passed.
if grep -q 'Skipped' "$log"; then
  echo "30-vm: skipped: a VM test did not run"
  exit 77
fi
exit "$status"
