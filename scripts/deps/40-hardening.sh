#!/usr/bin/env bash
# The sanitizer build (g++ with ASan and UBSan), the fuzz targets (clang
# with libFuzzer and its runtimes) and the memcheck run (valgrind).
set -eu
apt-get install -y --no-install-recommends \
  cmake make g++ libgtest-dev googletest clang libclang-rt-14-dev valgrind
