#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the load benchmark in build/ (RelWithDebInfo) and runs it.
# Arguments go to tarnwell_bench_load: [PATH] [SIZE_MB]. With no PATH (or an
# empty one) a log of SIZE_MB MiB, 1024 by default, is generated once in the
# temporary directory and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build RelWithDebInfo -- tarnwell_genlog tarnwell_bench_load
exec build/bin/tarnwell_bench_load "$@"
