#!/usr/bin/env bash
# Installs what is missing, configures and builds everything (plug-in, tests, benchmarks).
# Usage: scripts/build.sh [extra cmake configure arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

BUILD_DIR="${TOLLBELL_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${TOLLBELL_BUILD_TYPE:-Release}" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
