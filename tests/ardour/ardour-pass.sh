#!/usr/bin/env bash
# The recording pass in a real host: Ardour 7's Lua session tool, headless on the dummy
# backend, plays a session whose metre and tempo change every two bars, inside blocks,
# from the project start through Tollbell's VST3 and its LV2, at 44.1 and 48 kHz
# (ardour-pass.lua); the timeline each recorded, the cue WAV each rendered and the LV2's
# click WAV are compared with Ardour's own tempo map and metronome grid (check-ardour-pass.py).
# Exit 77 (skipped) without Ardour.
# Usage: ardour-pass.sh VST3_BUNDLE LV2_BUNDLE
set -euo pipefail
vst3=$1 lv2=$2
. "$(cd "$(dirname "$0")" && pwd)/ardour-host-setup.sh"

# At two rates: where a tempo change falls inside a block differs, and so do the blocks.
status=0
for rate in 44100 48000; do
  echo "== $rate Hz"
  TOLLBELL_ARDOUR_RATE=$rate TOLLBELL_ARDOUR_SESSION="$work/pass-$rate" timeout 180 ardour7-lua "$here/ardour-pass.lua" > "$work/ardour-$rate.log" 2>&1 || true
  cat "$work/ardour-$rate.log"
  python3 "$here/check-ardour-pass.py" "$work/ardour-$rate.log" "$work/pass-$rate/pass.ardour" || status=1
done
exit $status
