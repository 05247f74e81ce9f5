#!/usr/bin/env bash
# Every unit, fault and black-box test, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any finding ends the process that has it, and
# its test fails.
set -eu
cd "$(dirname "$0")/../.."
. scripts/suites/lib/needs.bash
need_tools cmake g++
skip_unless_met 40-sanitize scripts/deps/40-hardening.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset sanitize
cmake --build --preset sanitize
# Two tests a CPU: most of their time is waits (pauses, limits, stopped
# runs), not work.
ctest --preset sanitize -j "$(($(nproc) * 2))"
