#!/usr/bin/env bash
# Runs the two plug-in validators on the built VST3 bundle: Steinberg's VST3 validator
# (extensive set) and pluginval at strictness 10 with its editor tests under a virtual
# display. Each runs on its own copy of the bundle with HOME in a fresh temporary folder.
# The validators are looked for in $TOLLBELL_VALIDATORS, else in shared/validators beside
# the project or a folder above it; when they are absent (a user's own checkout) this says
# so and succeeds, unless --require is given: then their absence fails.
#   scripts/validate.sh [--require]
set -euo pipefail
cd "$(dirname "$0")/.."

REQUIRE=0
for arg in "$@"; do
  case "$arg" in
    --require) REQUIRE=1 ;;
    *) echo "usage: scripts/validate.sh [--require]" >&2; exit 2 ;;
  esac
done

# The validators: $TOLLBELL_VALIDATORS, else shared/validators beside the project or beside
# any folder above it (a clone made deeper in the same workplace finds them too).
find_validators() {
  local dir
  dir=$(pwd)
  while [ "$dir" != "/" ]; do
    dir=$(dirname "$dir")
    if [ -x "$dir/shared/validators/validator" ] && [ -x "$dir/shared/validators/pluginval" ]; then
      echo "$dir/shared/validators"
      return
    fi
  done
  echo "../shared/validators"
}
VALIDATORS="${TOLLBELL_VALIDATORS:-$(find_validators)}"
BUNDLE="${TOLLBELL_BUILD_DIR:-build}/Tollbell_artefacts/Release/VST3/Tollbell.vst3"

if [ ! -x "$VALIDATORS/validator" ] || [ ! -x "$VALIDATORS/pluginval" ]; then
  if [ $REQUIRE -eq 1 ]; then
    echo "validators: FAILED, not found in $VALIDATORS (validator and pluginval are required here)" >&2
    exit 1
  fi
  echo "validators: skipped, none found in $VALIDATORS (set TOLLBELL_VALIDATORS to run them)"
  exit 0
fi
[ -d "$BUNDLE" ] || { echo "validators: no bundle at $BUNDLE (build first)" >&2; exit 1; }

# Runs a validator on a fresh copy of the bundle; its long report is shown in full only
# when it fails, else its last lines.
run_in_fresh_home() {
  local home log status=0
  home=$(mktemp -d "${TMPDIR:-/tmp}/tollbell-validate.XXXXXX")
  log="$home.log"
  cp -a "$BUNDLE" "$home/"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DOCUMENTS_DIR="$home/Documents" "$@" "$home/Tollbell.vst3" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    cat "$log"
    echo "validators: FAILED (exit $status): $*" >&2
  else
    tail -n 3 "$log"
  fi
  rm -rf "$home" "$log"
  return $status
}

echo "== Steinberg VST3 validator (extensive)"
run_in_fresh_home "$VALIDATORS/validator" -e

echo "== pluginval, strictness 10, with its editor tests"
run_in_fresh_home xvfb-run -a -s "-screen 0 1280x1024x24" "$VALIDATORS/pluginval" --strictness-level 10 --timeout-ms 120000 --validate

echo "validators: both passed"
