#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
# JUCE included) in build-fuzz/ and runs each for a while on a copy of its corpus.
# Usage: scripts/fuzz.sh [seconds per entry point, default 60] [entry point...]
# Entry points: midi-import speech-pack-container speech-pack-payload state-restore
# state-fields preferences. Crashes are written to build-fuzz/fuzz/findings/<entry>/.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh clang libclang-rt-14-dev

seconds="${1:-60}"
shift || true
entries=("$@")
[ ${#entries[@]} -gt 0 ] || entries=(midi-import speech-pack-container speech-pack-payload state-restore state-fields preferences)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLBELL_FUZZ=ON \
  -DTOLLBELL_BUILD_TESTS=OFF -DTOLLBELL_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target tollbell_fuzzers --parallel "$(nproc)"

export UBSAN_OPTIONS="suppressions=$(pwd)/fuzz/ubsan.supp:print_stacktrace=1"
for entry in "${entries[@]}"; do
  work="build-fuzz/fuzz/corpus/$entry"
  findings="build-fuzz/fuzz/findings/$entry"
  mkdir -p "$work" "$findings"
  cp -n "fuzz/corpus/$entry/"* "$work/" 2>/dev/null || true
  echo "== $entry: $seconds s"
  "build-fuzz/fuzz/fuzz-$entry" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
    -artifact_prefix="$findings/" "$work"
done
