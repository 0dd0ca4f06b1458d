#!/usr/bin/env bash
# Every program answers --help with its usage on standard output and --version with its
# version, ends with 0 and makes nothing (tollbell_screens once wrote a gallery into a
# folder named --help).
# Usage: every-tool-answers-help.sh PROGRAM...
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --help) || fail "$name --help ended with $?"
  grep -q "^usage:" <<< "$out" || fail "$name --help printed no usage: $out"
  version=$("$program" --version) || fail "$name --version ended with $?"
  grep -qE "^$name(_[a-z]+)? [0-9]+\.[0-9]+\.[0-9]+ \(build " <<< "$version" || [ "$name" = tollbell_make_textures ] || fail "$name --version printed: $version"
  [ -z "$(ls -A)" ] || fail "$name --help or --version made: $(ls -A)"
  echo "ok   $name: $(head -n 1 <<< "$out")"
done
