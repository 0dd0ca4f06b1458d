#!/usr/bin/env bash
# The LV2 bundle as LV2 hosts see it, through Debian's lilv tools: listed once under its
# URI, an instrument-shaped plug-in (two stereo audio outputs, the cues' and the click's, an atom input for MIDI and the
# transport, the state interface, an X11 editor), its binary and its speech.pak inside.
# Usage: lv2-bundle.sh BUNDLE SPEECH_PAK
set -euo pipefail
bundle=$1 pak=$2
uri="https://tollbell.invalid/plugins/tollbell"
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v lv2info > /dev/null || fail "lv2info is missing (scripts/install-deps.sh installs lilv-utils)"
export LV2_PATH
LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

listed=$(lv2ls)
[ "$listed" = "$uri" ] || fail "lv2ls lists '$listed', not '$uri'"

info=$(lv2info "$uri")
echo "$info"
expect() { grep -qE "$1" <<< "$info" || fail "lv2info shows no line matching: $1"; }
expect "^[[:space:]]*Name:[[:space:]]+Tollbell$"
expect "^[[:space:]]*Binary:[[:space:]]+file://.*/Tollbell\.lv2/libTollbell\.so$"
expect "^[[:space:]]*Class:[[:space:]]+http://lv2plug\.in/ns/extensions/ui#X11UI$"
expect "http://lv2plug\.in/ns/ext/state#interface"
expect "http://lv2plug\.in/ns/ext/urid#map"
# Two stereo output groups: the cues' (ports 1-2) and the click's own (3-4, optional to connect).
[ "$(grep -c "lv2core#AudioPort" <<< "$info")" -eq 4 ] || fail "not four audio ports"
[ "$(grep -cE "Symbol:[[:space:]]+audio_out_[1234]$" <<< "$info")" -eq 4 ] || fail "the audio ports are not the four outputs"
[ "$(grep -cE "Group:.*output_group_2$" <<< "$info")" -eq 2 ] || fail "the click's outputs are not a group of two"
# One port's lines from "Port N:" to the blank line after it (lilv lists a port's types in no fixed order).
ports_with() { awk -v a="$1" -v b="$2" '/^[[:space:]]*Port [0-9]+:/ { block = "" } { block = block $0 "\n" }
  /^[[:space:]]*$/ { if (index(block, a) && index(block, b)) n++; block = "" } END { print n + 0 }' <<< "$info"; }
[ "$(ports_with "atom#AtomPort" "lv2core#InputPort")" -ge 1 ] || fail "no atom input port (MIDI and transport)"
[ "$(ports_with "lv2core#AudioPort" "lv2core#InputPort")" -eq 0 ] || fail "an audio input port"

cmp -s "$bundle/Resources/speech.pak" "$pak" || fail "the bundle's Resources/speech.pak is not the built one"
grep -q "lv2:binary <libTollbell.so>" "$bundle/manifest.ttl" || fail "manifest.ttl does not name the binary"
echo "LV2 bundle: ok"
