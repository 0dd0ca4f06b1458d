#!/usr/bin/env bash
# Configures and builds everything (plug-in, tests, benchmarks). The packages come from
# scripts/install-deps.sh, which the run and test commands call first.
# Usage: scripts/build.sh [extra cmake configure arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${TOLLBELL_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${TOLLBELL_BUILD_TYPE:-Release}" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
