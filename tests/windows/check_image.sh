#!/bin/sh
# Checks what the executable carries: no export table, exactly one resource,
# the asInvoker manifest, and imports of system DLLs only, so it needs no
# toolchain DLLs on the target machine.
# usage: check_image.sh OBJDUMP EXECUTABLE
set -u
objdump=$1 exe=$2
headers=$("$objdump" -p "$exe") || exit 2
status=0
fail() { echo "$1"; status=1; }

echo "$headers" | grep -Eq 'Entry 0 0+ 0+ Export Directory' ||
  fail "the executable has an export table"

# One leaf, of type 24 (manifest) and ID 1 (the process's manifest).
leaves=$(echo "$headers" | grep -c 'Leaf: Addr:')
[ "$leaves" -eq 1 ] || fail "$leaves resources, expected 1"
echo "$headers" | grep -A1 'Type Table:' | grep -q 'Entry: ID: 0x000018,' ||
  fail "the resource is not a manifest"
echo "$headers" | grep -A1 'Name Table:' | grep -q 'Entry: ID: 0x000001,' ||
  fail "the manifest is not resource 1"
grep -aq '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$exe" ||
  fail "no asInvoker manifest in the executable"

imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$imports" = "hid.dll kernel32.dll msvcrt.dll setupapi.dll " ] ||
  fail "imports: $imports, expected hid.dll kernel32.dll msvcrt.dll setupapi.dll"
exit $status
