#!/usr/bin/env bash
# The voice script makes the same atoms every time: runs it again and compares every file
# (atom WAVs and manifests) with the voices the build made.
# Usage: voices-are-deterministic.sh VOICE_SCRIPT BUILT_VOICES_DIR
set -euo pipefail
script="${1:?usage: voices-are-deterministic.sh VOICE_SCRIPT BUILT_VOICES_DIR}"
built="${2:?usage: voices-are-deterministic.sh VOICE_SCRIPT BUILT_VOICES_DIR}"
again=$(mktemp -d)
trap 'rm -rf "$again"' EXIT
"$script" "$again/voices" >/dev/null
if ! diff -r -q "$built" "$again/voices"; then
  echo "the voice script made different files on a second run" >&2
  exit 1
fi
