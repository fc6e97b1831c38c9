#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The long forms of the reliability tests, in build-rel/: a writer process
# appending LINES lines (default 3 million) while the view follows, with
# resets; then the odd files. Prints lines written, stored, lost and
# duplicated, peak memory per byte of log and the worst paint times.
# Usage: scripts/stress.sh [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
lines=${1:-3000000}

bash scripts/build.sh build-rel RelWithDebInfo -- tst_StressFollow tarnwell_stresswriter tst_OddFiles

export QT_QPA_PLATFORM=offscreen TARNWELL_STRESS_LINES=$lines
status=0
# One row per process: the peak memory printed is that row's own.
for row in "appended, filter anywhere" "appended, filter at a column" "truncated and rewritten" "replaced by rename"; do
  build-rel/bin/tst_StressFollow "writerWhileFollowing:$row" || status=1
done
build-rel/bin/tst_OddFiles || status=1
exit $status
