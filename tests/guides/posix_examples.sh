#!/usr/bin/env bash
# Runs the shell examples of the guides, taken from the guides themselves,
# against portpoll-sim standing in as portpoll: each example under each
# exit code the program can give it, and what the example then prints and
# leaves in readings.csv.
# usage: posix_examples.sh PORTPOLL_SIM SOURCE_DIR
set -u
sim=$(readlink -f "$1") source=$(cd "$2" && pwd)
extract=$source/tests/guides/guide_example.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Job control, so that a run in the background keeps SIGINT as it is.
set -m
limit=60
failures=0 cases=0 bad=0

# A case fails once, however many of its checks fail.
fail() { echo "FAIL: $*"; bad=1; }
tally() { cases=$((cases + 1)); failures=$((failures + bad)); bad=0; }

# The program's own output of the examples' run, and its reading lines of
# 100 cycles of slot 0 after the count line: what the recipes must keep,
# checked for their form so that the oracle cannot be empty.
readings=$work/readings.expected
timeout "$limit" env -u PORTPOLL_SIM_SCENARIO LANG=C.UTF-8 "$sim" /c100 >"$work/full" || { echo "FAIL: portpoll-sim /c100 ended with $?"; exit 1; }
[ "$(head -n 1 "$work/full")" = "USB-IO2の接続数 2個" ] ||
  { echo "FAIL: portpoll-sim's count line: $(head -n 1 "$work/full")"; exit 1; }
tail -n +2 "$work/full" >"$readings"
[ "$(grep -c -E '^[0-9]+,0,[0-9a-f]{2},[0-9a-f]{2}$' "$readings")" -eq 100 ] &&
  [ "$(wc -l <"$readings")" -eq 100 ] || { echo "FAIL: portpoll-sim /c100 did not write 100 reading lines"; exit 1; }

# Runs an example once in a folder of its own, portpoll on the PATH.
#   run_example GUIDE NAME SHELL LOCALE CODE
# CODE picks the run: 0 complete, 1 no unit, 2 a failed read in cycle 49,
# 3 readings.csv on /dev/full, 130 SIGINT in the pause after cycle 0.
run_example() {
  local guide=$1 name=$2 shell=$3 locale=$4 code=$5
  local dir=$work/${guide//\//_}.$name.$shell.$locale.$code
  mkdir -p "$dir/bin"
  "$extract" "$source/$guide" "$name" >"$dir/example.sh" || { fail "$guide: no example $name"; return 1; }
  local scenario= extra=
  case $code in
    1) scenario='device 1234:5678' ;;
    2) scenario='unit fault=read@50' ;;
    3) ln -s /dev/full "$dir/readings.csv" ;;
    130) extra=/t600000 ;;
  esac
  cat >"$dir/bin/portpoll" <<WRAPPER
#!/bin/sh
echo \$\$ >"$dir/pid"
exec "$sim" "\$@" $extra
WRAPPER
  chmod +x "$dir/bin/portpoll"
  (cd "$dir" && exec env PATH="$dir/bin:$PATH" LANG="$locale" \
     ${scenario:+PORTPOLL_SIM_SCENARIO="$scenario"} \
     timeout "$limit" "$shell" example.sh >stdout 2>stderr) &
  local job=$!
  if [ "$code" -eq 130 ]; then
    # Once the program sleeps in its pause: its first cycle is done.
    local waited=0
    until [ -s "$dir/pid" ] && [ "$(readlink "/proc/$(cat "$dir/pid")/exe")" = "$(readlink -f "$sim")" ] &&
          grep -qE '^(7|271) ' "/proc/$(cat "$dir/pid")/syscall" 2>/dev/null; do
      sleep 0.01
      waited=$((waited + 1))
      [ "$waited" -lt $((limit * 100)) ] && kill -0 "$job" 2>/dev/null || break
    done
    kill -INT "$(cat "$dir/pid")" 2>/dev/null
  fi
  wait "$job"
  echo $? >"$dir/status"
  last=$dir
}

# Checks the last run: its exit status, what it printed on each stream,
# and readings.csv (a file to compare it with, or "none").
expect() {  # STATUS STDOUT STDERR READINGS
  local what="${last##*/}"
  [ "$(cat "$last/status")" = "$1" ] || fail "$what: exit status $(cat "$last/status"), expected $1"
  [ "$(cat "$last/stdout")" = "$2" ] || fail "$what: printed '$(cat "$last/stdout")', expected '$2'"
  [ "$(cat "$last/stderr")" = "$3" ] || fail "$what: error stream '$(cat "$last/stderr")', expected '$3'"
  case $4 in
    none) ;;
    *) cmp -s "$last/readings.csv" "$4" || fail "$what: readings.csv differs from $4: $(head -c 300 "$last/readings.csv")" ;;
  esac
  tally
}

man_pages="docs/portpoll.1 docs/portpoll.ja.1"
# Every guide that gives an example is named here: one that loses it fails.
for guide in README.md README.ja.md $man_pages; do
  # The exit-code test, in sh and bash: the file is the program's output.
  for shell in sh bash; do
    run_example "$guide" posix-exit-code "$shell" C.UTF-8 0
    expect 0 "100 cycles logged" "" "$work/full"
    for code in 1 2 3 130; do
      run_example "$guide" posix-exit-code "$shell" C.UTF-8 "$code"
      expect 0 "" "portpoll ended with $code" none
    done
  done

  # Dropping the count line: in a UTF-8 locale, and in any locale.
  for locale in C.UTF-8 ja_JP.UTF-8; do
    run_example "$guide" posix-csv sh "$locale" 0
    expect 0 "" "" "$readings"
  done
  for locale in C C.UTF-8 ja_JP.UTF-8; do
    run_example "$guide" posix-csv-any-locale sh "$locale" 0
    expect 0 "" "" "$readings"
  done
done

# The pipelines that keep the program's code, in bash: $1 the example,
# $2 what it prints after a complete run, the rest the guides that give it.
check_pipeline() {
  local example=$1 complete=$2 guide code
  shift 2
  for guide in "$@"; do
    run_example "$guide" "$example" bash C.UTF-8 0
    expect 0 "$complete" "" "$readings"
    for code in 1 2 130; do
      run_example "$guide" "$example" bash C.UTF-8 "$code"
      expect 0 "" "portpoll ended with $code" none
    done
  done
}
check_pipeline bash-pipefail "100 readings logged" README.md README.ja.md $man_pages
check_pipeline bash-pipestatus "" README.md README.ja.md

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
