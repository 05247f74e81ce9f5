#!/usr/bin/env bash
# Every benchmark once and briefly, so that they keep building and running.
# The figures are printed, never judged: only a benchmark that breaks fails.
set -u
cd "$(dirname "$0")/../.."

missing=()
[ -f /usr/include/benchmark/benchmark.h ] || missing+=("Google Benchmark (libbenchmark-dev)")
[ -f /usr/include/hidapi/hidapi.h ] || missing+=("hidapi (libhidapi-dev)")
command -v strace >/dev/null || missing+=("strace")
command -v python3 >/dev/null || missing+=("python3")
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: the benchmarks need ${missing[*]}; scripts/deps/50-bench.sh installs them"
  exit 77
fi
scripts/bench --smoke
