#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a normal and a sanitizer (address + undefined) configuration and
# runs every test suite of both. scripts/tsan.sh runs the threaded suites
# under the thread sanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

status=0
run_config() {
  local dir=$1; shift
  bash scripts/build.sh "$dir" "$@"
  (cd "$dir" && ctest --output-on-failure -j2) || status=1
}

run_config build RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_config build-sanitize Debug -DTARNWELL_SANITIZE=ON
exit $status
