#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the reading fuzzer with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in build-fuzz/, and runs it for SECONDS
# (default 300) from the committed seeds. New inputs it finds go to
# build-fuzz/corpus, never into the committed seeds; a failing input is
# left in build-fuzz/ as crash-*.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}

bash scripts/deps.sh clang libclang-rt-14-dev

bash scripts/build.sh build-fuzz RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNWELL_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -- fuzz_reading

mkdir -p build-fuzz/corpus
cd build-fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TIMEFORMAT='fuzzing CPU time: %U s user + %S s system, %R s wall'
time bin/fuzz_reading -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  corpus ../tests/fuzz/corpus
