#!/usr/bin/env bash
# portpoll and portpoll-sim for Linux: unit tests and black-box runs.
set -eu
cd "$(dirname "$0")/../.."
cmake --preset default
cmake --build --preset default
# Two tests a CPU: most of their time is waits (pauses, limits, stopped
# runs), not work.
ctest --preset default -j "$(($(nproc) * 2))"
