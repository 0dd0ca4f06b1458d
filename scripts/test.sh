#!/usr/bin/env bash
# Builds everything and runs every test. Each test gets a fresh temporary HOME
# (see tests/support/run-isolated.sh); GUI tests get a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --test
./scripts/build.sh -DTOLLBELL_BUILD_TESTS=ON -DTOLLBELL_BUILD_BENCHMARKS=ON "$@"

BUILD_DIR="${TOLLBELL_BUILD_DIR:-build}"
run_ctest=(ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run_ctest[@]}"
else
  "${run_ctest[@]}"
fi
