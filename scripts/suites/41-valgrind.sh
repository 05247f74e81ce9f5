#!/usr/bin/env bash
# valgrind memcheck on portpoll-sim: a complete run with four units and
# cycles must show no error and no leak of any kind; a run that ends in a
# failed exchange must show no error (a failure exit leaves what it holds to
# the operating system, so leaks are not looked for there).
set -eu
cd "$(dirname "$0")/../.."
. scripts/suites/lib/needs.bash
need_tools cmake g++ valgrind
skip_unless_met 41-valgrind scripts/deps/40-hardening.sh
cmake -S . -B build/valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORTPOLL_BUILD_TESTS=OFF
cmake --build build/valgrind --target portpoll-sim -j 4
sim=build/valgrind/src/portpoll-sim
log=build/valgrind/memcheck

# Runs portpoll-sim under memcheck: $1 is full to look for leaks or no, $2
# the expected exit code, $3 the expected output but its last line break,
# $4 the scenario, the rest the options.
memcheck() {
  local leaks=$1 code=$2 expected=$3 scenario=$4
  shift 4
  printf '%s\n' "$expected" >"$log.expected"
  local rc=0
  LC_ALL=C.UTF-8 PORTPOLL_SIM_SCENARIO=$scenario valgrind --quiet --error-exitcode=99 \
    --leak-check="$leaks" --show-leak-kinds=all --errors-for-leak-kinds=all \
    --log-file="$log.txt" "$sim" "$@" >"$log.out" || rc=$?
  if [ "$rc" -ne "$code" ] || ! cmp -s "$log.out" "$log.expected" || [ -s "$log.txt" ]; then
    echo "41-valgrind: portpoll-sim $* (scenario '$scenario') exited $rc, expected $code"
    echo "--- output against the expected one:"
    diff "$log.out" "$log.expected" || true
    echo "--- memcheck:"
    cat "$log.txt"
    exit 1
  fi
  echo "41-valgrind: portpoll-sim $* exited $rc as expected, memcheck reported nothing"
}

# The four units' port levels: the first rotates left, the second counts up.
bases0=(0x01 0x80 0x11 0xfe) bases1=(0xa0 0x3c 0x00 0xff)
expected="USB-IO2の接続数 4個"
for cycle in $(seq 0 19); do
  for slot in 0 1 2 3; do
    b=$((bases0[slot])) shift=$((cycle % 8))
    port0=$(( ((b << shift) | (b >> ((8 - shift) % 8))) & 0xff ))
    port1=$(( (bases1[slot] + cycle) & 0xff ))
    expected+=$'\n'$(printf '%d,%d,%02x,%02x' "$cycle" "$slot" "$port0" "$port1")
  done
done
memcheck full 0 "$expected" \
  "unit ports=01,a0; unit product=0121 ports=80,3c stale=2; unit ports=11,00 in=80 out=300; unit ports=fe,ff stale=1" \
  /s0 /s1 /s2 /s3 /c20

memcheck no 2 $'USB-IO2の接続数 2個\n0,0,01,00\n0,1,01,00\n1,0,02,01\nUSB-IO2(1)と通信中にエラーが発生しました' \
  "unit; unit fault=gone@2" /s0 /s1 /c5
