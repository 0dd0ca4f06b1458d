#!/usr/bin/env bash
# scripts/install.sh into a fresh prefix: the installed `tollbell` renders the example song
# with the installed voices, and lilv lists the installed LV2.
# Usage: install-and-run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

TOLLBELL_BUILD_DIR="$build_dir" "$source_dir/scripts/install.sh" --prefix "$prefix"
[ -d "$prefix/lib/vst3/Tollbell.vst3/Contents/Resources" ] || fail "no VST3 bundle with its resources"
[ -f "$prefix/lib/lv2/Tollbell.lv2/manifest.ttl" ] || fail "no LV2 bundle"
"$prefix/bin/tollbell" --version | grep -q "^tollbell " || fail "the installed tollbell gives no version"
"$prefix/bin/tollbell" render "$source_dir/examples/example-song.mid" -o "$prefix/out.wav" > "$prefix/render.log" || fail "render: $(cat "$prefix/render.log")"
[ -s "$prefix/out.wav" ] || fail "no WAV"
if command -v lv2ls > /dev/null; then
  LV2_PATH="$prefix/lib/lv2" lv2ls | grep -q "https://tollbell.invalid/plugins/tollbell" || fail "lv2ls does not list the installed LV2"
fi
# installing again replaces what was there
TOLLBELL_BUILD_DIR="$build_dir" "$source_dir/scripts/install.sh" --prefix "$prefix" > /dev/null

# A prefix with shell syntax in its name is a name, never a command, and the commands run
# from there; one that cannot be written gets the script's own message.
odd="$prefix/d\$(touch $prefix/INJECTED)\"'\`x y"
TOLLBELL_BUILD_DIR="$build_dir" "$source_dir/scripts/install.sh" --prefix "$odd" > /dev/null
"$odd/bin/tollbell" --version | grep -q "^tollbell " || fail "the tollbell installed under an odd prefix does not run"
[ ! -e "$prefix/INJECTED" ] || fail "the prefix's name ran as a command"
touch "$prefix/a-file"
if TOLLBELL_BUILD_DIR="$build_dir" "$source_dir/scripts/install.sh" --prefix "$prefix/a-file/p" > /dev/null 2> "$prefix/refused.log"; then
  fail "an install under a file succeeded"
fi
grep -q "^install.sh: cannot write to" "$prefix/refused.log" || fail "no clear message for a prefix that cannot be written: $(cat "$prefix/refused.log")"
echo "installed, ran and rendered from $prefix"
