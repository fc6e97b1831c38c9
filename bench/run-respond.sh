#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds tarnwell and the log generator in build/ (RelWithDebInfo) and runs
# the responsiveness benchmark: the viewer in a private Xvfb, pinged while it
# loads a generated log, filters it and follows a burst.
# Arguments go to bench/respond/respond_bench.py: [--size-gb N] (4 by
# default) [--burst-gb N] (1) [--word WORD] [--timeout SECONDS] [--cold]
# [--pipe] [--screenshots DIR].
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build RelWithDebInfo -- tarnwell tarnwell_genlog
# Debian's python3, which has python3-xlib, whatever python3 comes first.
exec /usr/bin/python3 bench/respond/respond_bench.py --build-dir build "$@"
