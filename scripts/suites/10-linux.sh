#!/usr/bin/env bash
# portpoll and portpoll-sim for Linux: unit tests and black-box runs.
set -eu
cd "$(dirname "$0")/../.."
cmake --preset default
cmake --build --preset default
ctest --preset default
