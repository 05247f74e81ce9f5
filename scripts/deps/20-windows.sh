#!/usr/bin/env bash
# The Windows cross builds and their test runs: mingw-w64 for x64 and x86,
# Wine for both (32-bit Wine needs the i386 architecture), the GoogleTest
# source to build with the cross compilers, the locales the output tests
# run under, and git and python3 for the rebuild and the zips' link check.
set -eu
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get update
fi
apt-get install -y --no-install-recommends \
  cmake make googletest locales binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 git python3

"$(dirname "$0")/make-locales" ja_JP.UTF-8 en_US.UTF-8
