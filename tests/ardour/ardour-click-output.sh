#!/usr/bin/env bash
# The click on its own output in a real host: Ardour 7's Lua session tool, headless on the
# dummy backend (ardour-click-output.lua). Tollbell's VST3 and LV2 each on a track whose four
# outputs are in use, the click's pair sent to a track of its own, and each on a track with
# the two outputs a new instance has; every pair is recorded while the transport plays the
# bars the plug-in has rendered, and compared with the plug-in's cue and click WAVs
# (check-click-output.py). The VST3 instances' state gets the click of its own turned on
# (set-vst3-click.py); the LV2 instances take it from a preset, "own output" with the
# Settings page's switch on.
# Exit 77 (skipped) without Ardour.
# Usage: ardour-click-output.sh VST3_BUNDLE LV2_BUNDLE
set -euo pipefail
vst3=$1 lv2=$2
. "$(cd "$(dirname "$0")" && pwd)/ardour-host-setup.sh"

session="$work/route"
# Ardour's session tool now and then stops while it builds such a session (seen here: once
# in about six, a hang or an abort before the tracks are made, not in the plug-in): built
# again, at most three times, until all four tracks have their plug-in.
for attempt in 1 2 3; do
  rm -rf "$session"
  TOLLBELL_ARDOUR_STEP=make TOLLBELL_ARDOUR_SESSION="$session" timeout 90 ardour7-lua "$here/ardour-click-output.lua" > "$work/make.log" 2>&1 || true
  [ "$(grep -c '^plugin .* loaded' "$work/make.log")" = 4 ] && break
  echo "the session was not built (attempt $attempt):"
  grep -E "^plugin|rror|what" "$work/make.log" || true
done
grep -E "^plugin|rror" "$work/make.log" || true
python3 "$here/set-vst3-click.py" "$session/route.ardour"
TOLLBELL_ARDOUR_STEP=play TOLLBELL_ARDOUR_SESSION="$session" timeout 180 ardour7-lua "$here/ardour-click-output.lua" > "$work/play.log" 2>&1 || true
grep -E "^played|^recorded|rror" "$work/play.log" || true
python3 "$here/check-click-output.py" "$session" "$HOME"
