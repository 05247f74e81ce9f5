#!/usr/bin/env bash
set -eu
apt-get install -y --no-install-recommends cmake make g++ libgtest-dev googletest python3 git
