#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times `cat LOG | tarnwell --print --filter WORD > out` beside
# `cat LOG | grep WORD > out` (the same pipe, the same output to a file) for a
# rare and a common word, with the peak memory of each, and checks that the
# output through the pipe is the output of the same file named as FILE.
# Usage: bench/run-pipe-print.sh [LOG [SIZE_MB]]: with no LOG a log of
# SIZE_MB MiB (1024 by default) is generated once in the temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh time
bash scripts/build.sh build RelWithDebInfo -- tarnwell tarnwell_genlog
size=${2:-1024}
log=${1:-${TMPDIR:-/tmp}/tarnwell-bench-${size}MB.log}
[ -f "$log" ] || build/bin/tarnwell_genlog "$log" "$size" 1 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$log" >/dev/null  # in the page cache, as for each run below

# Prints NAME, the seconds and the peak KiB of the pipeline's largest
# process; the seconds are left in $seconds.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" sh -c "$*"
  read -r seconds kib <"$work/time"
  printf '%-24s %6.2f s %8d KiB\n' "$name" "$seconds" "$kib"
}

# The least of two decimal numbers.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }

echo "log: $log ($(($(stat -c %s "$log") >> 20)) MiB), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
for word in zebrafish request; do
  grep_best=1e9 tarnwell_best=1e9
  for round in 1 2 3; do
    run "grep $word #$round" "cat '$log' | grep $word > '$work/grep.out'"
    grep_best=$(least "$grep_best" "$seconds")
    run "tarnwell $word #$round" "cat '$log' | build/bin/tarnwell --print --filter $word > '$work/pipe.out'"
    tarnwell_best=$(least "$tarnwell_best" "$seconds")
  done
  build/bin/tarnwell --print --filter "$word" "$log" >"$work/file.out"
  cmp -s "$work/pipe.out" "$work/file.out" && same=yes || same=NO
  awk -v w="$word" -v t="$tarnwell_best" -v g="$grep_best" -v s="$same" \
    'BEGIN { printf "%s: best tarnwell/grep %.2f x; output through the pipe same as from the file: %s\n", w, t / g, s }'
done
