#!/bin/sh
# Runs portpoll.exe once under a locale and checks its exit code and the
# exact bytes it writes: the expected text (UTF-8, printf escapes) converted
# to the locale's code page, and nothing at all on standard error.
# usage: run_case.sh LOCALE CHARSET EXIT TEXT RUNNER... PROGRAM [ARGUMENT]...
set -u
locale=$1 charset=$2 expected_exit=$3 text=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf "$text" | iconv -f UTF-8 -t "$charset" >"$work/expected" || exit 2
env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES LANG="$locale" "$@" \
  >"$work/stdout" 2>"$work/stderr"
exit_code=$?

status=0
if [ "$exit_code" -ne "$expected_exit" ]; then
  echo "exit code $exit_code, expected $expected_exit"
  status=1
fi
if ! cmp -s "$work/stdout" "$work/expected"; then
  echo "standard output:"; od -An -c "$work/stdout"
  echo "expected:"; od -An -c "$work/expected"
  status=1
fi
if [ -s "$work/stderr" ]; then
  echo "standard error is not empty:"; od -An -c "$work/stderr"
  status=1
fi
exit $status
