#!/usr/bin/env bash
# The benchmarks: Google Benchmark, strace for the system-call counts, hidapi
# for the poller that portpoll is compared with in the VM, npm to fetch
# hidapi's Windows source for the poller beside portpoll.exe, and qemu and
# cpio for that VM (scripts/bench fetches its kernel when it is missing).
set -eu
apt-get install -y --no-install-recommends cmake make g++ gcc python3 \
  libbenchmark-dev strace libhidapi-dev qemu-system-x86 cpio
# A Node.js that came with its own npm conflicts with Debian's npm package.
command -v npm >/dev/null || apt-get install -y --no-install-recommends npm
# The plugin header for the bench's instruction counter, from the source of
# the qemu just installed.
"$(dirname "$0")/../../bench/qemu/fetch-plugin-header" /usr/local/include/qemu-plugin
