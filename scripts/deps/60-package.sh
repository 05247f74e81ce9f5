#!/usr/bin/env bash
# The Debian package: cpack's DEB generator (dpkg-shlibdeps, file), lintian,
# hardening-check (devscripts), the manual pages' renderers and the Japanese
# locale that man shows the Japanese page in, git and python3 for the
# checks, and mmdebstrap for the throwaway root.
set -eu
apt-get install -y --no-install-recommends cmake dpkg-dev file lintian devscripts \
  groff-base man-db locales git python3 mmdebstrap
"$(dirname "$0")/make-locales" ja_JP.UTF-8
