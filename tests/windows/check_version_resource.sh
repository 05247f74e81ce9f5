#!/bin/sh
# Checks the executable's version information as the resource compiler
# reads it back: the numeric and the text versions are VERSION, and the
# texts Explorer's Details tab shows are there.
# usage: check_version_resource.sh WINDRES EXECUTABLE VERSION
set -u
windres=$1 exe=$2 version=$3
resources=$("$windres" -i "$exe" -O rc) || exit 2
status=0
fail() { echo "$1"; status=1; }

numbers=$(echo "$version" | sed 's/\./, /g')
for line in \
    " FILEVERSION $numbers, 0" \
    " PRODUCTVERSION $numbers, 0" \
    " FILETYPE 0x1" \
    '      VALUE "FileDescription", "Polls USB-IO2 units and prints their port levels"' \
    "      VALUE \"FileVersion\", \"$version\"" \
    "      VALUE \"ProductVersion\", \"$version\"" \
    '      VALUE "ProductName", "portpoll"' \
    '      VALUE "OriginalFilename", "portpoll.exe"' \
    '      VALUE "LegalCopyright", "Copyright (c) 2026 the portpoll authors. MIT licence."' \
    '    VALUE "Translation", 0x409, 1200'; do
  echo "$resources" | grep -qxF "$line" || fail "no line '$line' in the version information"
done
[ "$status" -eq 0 ] || echo "$resources" | sed -n '/VERSIONINFO/,/^END/p'
exit $status
