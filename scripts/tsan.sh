#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the suites whose code shares the store between threads (loading,
# filter and search scans, the dialog's commands and input around them, a
# writer process against a following view, the spool of a stream, a big
# file's tail shown while its lines are counted, a file read ahead of its
# scan) and the printer's (a helper cutting lines, a thread writing the
# output) with the thread sanitizer and runs them, printing every report. Qt is not built with the sanitizer: the suppressions in
# tests/tsan.supp leave out what Qt's own threads do, but a few reports
# between Qt's pooled threads remain; read each report for frames of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
threaded=(tst_LogLoading tst_LogFilter tst_LogSearch tst_LogFollow tst_ScanInput
          tst_TarnwellDlg tst_TarnwellDlgInputs tst_StressFollow tst_ViewSources tst_TailFirst
          tst_LogReading tst_ReadAhead tst_PrintStreaming tst_LogPrinter)
bash scripts/build.sh build-tsan Debug -DTARNWELL_SANITIZE_THREAD=ON -- "${threaded[@]}"
logs=$(mktemp -d)
status=0
for suite in "${threaded[@]}"; do
  TSAN_OPTIONS="halt_on_error=0:exitcode=0:die_after_fork=0:log_path=$logs/$suite:suppressions=$PWD/tests/tsan.supp" \
    QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/desktop-screen.json" "build-tsan/bin/$suite" || status=1
done
cat "$logs"/* 2>/dev/null || true
echo "thread sanitizer reports: $(cat "$logs"/* 2>/dev/null | grep -c 'WARNING: ThreadSanitizer' || true)"
rm -rf "$logs"
exit $status
