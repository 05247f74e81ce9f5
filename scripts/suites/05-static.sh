#!/usr/bin/env bash
# Static analysis: clang-tidy 14 with the checks of .clang-tidy over every
# source of the shipped programs and of the rig, as the Linux build and both
# Windows cross builds compile them (from their compile databases), with no
# finding; and every tracked C and C++ source formatted as .clang-format
# says (scripts/format --check).
set -eu -o pipefail
cd "$(dirname "$0")/../.."

. scripts/suites/lib/needs.bash
need_tools clang-tidy-14 clang-format-14 cmake git python3 x86_64-w64-mingw32-g++-posix \
  i686-w64-mingw32-g++-posix
skip_unless_met 05-static scripts/install-deps

# Compile databases only: nothing is built. The Linux one has the tests on,
# for the rig is configured only beside them, and the VM's /init. Without
# the link-time optimisation, whose flags clang does not take and which
# changes no source.
cmake -S . -B build/static -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORTPOLL_VM_TESTS=ON \
  -DPORTPOLL_LTO=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
for architecture in x64 x86; do
  cmake --preset "windows-$architecture" -B "build/static-windows-$architecture" \
    -DPORTPOLL_BUILD_TESTS=OFF -DPORTPOLL_LTO=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
done

# The sources of src/ and rig/ in a compile database, one a line.
sources() {
  python3 - "$1" "$PWD" <<'PY'
import json, sys
root = sys.argv[2] + "/"
for entry in json.load(open(sys.argv[1])):
    if entry["file"].startswith((root + "src/", root + "rig/")):
        print(entry["file"])
PY
}

# clang-tidy on each source of database $1, as many at once as there are
# CPUs, with the further arguments given; prints the findings and fails on
# one. The headers are checked where the sources include them.
tidy() {
  local database=$1 status=0
  shift
  sources "$database/compile_commands.json" |
    xargs -P "$(nproc)" -I{} clang-tidy-14 -p "$database" --quiet "$@" {} \
      >"$database/clang-tidy.log" 2>&1 || status=$?
  grep -v '^[0-9]* warnings generated\.$' "$database/clang-tidy.log" || true
  return "$status"
}

failed=0
echo "05-static: clang-tidy, Linux"
tidy build/static || failed=1
# clang finds the mingw-w64 C headers for the target, but not the C++
# headers of Debian's g++: those are asked of the compiler itself.
for triplet in x86_64-w64-mingw32:x64 i686-w64-mingw32:x86; do
  compiler=${triplet%%:*}-g++-posix
  arguments=(--extra-arg-before=--target=${triplet%%:*} --extra-arg=-nostdinc++)
  for dir in $("$compiler" -E -x c++ -v /dev/null 2>&1 |
    sed -n '/<...> search starts/,/End of/p' | grep 'include/c++'); do
    arguments+=(--extra-arg=-isystem"$dir")
  done
  echo "05-static: clang-tidy, Windows ${triplet#*:}"
  tidy "build/static-windows-${triplet#*:}" "${arguments[@]}" || failed=1
done
echo "05-static: format (scripts/format --check)"
scripts/format --check || failed=1
[ "$failed" -eq 0 ] || fail "05-static: findings above"
echo "05-static: no finding"
