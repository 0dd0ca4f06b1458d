#!/usr/bin/env bash
# The main job: builds everything, then renders the example song's spoken bar cues to a
# WAV with the `tollbell` command line, and says where the WAV and the plug-in are.
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and the main job need, and no more: no tests, no benchmarks.
./scripts/install-deps.sh
./scripts/build.sh -DTOLLBELL_BUILD_TESTS=OFF -DTOLLBELL_BUILD_BENCHMARKS=OFF

BUILD_DIR="${TOLLBELL_BUILD_DIR:-build}"
ROOT="$(pwd)"
ARTEFACTS="$ROOT/$BUILD_DIR/Tollbell_artefacts/Release"
OUT="$ROOT/$BUILD_DIR/example-song.cues.wav"

echo
"$BUILD_DIR/bin/tollbell" render examples/example-song.mid -o "$OUT" --count-in
cat <<MSG

The example song's cues are in $OUT
(a mono WAV that starts at the song's sample 0: "intro ... four" counted in on the pickup,
"one", "two", ... on every bar, "verse one" before bar 5, "fast" and "chorus" before bar 9,
"three four time" before bar 13, "verse two" before bar 15).

Try other voices and readings, for example:
  $BUILD_DIR/bin/tollbell render examples/example-song.mid -o zh.wav --lang zh --mode tactical --voice female
  $BUILD_DIR/bin/tollbell cues examples/example-song.mid --count-in

The plug-in:
  VST3 bundle: $ARTEFACTS/VST3/Tollbell.vst3
  LV2 bundle:  $ARTEFACTS/LV2/Tollbell.lv2
  Standalone:  $ARTEFACTS/Standalone/Tollbell
  Install all three and tollbell for this user: ./scripts/install.sh (--prefix /usr/local for every user)
MSG
