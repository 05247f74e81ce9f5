#!/usr/bin/env bash
# Every unit, fault and black-box test, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any finding ends the process that has it, and
# its test fails.
set -eu
cd "$(dirname "$0")/../.."
for tool in cmake g++; do
  if ! command -v "$tool" >/dev/null; then
    echo "40-sanitize: $tool is missing, so the sanitizer build cannot be made (scripts/deps/40-hardening.sh installs it)"
    exit 77
  fi
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
