#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tarnwell in build/ and starts it, on FILE when given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build RelWithDebInfo -- tarnwell
exec build/bin/tarnwell "$@"
