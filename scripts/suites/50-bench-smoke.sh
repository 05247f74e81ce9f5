#!/usr/bin/env bash
# Every benchmark once and briefly, so that they keep building and running.
# The figures are printed, never judged: only a benchmark that breaks fails.
set -u
cd "$(dirname "$0")/../.."

. scripts/suites/lib/needs.bash
need_path /usr/include/benchmark/benchmark.h "Google Benchmark (libbenchmark-dev)"
need_path /usr/include/hidapi/hidapi.h "hidapi (libhidapi-dev)"
need_tools strace python3
skip_unless_met 50-bench-smoke scripts/deps/50-bench.sh
scripts/bench --smoke
