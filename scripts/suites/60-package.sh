#!/usr/bin/env bash
# The Linux install and the Debian package: both manual pages render
# cleanly, cmake --install puts its files under /usr/local, the shipped
# guides link only to what ships with them, and the package passes lintian,
# installs with apt into a throwaway Debian root with a hardened binary,
# runs there, and leaves nothing behind when removed and purged, with udev
# running and without; and scripts/demo works on that bare root. The
# release preset packs the same bytes in another clone, and puts the
# contact and home page a release sets into the package.
set -eu
cd "$(dirname "$0")/../.."

. scripts/suites/lib/needs.bash
need_tools cmake cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file gzip git python3 \
           lintian hardening-check mmdebstrap groff man chroot timeout
need_locales ja_JP.utf8
need_root "for chroot and dpkg in the throwaway root"
skip_unless_met 60-package scripts/install-deps

# Runs a command and fails when it writes anything to standard error.
quiet() {
  local errors
  errors=$("$@" 2>&1 >/dev/null) || fail "$* ended with $?"
  [ -z "$errors" ] || fail "$* warned: $errors"
}

build=build/default
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"

echo "--- build"
timeout 600 cmake --preset default >/dev/null
timeout 1200 cmake --build --preset default -j8 >/dev/null

echo "--- manual pages"
[ -f docs/portpoll.ja.1 ] || fail "no Japanese manual page docs/portpoll.ja.1"
# -k: the pages are UTF-8, read through preconv as man reads them.
for device in ps utf8; do
  quiet timeout 60 groff -k -man -ww -z -T"$device" docs/portpoll.1
done
quiet timeout 60 groff -k -man -ww -z -Tutf8 docs/portpoll.ja.1
page=$(LANG=C.UTF-8 MANWIDTH=80 timeout 60 man -l "$build/portpoll.1.gz" 2>"$work/man.err") ||
  fail "man -l ended with $?"
[ -s "$work/man.err" ] && fail "man -l warned: $(cat "$work/man.err")"
for heading in SYNOPSIS OPTIONS OUTPUT 'EXIT STATUS' FILES NOTES EXAMPLES; do
  grep -q "^$heading" <<<"$page" || fail "man -l shows no $heading"
done
grep -qF "$(tests/support/run-text NotFound)" <<<"$page" || fail "man -l does not show the not-found text"
# No word broken at a line end, at the widths a terminal has: a line that
# ends in a letter and a hyphen, the next one going on with the word.
for source in docs/portpoll.1 docs/portpoll.ja.1; do
  for width in 60 70 80; do
    broken=$(LANG=ja_JP.UTF-8 MANWIDTH=$width timeout 60 man -l "$source" 2>/dev/null |
      perl -CSD -ne 'chomp; print "$previous / $_\n" if $previous ne "" && /^\s*\p{L}/;
                     $previous = /\p{L}[-\x{2010}]$/ ? $_ : ""')
    [ -z "$broken" ] || fail "$source at $width columns breaks words at line ends:
$broken"
  done
done

echo "--- Japanese text in the Markdown guides"
git ls-files -z '*.md' | xargs -0 scripts/check-japanese-line-breaks ||
  fail "a Markdown file breaks a line inside a Japanese sentence"

echo "--- cmake --install, default prefix"
# Installing builds what it installs, as after scripts/demo, which builds
# portpoll-sim only.
rm -f "$build/src/portpoll" "$build"/portpoll.1.gz "$build"/ja/portpoll.1.gz
DESTDIR="$PWD/$work/destdir" timeout 60 cmake --install "$build" >/dev/null
installed=$(cd "$work/destdir" && find . ! -type d | LC_ALL=C sort)
expected="./usr/local/bin/portpoll
./usr/local/lib/udev/rules.d/60-portpoll-usb-io2.rules
./usr/local/share/doc/portpoll/CHANGELOG.md
./usr/local/share/doc/portpoll/LICENSE
./usr/local/share/doc/portpoll/README.ja.md
./usr/local/share/doc/portpoll/README.md
./usr/local/share/doc/portpoll/copyright
./usr/local/share/man/ja/man1/portpoll.1.gz
./usr/local/share/man/man1/portpoll.1.gz"
[ "$installed" = "$expected" ] || fail "cmake --install put in place:
$installed"
scripts/check-doc-links "$work/destdir" "$work/destdir"/usr/local/share/doc/portpoll/*.md ||
  fail "the guides that cmake --install puts in place link to what it does not install"

echo "--- cpack -G DEB"
rm -rf "$build/package"
(cd "$build" && timeout 300 cpack -G DEB >/dev/null)
debs=("$build"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one package in $build/package"
deb=${debs[0]}
echo "package: $deb"

# Paths, with a link's target; directories are left out.
contents=$(timeout 60 dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^[^.]*/, ""); print}' | LC_ALL=C sort)
expected="./usr/bin/portpoll
./usr/lib/udev/rules.d/60-portpoll-usb-io2.rules
./usr/share/doc/portpoll/CHANGELOG.md
./usr/share/doc/portpoll/LICENSE -> copyright
./usr/share/doc/portpoll/README.ja.md
./usr/share/doc/portpoll/README.md
./usr/share/doc/portpoll/changelog.Debian.gz
./usr/share/doc/portpoll/changelog.gz
./usr/share/doc/portpoll/copyright
./usr/share/man/ja/man1/portpoll.1.gz
./usr/share/man/man1/portpoll.1.gz"
[ "$contents" = "$expected" ] || fail "the package holds:
$contents"
unpacked=$work/unpacked
timeout 60 dpkg-deb -x "$deb" "$unpacked"
doc=$unpacked/usr/share/doc/portpoll
cmp "$doc/CHANGELOG.md" CHANGELOG.md
contact=$(sed -n 's/^PORTPOLL_CONTACT:STRING=//p' "$build/CMakeCache.txt")
homepage=$(sed -n 's/^PORTPOLL_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
# The READMEs as a release ships them: its own text in place of the
# repository's, with the home page and the contact.
for readme in README.md README.ja.md; do
  cmp "$doc/$readme" "$build/release-docs/$readme"
  grep -q -e '<!-- repository' -e '<!-- release' -e '@PORTPOLL_' "$doc/$readme" &&
    fail "$readme in the package keeps the repository's text or a placeholder"
  grep -qF "$homepage" "$doc/$readme" && grep -qF "$contact" "$doc/$readme" ||
    fail "$readme in the package does not name the home page and the contact"
done
cmp "$doc/copyright" <(sed "s|@PORTPOLL_CONTACT@|$contact|" packaging/linux/debian/copyright.in)
cmp <(gzip -dc "$doc/changelog.gz") CHANGELOG.md
cmp <(gzip -dc "$doc/changelog.Debian.gz") packaging/linux/debian/changelog
cmp <(gzip -dc "$unpacked/usr/share/man/man1/portpoll.1.gz") docs/portpoll.1
cmp <(gzip -dc "$unpacked/usr/share/man/ja/man1/portpoll.1.gz") docs/portpoll.ja.1
cmp "$unpacked/usr/lib/udev/rules.d/60-portpoll-usb-io2.rules" \
    packaging/linux/60-portpoll-usb-io2.rules
# The licence the copyright file states is the one of LICENSE, line by line.
cmp <(awk 'previous == "" && $0 == "License: Expat" {text = 1; next} text; {previous = $0}' \
        packaging/linux/debian/copyright.in | sed 's/^ //; s/^\.$//') <(tail -n +5 LICENSE) ||
  fail "the copyright file's Expat licence is not LICENSE's"
scripts/check-doc-links "$unpacked" "$doc"/*.md ||
  fail "the guides in the package link to what it does not hold"

# man finds the Japanese page in a Japanese locale, where the package puts it.
for lang in C.UTF-8 ja_JP.UTF-8; do
  LANG=$lang MANWIDTH=80 MANPATH=$unpacked/usr/share/man timeout 60 man --warnings portpoll \
    >"$work/man.$lang" 2>"$work/man.err" || fail "man under LANG=$lang ended with $?"
  [ -s "$work/man.err" ] && fail "man under LANG=$lang warned: $(cat "$work/man.err")"
done
LANG=ja_JP.UTF-8 MANWIDTH=80 timeout 60 man -l "$unpacked/usr/share/man/ja/man1/portpoll.1.gz" \
  2>/dev/null | cmp -s - "$work/man.ja_JP.UTF-8" ||
  fail "man under LANG=ja_JP.UTF-8 does not show the Japanese page"
cmp -s "$work/man.C.UTF-8" "$work/man.ja_JP.UTF-8" &&
  fail "man shows the same page under LANG=C.UTF-8 and ja_JP.UTF-8"

version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(dpkg-parsechangelog -l packaging/linux/debian/changelog -S Version)
[ "$version" = "$changelog_version" ] ||
  fail "package version $version, changelog version $changelog_version"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6 (>= ' <<<"$depends" || fail "no libc6 among the dependencies: $depends"
echo "depends: $depends"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] && [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] ||
  fail "Maintainer and Homepage are not PORTPOLL_CONTACT and PORTPOLL_HOMEPAGE: $(dpkg-deb -f "$deb" Maintainer Homepage)"
checksum=$deb.sha256
(cd "$build/package" && sha256sum --check --strict --quiet "$(basename "$checksum")") ||
  fail "sha256sum --check $checksum"

echo "--- the release preset in another clone"
# A user's check of a published package, as docs/building.md gives it.
rebuild=build/release-rebuild
rm -rf "$rebuild"
release=$rebuild/build/release-linux/package
tested_checksum=$PWD/$checksum
scripts/rebuild-release "$rebuild" release-linux ||
  fail "cmake --workflow --preset release-linux in $rebuild"
(cd "$release" && sha256sum --check --strict "$tested_checksum") ||
  fail "the package packed in $rebuild differs from $deb"
# A release's own contact and home page, set as docs/building.md says.
release_contact="Release Desk <release@example.org>"
release_homepage="https://example.org/portpoll/"
scripts/rebuild-release "$rebuild" release-linux -DPORTPOLL_CONTACT="$release_contact" \
  -DPORTPOLL_HOMEPAGE="$release_homepage" || fail "the release preset with a contact and home page"
released=$release/$(basename "$deb")
[ "$(dpkg-deb -f "$released" Maintainer)" = "$release_contact" ] &&
  [ "$(dpkg-deb -f "$released" Homepage)" = "$release_homepage" ] ||
  fail "the release's package names: $(dpkg-deb -f "$released" Maintainer Homepage)"
dpkg-deb --fsys-tarfile "$released" | tar -xOf - ./usr/share/doc/portpoll/copyright |
  grep -Fqx "Upstream-Contact: $release_contact" || fail "the release's copyright file names another contact"
for readme in README.md README.ja.md; do
  dpkg-deb --fsys-tarfile "$released" | tar -xOf - "./usr/share/doc/portpoll/$readme" >"$work/released.$readme"
  grep -qF "$release_homepage" "$work/released.$readme" && grep -qF "$release_contact" "$work/released.$readme" ||
    fail "the release's $readme does not name its home page and contact"
done
# A user's check of that release, with the contact and home page read from
# the published package as docs/building.md gives it.
published=$PWD/$work/published
mkdir "$published"
cp "$released" "$released.sha256" "$published/"
published_deb=$published/$(basename "$deb")
scripts/rebuild-release "$rebuild" release-linux \
  -DPORTPOLL_CONTACT="$(dpkg-deb -f "$published_deb" Maintainer)" \
  -DPORTPOLL_HOMEPAGE="$(dpkg-deb -f "$published_deb" Homepage)" ||
  fail "the release preset with the published package's contact and home page"
(cd "$release" && sha256sum --check --strict "$published_deb.sha256") ||
  fail "the package packed again with its own contact and home page differs"

echo "--- lintian"
# Every tag down to the informational and pedantic ones.
lintian_output=$(timeout 300 lintian -I -E --pedantic "$deb" 2>&1 |
  grep -v 'running with root privileges') || true
echo "$lintian_output"
[ -z "$lintian_output" ] || fail "lintian reports tags"

echo "--- install and removal in a throwaway root"
# A minimal Debian root, made once per build tree and unpacked afresh for
# every run.
root_image=$build/package-root/minbase.tar
if [ ! -f "$root_image" ]; then
  # mmdebstrap tells a tarball from a folder by the name's ending.
  partial=${root_image%.tar}.partial.tar
  mkdir -p "$(dirname "$root_image")"
  rm -rf "$partial"
  timeout 900 mmdebstrap --quiet --variant=minbase --mode=root bookworm "$partial"
  mv "$partial" "$root_image"
fi
root=$work/root
mkdir "$root"
timeout 300 tar -xf "$root_image" -C "$root"
trap 'rm -rf "$root"' EXIT

in_root() {
  timeout 120 chroot "$root" env -i LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
cp "$deb" "$root/tmp/"
deb_in_root=/tmp/$(basename "$deb")
# The root has no /dev/pts for dpkg's terminal, and no apt-utils to read
# debconf templates before an install, which apt says; beside that, apt may
# only say that its command line is not for scripts.
apt_in_root() {
  in_root apt -o Dpkg::Use-Pty=0 "$@" 2>"$work/apt.err" >/dev/null ||
    fail "apt $* ended with $?: $(cat "$work/apt.err")"
  grep -v -e '^$' -e '^WARNING: apt does not have a stable CLI interface' \
    -e '^debconf: delaying package configuration, since apt-utils is not installed' \
    "$work/apt.err" && fail "apt $* warned"
  return 0
}
# udevadm stands in as a recorder that fails, so that an install where
# udev's tools do not work still completes. It goes where apt's PATH for
# dpkg (DPkg::Path) finds it; the bare root has no udev of its own.
[ ! -e "$root/usr/bin/udevadm" ] || fail "the throwaway root has a udevadm of its own"
cat >"$root/usr/bin/udevadm" <<'EOF'
#!/bin/sh
echo "$*" >>/udevadm.log
exit 1
EOF
chmod 755 "$root/usr/bin/udevadm"
: >"$root/udevadm.log"
# Every path with its type, mode, owner and size, less dpkg's and apt's own
# records.
snapshot() {
  (cd "$root" && find . \( -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache/apt \
     -o -path ./var/log -o -path ./tmp \) -prune \
     -o ! -path ./udevadm.log -printf '%p %y %m %u:%g %s\n' | LC_ALL=C sort)
}
snapshot >"$work/before"
check_nothing_left() {
  snapshot >"$work/after"
  diff "$work/before" "$work/after" || fail "$1 left or changed the paths above"
  ! in_root dpkg-query -W portpoll >/dev/null 2>&1 || fail "$1: dpkg still knows portpoll"
  ! compgen -G "$root/var/lib/dpkg/info/portpoll.*" >/dev/null || fail "$1: dpkg's records remain"
}
expect_udevadm_calls() {
  [ "$(cat "$root/udevadm.log")" = "$2" ] || fail "$1: udevadm was called as:
$(cat "$root/udevadm.log")"
}

# udev not running (no /run/udev): the maintainer scripts leave udev alone.
apt_in_root install -y "$deb_in_root"
expect_udevadm_calls "install without udev" ""
# Debian 12's start files carry no IBT/SHSTK marking, so no program linked
# there has it, whatever its own objects have.
timeout 60 hardening-check --nocfprotection "$root/usr/bin/portpoll" ||
  fail "hardening-check on the installed portpoll"
status=0
in_root /usr/bin/portpoll >"$work/run.out" || status=$?
[ "$status" -eq 1 ] || fail "the installed portpoll ended with $status, expected 1"
cmp "$work/run.out" <(tests/support/run-text NotFound) ||
  fail "the installed portpoll wrote: $(od -An -c "$work/run.out")"
# The guides send a user with a problem to the maintainer that apt shows.
in_root apt show portpoll 2>/dev/null | grep -q '^Maintainer: .' ||
  fail "apt show portpoll names no maintainer"
apt_in_root remove -y portpoll
[ -f "$root/usr/bin/portpoll" ] && fail "apt remove left /usr/bin/portpoll"
apt_in_root purge -y portpoll
expect_udevadm_calls "removal without udev" ""
check_nothing_left "removal without udev"

# udev running: the rule is applied on install and taken back on removal.
mkdir "$root/run/udev"
apt_in_root install -y "$deb_in_root"
expect_udevadm_calls "install with udev" "control --reload
trigger --action=add --subsystem-match=hidraw"
: >"$root/udevadm.log"
apt_in_root purge -y portpoll
expect_udevadm_calls "removal with udev" "control --reload
trigger --action=change --subsystem-match=hidraw"
rmdir "$root/run/udev"
check_nothing_left "removal with udev"

echo "--- scripts/demo on a bare machine"
# The same root, which has neither cmake nor a compiler: as another user the
# demo says how to get them; as root it installs them, builds and polls.
mkdir "$root/src"
git ls-files -co --exclude-standard | tar -cf - -T - | tar -xf - -C "$root/src"
chmod -R a+rX "$root/src"
cp /etc/resolv.conf "$root/etc/resolv.conf"
status=0
timeout 60 chroot --userspec=nobody:nogroup "$root" env -i PATH=/usr/bin:/bin HOME=/tmp \
  bash /src/scripts/demo >"$work/demo.out" 2>"$work/demo.err" || status=$?
[ "$status" -eq 1 ] && [ ! -s "$work/demo.out" ] &&
  [ "$(cat "$work/demo.err")" = "scripts/demo needs cmake, make, g++ and GoogleTest; first run, as root: apt-get update && scripts/deps/10-linux.sh" ] ||
  fail "scripts/demo as a user on a bare machine ended with $status, wrote: $(cat "$work/demo.out" "$work/demo.err")"
status=0
timeout 900 chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 bash /src/scripts/demo /s1 /c2 >"$work/demo.out" 2>"$work/demo.err" || status=$?
[ "$status" -eq 0 ] || fail "scripts/demo as root on a bare machine ended with $status: $(tail -5 "$work/demo.err")"
cmp "$work/demo.out" <(tests/support/run-text Count 2; printf '0,1,80,3c\n1,1,01,3d\n') ||
  fail "scripts/demo as root on a bare machine wrote: $(cat "$work/demo.out")"

echo "package suite passed"
