#!/usr/bin/env bash
# Each fuzz target for a bounded time (PORTPOLL_FUZZ_SECONDS, 60 by default),
# starting from its seed corpus and regression inputs. Any crash, leak,
# sanitizer finding, time-out or failed check fails the suite; the input
# that caused it is left in build/fuzz/findings.
set -eu
cd "$(dirname "$0")/../.."
seconds=${PORTPOLL_FUZZ_SECONDS:-60}
. scripts/suites/lib/needs.bash
need_tools cmake clang++
skip_unless_met 42-fuzz scripts/deps/40-hardening.sh
mkdir -p build/fuzz
probe=build/fuzz/libfuzzer-probe
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe" 2>"$probe.log"; then
  echo "42-fuzz: clang++ cannot link libFuzzer with the sanitizers (libclang-rt-14-dev is missing?):"
  cat "$probe.log"
  exit 77
fi

cmake --preset fuzz
cmake --build --preset fuzz

# Longest input per target: arguments, a descriptor, six interfaces' specs.
declare -A max_len=([command_line]=4096 [report_descriptor]=4096 [device_path]=256)
targets=(command_line report_descriptor device_path)
findings=build/fuzz/findings
mkdir -p "$findings"
rm -f build/fuzz/*.rc
# One target's whole time, its exit code left beside its log.
fuzz() {
  local target=$1 work=build/fuzz/corpus/$1 rc=0
  mkdir -p "$work"
  local inputs=("$work" "tests/fuzz/corpus/$target")
  [ -d "tests/fuzz/regressions/$target" ] && inputs+=("tests/fuzz/regressions/$target")
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
                 -max_len="${max_len[$target]}" -print_final_stats=1
                 -artifact_prefix="$findings/$target-")
  [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict")
  "build/fuzz/tests/fuzz/fuzz_$target" "${options[@]}" "${inputs[@]}" \
    >"build/fuzz/$target.log" 2>&1 || rc=$?
  echo "$rc" >"build/fuzz/$target.rc"
}
# All side by side for the same wall time, whatever the CPUs: on two CPUs
# each target gets two thirds of one, and the suite ends after one period.
for target in "${targets[@]}"; do
  fuzz "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
  log=build/fuzz/$target.log
  rc=$(cat "build/fuzz/$target.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "42-fuzz: fuzz_$target ran ${runs:-no} executions in up to $seconds s, exit code $rc"
  if [ "$rc" -ne 0 ]; then
    tail -n 60 "$log"
    ls -l "$findings" | grep -- "$target-" || true
    failed+=("$target")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "42-fuzz: findings in ${failed[*]}; turn each input into a regression in tests/fuzz/regressions/<target>/"
  exit 1
fi
