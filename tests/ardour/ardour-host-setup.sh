# Shared by the real-host scripts (sourced): a display of its own, a HOME of its own with
# Tollbell's VST3 and LV2 (and the LV2 presets of click-preset.py), Ardour's dummy backend
# listed, and the VST3 scanned as Ardour needs it; exit 77 (skipped) without Ardour. Expects
# $vst3 and $lv2; sets $here (the tests' folder) and $work (kept after the run when
# TOLLBELL_ARDOUR_KEEP is set).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v ardour7-lua > /dev/null; then
  echo "SKIP: Ardour 7 is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; [ -n "${TOLLBELL_ARDOUR_KEEP:-}" ] || rm -rf "$work"' EXIT

# A display of its own for as long as the test runs: a shared one (another test's, ctest's
# display fixture) can go away in the middle of a pass, and Ardour with it.
if command -v Xvfb > /dev/null; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" < /dev/null > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
fi
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR XDG_CACHE_HOME
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.config/ardour7"
cp -r "$vst3" "$HOME/.vst3/"
cp -r "$lv2" "$HOME/.lv2/"
# A user preset for the LV2 (what a user saves from the plug-in's window): the click on, a
# WAV of its own. Its state string is the plug-in state in JUCE's base64 form.
python3 "$here/click-preset.py" "$HOME/.lv2/tollbell-click-preset.lv2"
# Ardour lists its dummy backend only when asked to.
cat > "$HOME/.config/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

# Ardour takes a VST3 bundle from its scanner's cache; a bundle it meets for the first
# time is only logged as new, so it is scanned, met once, and scanned again.
scan() {
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/$(basename "$vst3")"
}
cat > "$work/meet.lua" << 'LUA'
AudioEngine:set_backend ("None (Dummy)", "", "")
create_session (os.getenv ("TOLLBELL_ARDOUR_SESSION"), "meet", 48000)
close_session ()
quit ()
LUA
scan
TOLLBELL_ARDOUR_SESSION="$work/meet" timeout 120 ardour7-lua "$work/meet.lua" > "$work/meet.log" 2>&1 || true
scan

