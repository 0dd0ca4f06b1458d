#!/usr/bin/env bash
# Builds the plug-in and says where the VST3 bundle and the Standalone are.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh

BUILD_DIR="${TOLLBELL_BUILD_DIR:-build}"
ARTEFACTS="$(pwd)/$BUILD_DIR/Tollbell_artefacts/Release"
cat <<MSG

Tollbell is built.
  VST3 bundle: $ARTEFACTS/VST3/Tollbell.vst3
  Standalone:  $ARTEFACTS/Standalone/Tollbell

Install the bundle for your user:
  mkdir -p ~/.vst3 && cp -r "$ARTEFACTS/VST3/Tollbell.vst3" ~/.vst3/
MSG
