#!/usr/bin/env bash
# The benchmarks: Google Benchmark, strace for the system-call counts, and
# hidapi for the poller that portpoll is compared with in the VM.
set -eu
apt-get install -y --no-install-recommends cmake make g++ gcc python3 \
  libbenchmark-dev strace libhidapi-dev
