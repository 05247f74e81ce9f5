#!/usr/bin/env bash
# portpoll.exe for x64 and x86, cross-built with mingw-w64 from the same
# sources, tested under Wine and packaged as one zip per architecture with
# its checksum: stripped, and the same executable, zip and checksum when
# the release preset builds them again in another clone.
set -eu
cd "$(dirname "$0")/../.."

. scripts/suites/lib/needs.bash
need_tools cmake cpack x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
           x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump wine wineserver \
           iconv flock timeout sha256sum git python3
need_path /usr/lib/wine/wine64 "64-bit Wine (package wine64)"
need_path /usr/lib/wine/wine "32-bit Wine (package wine32:i386)"
need_path /usr/src/googletest/CMakeLists.txt "GoogleTest source (package googletest)"
need_locales ja_JP.utf8 en_US.utf8
skip_unless_met 20-windows scripts/install-deps

presets=(windows-x64 windows-x86)
declare -A triplet=([windows-x64]=x86_64-w64-mingw32 [windows-x86]=i686-w64-mingw32)
# A server that has already quit after its idle minute makes wineserver -k
# fail, which under set -e would fail the suite from this trap.
stop_wine() {
  for preset in "${presets[@]}"; do
    if [ -d "build/$preset/wine-prefix" ]; then
      WINEPREFIX="$PWD/build/$preset/wine-prefix" wineserver -k 2>/dev/null || true
    fi
  done
}
trap stop_wine EXIT

# Each preset's Wine prefix, which its tests' first run would make, is made
# while the builds run: mostly Wine's waits. wine-run's lock holds the
# tests back until it is ready.
for preset in "${presets[@]}"; do
  cmake/toolchains/wine-run "$PWD/build/$preset/wine-prefix" cmd.exe /c exit >/dev/null 2>&1 &
done

# Where scripts/rebuild-release packs each zip again.
rebuild=build/release-rebuild
rm -rf "$rebuild"

for preset in "${presets[@]}"; do
  echo "--- $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  # Two tests a CPU: most of their time is Wine's start and waits.
  ctest --preset "$preset" -j "$(($(nproc) * 2))"

  exe=build/$preset/src/portpoll.exe
  tools=${triplet[$preset]}
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
  "$tools-objdump" -h "$exe" | grep -q '\.debug' && fail "$exe has debug sections"
  "$tools-objdump" -t "$exe" | grep -q '^\[' && fail "$exe has a symbol table"
  echo "$exe: $(stat -c %s "$exe") bytes, version $version"

  # The zip holds exactly the built executable, the READMEs, the licence and
  # the changelog; its checksum file names it, and the READMEs link only to
  # what the zip holds.
  package_dir="build/$preset/package"
  rm -rf "$package_dir"
  (cd "build/$preset" && cpack)
  zips=("$package_dir"/*.zip)
  [ "${#zips[@]}" -eq 1 ] || fail "expected one zip in $package_dir"
  zip=${zips[0]}
  unpacked="$package_dir/unpacked"
  mkdir "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../$(basename "$zip")")
  contents=$(cd "$unpacked" && find . ! -type d | LC_ALL=C sort | tr '\n' ' ')
  [ "$contents" = "./CHANGELOG.md ./LICENSE ./README.ja.md ./README.md ./portpoll.exe " ] ||
    fail "unexpected zip contents: $contents"
  cmp "$unpacked/portpoll.exe" "$exe"
  for doc in LICENSE CHANGELOG.md; do
    cmp "$unpacked/$doc" "$doc"
  done
  # The READMEs as a release ships them (cmake/release/release_readme.cmake).
  for doc in README.md README.ja.md; do
    cmp "$unpacked/$doc" "build/$preset/release-docs/$doc"
    grep -q -e '<!-- repository' -e '@PORTPOLL_' "$unpacked/$doc" && fail "$doc in the zip keeps the repository's text"
  done
  scripts/check-doc-links "$unpacked" "$unpacked"/*.md || fail "the zip's guides link outside it"
  checksum=$zip.sha256
  [ "$(cat "$checksum")" = "$(sha256sum "$zip" | cut -d' ' -f1)  $(basename "$zip")" ] ||
    fail "$checksum does not hold the zip's SHA-256 and name: $(cat "$checksum")"
  (cd "$package_dir" && sha256sum --check --strict --quiet "$(basename "$checksum")") ||
    fail "sha256sum --check $checksum"
  echo "package: $zip, $(stat -c %s "$zip") bytes, $checksum"

  # A user's check of a published zip, as docs/building.md gives it: the
  # release preset in another clone, then the published checksum file.
  release=build/release-$preset/package
  published=$PWD/$checksum
  scripts/rebuild-release "$rebuild" "release-$preset" ||
    fail "cmake --workflow --preset release-$preset in $rebuild"
  (cd "$rebuild/$release" && sha256sum --check --strict "$published") ||
    fail "the zip packed in $rebuild differs from $zip"
done
