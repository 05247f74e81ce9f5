#!/usr/bin/env bash
# The Debian package: cpack's DEB generator (dpkg-shlibdeps, file), lintian,
# the manual page's renderers, and mmdebstrap for the throwaway root.
set -eu
apt-get install -y --no-install-recommends cmake dpkg-dev file lintian \
  groff-base man-db mmdebstrap
