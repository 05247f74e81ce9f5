#!/usr/bin/env bash
# Runs the shell examples of the guides, taken from the guides themselves,
# against portpoll-sim standing in as portpoll: each example under each
# exit code the program can give it, and what the example then prints and
# leaves in its file.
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

# The texts as the program writes them in a locale: where the locale has
# no Japanese, each stops at its first Japanese character, line break and
# all.  text LOCALE NAME [NUMBER]
text() {
  local locale=$1
  shift
  case $locale in
    C) "$source/tests/support/run-text" "$@" | perl -0pe 's/[^\x00-\x7f].*//s' ;;
    *) "$source/tests/support/run-text" "$@" ;;
  esac
}

# The count line as the recipes show it: where it is cut, the first reading
# line follows it, and the recipes take both for that line.  count LOCALE N
count() { [ "$1" = C ] || text "$1" Count "$2"; }

# The reading lines that the recipes must keep, from runs of the program
# itself, checked for their form so that the oracle cannot be empty:
# 100 cycles of the examples' unit, and 49 before the failed read.
oracle() {  # FILE CYCLES LINES [SCENARIO]: LINES in all, CYCLES of them readings
  timeout "$limit" env LANG=C.UTF-8 ${4:+PORTPOLL_SIM_SCENARIO="$4"} "$sim" /c100 >"$work/run" 2>&1
  grep -E '^[0-9]+,0,[0-9a-f]{2},[0-9a-f]{2}$' "$work/run" >"$1"
  [ "$(wc -l <"$1")" -eq "$2" ] && [ "$(wc -l <"$work/run")" -eq "$3" ] ||
    { echo "FAIL: portpoll-sim /c100 ${4:-} did not write $2 reading lines: $(head -c 300 "$work/run")"; exit 1; }
}
unset PORTPOLL_SIM_SCENARIO
timeout "$limit" env LANG=C.UTF-8 "$sim" /c100 >"$work/full" || { echo "FAIL: portpoll-sim /c100 ended with $?"; exit 1; }
oracle "$work/readings.0" 100 101
oracle "$work/readings.2" 49 51 'unit fault=read@50'
: >"$work/readings.1"

# Runs an example once in a folder of its own, portpoll on the PATH.
#   run_example GUIDE NAME SHELL LOCALE CODE [FILE]
# CODE picks the run: 0 complete, 1 no unit, 2 a failed read in cycle 49,
# 3 FILE on /dev/full, 130 SIGINT in the pause after cycle 0. A pause the
# example asks for is left out, but in the run that SIGINT ends.
run_example() {
  local guide=$1 name=$2 shell=$3 locale=$4 code=$5 file=${6:-}
  local dir=$work/${guide//\//_}.$name.$shell.$locale.$code
  mkdir -p "$dir/bin"
  "$extract" "$source/$guide" "$name" >"$dir/example.sh" || { fail "$guide: no example $name"; return 1; }
  local scenario= extra=/t0
  case $code in
    1) scenario='device 1234:5678' ;;
    2) scenario='unit fault=read@50' ;;
    3) ln -s /dev/full "$dir/$file" ;;
    130) extra=/t600000 ;;
  esac
  cat >"$dir/bin/portpoll" <<WRAPPER
#!/bin/sh
echo \$\$ >"$dir/pid"
exec "$sim" "\$@" $extra
WRAPPER
  chmod +x "$dir/bin/portpoll"
  # A recipe's stdbuf preloads its library before a sanitizer's runtime.
  (cd "$dir" && exec env PATH="$dir/bin:$PATH" LANG="$locale" \
     ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"} \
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

# Checks the last run: its exit status, what it printed on each stream
# (- for anything), and a file it made: FILE=ORACLE for the same bytes,
# FILE=prefix:ORACLE for whole lines from its start, FILE=stamped:ORACLE
# for its lines each behind a time stamp.
expect() {  # STATUS STDOUT STDERR [FILE=ORACLE]
  set -- "$1" "$2" "$3" "${4:-=}"
  local what="${last##*/}" file=${4%%=*} oracle=${4#*=}
  [ "$(cat "$last/status")" = "$1" ] || fail "$what: exit status $(cat "$last/status"), expected $1"
  [ "$2" = - ] || [ "$(cat "$last/stdout")" = "$2" ] || fail "$what: printed '$(cat "$last/stdout")', expected '$2'"
  [ "$(cat "$last/stderr")" = "$3" ] || fail "$what: error stream '$(cat "$last/stderr")', expected '$3'"
  local made=$last/$file
  case $oracle in
    "") ;;
    prefix:*) oracle=${oracle#prefix:}
      [ -f "$made" ] && head -c "$(wc -c <"$made")" "$oracle" | cmp -s - "$made" &&
        { [ ! -s "$made" ] || [ "$(tail -c 1 "$made")" = "" ]; } ||
        fail "$what: $file is not whole lines from the start of $oracle: $(head -c 300 "$made")" ;;
    stamped:*) oracle=${oracle#stamped:}
      grep -vqE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},' "$made" &&
        fail "$what: a line of $file has no time stamp: $(head -c 300 "$made")"
      sed -E 's/^[^,]*,//' "$made" | cmp -s - "$oracle" ||
        fail "$what: $file's lines differ from $oracle: $(head -c 300 "$made")" ;;
    *) cmp -s "$made" "$oracle" || fail "$what: $file differs from $oracle: $(head -c 300 "$made")" ;;
  esac
  tally
}

# Every guide that gives an example is named here: one that loses it fails.
for guide in README.md README.ja.md docs/portpoll.1 docs/portpoll.ja.1; do
  # The exit-code test, in sh and bash: the file is the program's output.
  for shell in sh bash; do
    run_example "$guide" posix-exit-code "$shell" C.UTF-8 0
    expect 0 "" "" "run.txt=$work/full"
    for code in 1 2 3 130; do
      run_example "$guide" posix-exit-code "$shell" C.UTF-8 "$code" run.txt
      expect 0 "" "portpoll ended with $code"
    done
  done

  # The reading lines only, in any locale; the texts still show.
  for locale in C C.UTF-8 ja_JP.UTF-8; do
    run_example "$guide" posix-csv sh "$locale" 0
    expect 0 "$(count "$locale" 2)" "" "readings.csv=$work/readings.0"
    for code in 1 2; do
      run_example "$guide" posix-csv sh "$locale" "$code"
      case $code in
        1) printed=$(text "$locale" NotFound) ;;
        2) printed=$(count "$locale" 1; text "$locale" Failed 0) ;;
      esac
      expect 0 "$printed" "portpoll ended with $code" "readings.csv=$work/readings.$code"
    done
    run_example "$guide" posix-csv sh "$locale" 130
    expect 0 - "portpoll ended with 130" "readings.csv=prefix:$work/readings.0"
  done
  run_example "$guide" posix-csv bash C.UTF-8 0
  expect 0 "$(count C.UTF-8 2)" "" "readings.csv=$work/readings.0"

  # A time stamp on each reading line; the texts on the error stream.
  # Where the texts are cut, the error text has no line break at the end.
  for shell in sh bash; do
    for locale in C C.UTF-8; do
      run_example "$guide" posix-timestamps "$shell" "$locale" 0
      expect 0 "" "$(count "$locale" 2)" "readings.csv=stamped:$work/readings.0"
      run_example "$guide" posix-timestamps "$shell" "$locale" 2
      expect 0 "" "$(count "$locale" 1; text "$locale" Failed 0)" "readings.csv=stamped:$work/readings.2"
    done
  done
done

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
