#!/usr/bin/env bash
# portpoll.exe for x64 and x86, cross-built with mingw-w64 from the same
# sources, tested under Wine and packaged as one zip per architecture.
set -eu
cd "$(dirname "$0")/../.."

missing=()
for tool in cmake cpack x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
            x86_64-w64-mingw32-windres i686-w64-mingw32-windres wine wineserver \
            iconv flock timeout; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/lib/wine/wine64 ] || missing+=("64-bit Wine (package wine64)")
[ -x /usr/lib/wine/wine ] || missing+=("32-bit Wine (package wine32:i386)")
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=("GoogleTest source (package googletest)")
for locale in ja_JP.utf8 en_US.utf8; do
  locale -a | grep -qx "$locale" || missing+=("locale $locale (package locales, then locale-gen)")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "skipped: the Windows builds and their Wine runs need what is missing here:"
  printf '  %s\n' "${missing[@]}"
  echo "scripts/install-deps installs all of it"
  exit 77
fi

presets=(windows-x64 windows-x86)
stop_wine() {
  for preset in "${presets[@]}"; do
    [ -d "build/$preset/wine-prefix" ] &&
      WINEPREFIX="$PWD/build/$preset/wine-prefix" wineserver -k 2>/dev/null
  done
  return 0
}
trap stop_wine EXIT

for preset in "${presets[@]}"; do
  echo "--- $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"

  # The zip holds exactly the built executable and the two READMEs.
  package_dir="build/$preset/package"
  rm -rf "$package_dir"
  (cd "build/$preset" && cpack)
  zips=("$package_dir"/*.zip)
  [ "${#zips[@]}" -eq 1 ] || { echo "expected one zip in $package_dir"; exit 1; }
  unpacked="$package_dir/unpacked"
  mkdir "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../$(basename "${zips[0]}")")
  [ "$(LC_ALL=C ls "$unpacked" | tr '\n' ' ')" = "README.ja.md README.md portpoll.exe " ] ||
    { echo "unexpected zip contents: $(ls "$unpacked")"; exit 1; }
  cmp "$unpacked/portpoll.exe" "build/$preset/src/portpoll.exe"
  cmp "$unpacked/README.md" README.md
  cmp "$unpacked/README.ja.md" README.ja.md
  echo "package: ${zips[0]}"
done
