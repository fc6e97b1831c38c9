#!/usr/bin/env bash
# Builds Tarnwell in build/ and starts it, on FILE when given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target tarnwell
exec build/bin/tarnwell "$@"
