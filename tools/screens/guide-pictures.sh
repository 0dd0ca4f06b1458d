#!/usr/bin/env bash
# Makes the musician's guide's pictures (docs/images/) with the screens tool: the screens the
# guide shows, at the initial size, in the airport theme, in English and in Chinese.
# Usage: tools/screens/guide-pictures.sh [BUILD_DIR]   (under Xvfb when there is no display)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
out=docs/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes=(editor-work-idle overlay-drop editor-work-recording editor-work-generating editor-work-ready
        editor-work-out-of-date editor-work-error settings settings-click waveform-click)
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a "$build/bin/tollbell_screens" "$work" "${scenes[@]}" > /dev/null
else
  "$build/bin/tollbell_screens" "$work" "${scenes[@]}" > /dev/null
fi
mkdir -p "$out"
for scene in "${scenes[@]}"; do
  for lang in en zh; do
    cp "$work/${scene}_airport_${lang}_1x.png" "$out/${scene}-${lang}.png"
  done
done
echo "wrote $(ls "$out" | wc -l) pictures to $out"
