#!/bin/sh
# Runs the batch examples of the guides, taken from the guides themselves,
# in Wine's cmd with portpoll.exe beside them. Wine presents no unit, so the
# program ends with 1 (not found): the examples must say so and keep what
# it wrote. The exit-code test is run once more after a command that ends
# with the negative code of an interrupt, which cmd's "if errorlevel 1"
# would take for success.
# usage: cmd_examples.sh SOURCE_DIR RUNNER... PROGRAM
set -u
source=$(cd "$1" && pwd)
shift
eval "program=\${$#}"
program=$(readlink -f "$program")
runner=
while [ $# -gt 1 ]; do
  case $1 in
    */*) runner="$runner $(readlink -f "$1")" ;;
    *) runner="$runner $1" ;;
  esac
  shift
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 cases=0 bad=0

# A case fails once, however many of its checks fail.
fail() { echo "FAIL: $*"; bad=1; }
tally() { cases=$((cases + 1)); failures=$((failures + bad)); bad=0; }

# Writes the example as a batch file with CRLF line ends into a new folder
# with portpoll.exe, and runs it there.  run GUIDE NAME LOCALE [SED]
run() {
  dir=$work/$(echo "$1.$2.$3" | tr '/' '_')
  mkdir "$dir"
  cp "$program" "$dir/portpoll.exe"
  "$source/tests/guides/guide_example.py" "$source/$1" "$2" >"$dir/example.txt" ||
    { fail "$1: no example $2"; return 1; }
  sed -e "${4:-}" -e 's/$/\r/' "$dir/example.txt" >"$dir/example.cmd"
  (cd "$dir" && env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES LANG="$3" $runner cmd /c example.cmd \
     >stdout 2>stderr)
  echo $? >"$dir/status"
}

# The program's not-found text in the locale's code page, as the program
# writes it.
not_found() {
  case $1 in
    ja_JP.UTF-8) printf 'USB-IO2が見つかりません\r\n' | iconv -f UTF-8 -t CP932 ;;
    *) printf 'USB-IO2' ;;
  esac
}

expect() {  # STATUS STDOUT FILE CONTENT ("absent" for none)
  what=${dir##*/}
  [ "$(cat "$dir/status")" = "$1" ] || fail "$what: exit code $(cat "$dir/status"), expected $1"
  [ "$(cat "$dir/stdout")" = "$(printf '%s\r' "$2")" ] ||
    fail "$what: printed: $(od -An -c "$dir/stdout")"
  [ -s "$dir/stderr" ] && fail "$what: error stream: $(cat "$dir/stderr")"
  if [ "$4" = absent ]; then
    [ ! -e "$dir/$3" ] || fail "$what: made $3"
  else
    printf '%s' "$4" | cmp -s - "$dir/$3" || fail "$what: $3 holds $(od -An -c "$dir/$3" 2>&1)"
  fi
  tally
}

for guide in README.md README.ja.md; do
  for locale in ja_JP.UTF-8 en_US.UTF-8; do
    text=$(not_found "$locale"; echo .)
    text=${text%.}
    run "$guide" cmd-exit-code "$locale"
    expect 1 "portpoll ended with 1" run.txt "$text"
    # The not-found text is shown again, as Wine's cmd echoes it (it
    # garbles the Japanese), and readings.csv is made empty.
    run "$guide" cmd-csv "$locale"
    [ "$(head -n 1 "$dir/stdout")" = "$(printf 'portpoll ended with 1\r')" ] &&
      [ "$(sed -n 2p "$dir/stdout" | cut -c1-7)" = USB-IO2 ] && [ "$(wc -l <"$dir/stdout")" -eq 2 ] ||
      fail "$guide cmd-csv under $locale printed: $(od -An -c "$dir/stdout")"
    [ -f "$dir/readings.csv" ] && [ ! -s "$dir/readings.csv" ] || fail "$guide cmd-csv under $locale: readings.csv not made empty"
    printf '%s' "$text" | cmp -s - "$dir/run.txt" || fail "$guide cmd-csv under $locale: run.txt holds $(od -An -c "$dir/run.txt")"
    tally
    # Three runs in place of a hundred: no line from a run without a unit.
    run "$guide" cmd-timestamps "$locale" 's/(1,1,100)/(1,1,3)/'
    grep -q '(1,1,3)' "$dir/example.cmd" || fail "$guide cmd-timestamps: no loop of 100 runs to shorten"
    [ -f "$dir/readings.csv" ] && [ ! -s "$dir/readings.csv" ] && [ ! -s "$dir/stdout" ] && [ ! -s "$dir/stderr" ] ||
      fail "$guide cmd-timestamps under $locale: printed $(od -An -c "$dir/stdout"), readings.csv $(od -An -c "$dir/readings.csv" 2>&1)"
    tally
  done
  run "$guide" cmd-exit-code C.UTF-8 's/^portpoll\.exe .*/cmd \/c exit -1073741510/'
  grep -q '^cmd /c exit' "$dir/example.cmd" || fail "$guide cmd-exit-code: no program line to replace"
  # Wine hands the code on as its low byte, 0x3a.
  expect 58 "portpoll ended with -1073741510" run.txt absent
done

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
