#!/bin/sh
# Checks what the executable carries: no export table, one resource (the
# asInvoker manifest), an image that may be
# moved and runs no data, and imports of system DLLs only, so it needs no
# toolchain DLLs on the target machine. Its header names as the oldest
# Windows it runs on the newest one that cmake/windows_imports.txt gives
# for the functions it imports.
# usage: check_image.sh OBJDUMP EXECUTABLE
set -u
objdump=$1 exe=$2
headers=$("$objdump" -p "$exe") || exit 2
status=0
fail() { echo "$1"; status=1; }

echo "$headers" | grep -Eq 'Entry 0 0+ 0+ Export Directory' ||
  fail "the executable has an export table"

# Every resource as type/ID: the type table's entries are indented by three
# spaces, the name tables' by five.
resources=$(echo "$headers" | sed -n '/^The .rsrc Resource Directory section:/,/Resources start at/p' |
  awk '/^[0-9a-f]+   Entry: ID:/ {type = $4}
       /^[0-9a-f]+     Entry: ID:/ {printf "%s/%s ", type, $4}' | tr -d ,)
# The process's manifest (24), ID 1, and nothing else.
[ "$resources" = "0x000018/0x000001 " ] ||
  fail "resources (type/ID): $resources, expected the manifest alone, ID 1"
grep -aq '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$exe" ||
  fail "no asInvoker manifest in the executable"

# ASLR needs the relocations as well as the flag; 64-bit images take the
# whole address space.
flags=$(echo "$headers" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
for flag in DYNAMIC_BASE NX_COMPAT; do
  echo "$flags" | grep -qw "$flag" || fail "DllCharacteristics lack $flag"
done
if echo "$headers" | grep -q '^Magic.*(PE32+)'; then
  echo "$flags" | grep -qw HIGH_ENTROPY_VA || fail "DllCharacteristics lack HIGH_ENTROPY_VA"
fi
echo "$headers" | grep -Eq 'Entry 5 0+[1-9a-f][0-9a-f]* [0-9a-f]+ Base Relocation Directory' ||
  fail "the executable has no relocations"

imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$imports" = "hid.dll kernel32.dll msvcrt.dll setupapi.dll " ] ||
  fail "imports: $imports, expected hid.dll kernel32.dll msvcrt.dll setupapi.dll"

# The header's OS and subsystem versions are the newest Windows version of
# any imported function: older ones would load it and then miss an entry
# point, newer ones refuse systems it runs on.
table=$(dirname "$0")/../../cmake/windows_imports.txt
header_version() {
  echo "$headers" | awk -v field="$1" '$1 == "Major" field {major = $2}
    $1 == "Minor" field {minor = $2} END {print major "." minor}'
}
needed=$(echo "$headers" | awk -v table="$table" '
  BEGIN {
    while ((getline line < table) > 0)
      if (line !~ /^#/) { split(line, f, " "); since[f[1] " " f[2]] = f[3] }
    newest = "0.0"
  }
  /^\tDLL Name: / {dll = tolower($3); next}
  /^$/ {dll = ""}
  dll && $1 != "vma:" {
    name = dll " " $3
    if (!(name in since)) { print "not in " table ": " name > "/dev/stderr"; missing = 1; next }
    split(since[name], v, "."); split(newest, n, ".")
    if (v[1] > n[1] || (v[1] == n[1] && v[2] > n[2])) newest = since[name]
  }
  END {print newest; exit missing}') ||
  fail "imports missing from the table of Windows versions"
for field in OSystemVersion SubsystemVersion; do
  [ "$(header_version "$field")" = "$needed" ] ||
    fail "$field $(header_version "$field") in the header, but the imports need $needed"
done
exit $status
