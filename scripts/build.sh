#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures DIR with Ninja in build type CONFIG, with any further CMake
# options, and builds the TARGETs given after "--" (everything without them).
# Usage: scripts/build.sh DIR CONFIG [CMAKE_OPTION...] [-- TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1 config=$2
shift 2
options=()
while (($#)) && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
targets=()
if (($#)); then
  shift
  for target in "$@"; do targets+=(--target "$target"); done
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" "${options[@]}" >/dev/null
cmake --build "$dir" -j2 "${targets[@]}"
