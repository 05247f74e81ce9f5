#!/usr/bin/env bash
# The static suite: clang-tidy and clang-format 14, and what it
# takes to write the compile databases of the Linux build (cmake, g++,
# GoogleTest for the rig's configuration beside the tests) and of both
# Windows cross builds (the mingw-w64 compilers, whose headers clang-tidy
# reads), git for the list of tracked sources and python3 to read the
# databases.
set -eu
apt-get install -y --no-install-recommends clang-tidy-14 clang-format-14 \
  cmake make g++ libgtest-dev googletest git python3 g++-mingw-w64-x86-64 \
  g++-mingw-w64-i686
