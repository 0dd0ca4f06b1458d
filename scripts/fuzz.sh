#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
# JUCE included) in build-fuzz/ and runs each for a while on a copy of its corpus.
# Usage: scripts/fuzz.sh [seconds per entry point, default 60] [entry point...]
# Entry points (the folders of fuzz/corpus/): midi-import midi-import-at-rate midi-cues
# import-path speech-pack-container speech-pack-payload state-restore state-fields state-cues
# timeline-walks lv2-state-string standalone-settings host-positions import-then-close
# preferences update-preferences release-reply report-text command-line font-file.
# Crashes, sanitizer reports (undefined behaviour included: it halts), time-outs and inputs
# slower than 10 s are written to build-fuzz/fuzz/findings/<entry>/; a summary line per
# entry point says how many executions ran and what was found. Exits with 1 on any finding
# (slow inputs are reported, not counted).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh clang libclang-rt-14-dev

seconds="${1:-60}"
shift || true
entries=("$@")
[ ${#entries[@]} -gt 0 ] || mapfile -t entries < <(ls fuzz/corpus)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLBELL_FUZZ=ON \
  -DTOLLBELL_BUILD_TESTS=OFF -DTOLLBELL_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target tollbell_fuzzers --parallel "$(nproc)"

export UBSAN_OPTIONS="suppressions=$(pwd)/fuzz/ubsan.supp:print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=0"
summary=()
found=0
for entry in "${entries[@]}"; do
  work="build-fuzz/fuzz/corpus/$entry"
  findings="build-fuzz/fuzz/findings/$entry"
  log="build-fuzz/fuzz/$entry.log"
  mkdir -p "$work" "$findings"
  cp -n "fuzz/corpus/$entry/"* "$work/" 2>/dev/null || true
  if [ "$entry" = font-file ]; then # real fonts to start from: the system's own, never committed
    cp -n /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$work/" 2>/dev/null || true
  fi
  # The longest input of each entry point: long enough for its slow cases (a song with a
  # change at every bar, a state of 100,000 bars, an argument of 120,000 slashes), never
  # taken from the largest seed alone.
  case "$entry" in
    midi-import | midi-import-at-rate | midi-cues | import-path | import-then-close) max_len=1048576 ;;
    state-restore | state-cues | state-fields | lv2-state-string | standalone-settings) max_len=4194304 ;;
    command-line | report-text | speech-pack-container | speech-pack-payload | font-file) max_len=262144 ;;
    host-positions) max_len=131072 ;;
    *) max_len=65536 ;;
  esac
  echo "== $entry: $seconds s, inputs up to $max_len bytes"
  set +e
  "build-fuzz/fuzz/fuzz-$entry" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" 2>&1 | tee "$log" | grep -E "^(#[0-9]+ +(DONE|pulse)|==[0-9]+==|SUMMARY|.*runtime error)" || true
  set -e
  runs=$(grep -oE "stat::number_of_executed_units: *[0-9]+" "$log" | grep -oE "[0-9]+$" || echo "?")
  # libFuzzer also keeps inputs slower than 10 s (slow-unit-*): reported, not failures
  count=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$findings" -type f -name 'slow-unit-*' | wc -l)
  [ "$count" -eq 0 ] || found=1
  summary+=("$entry: $runs executions, $count findings, $slow slow inputs")
done
echo
printf '%s\n' "${summary[@]}"
exit "$found"
