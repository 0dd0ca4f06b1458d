#!/bin/sh
# Runs a test command with HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR in a fresh
# temporary folder that is removed afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tollbell-test.XXXXXX") || exit 1
export HOME="$dir"
export XDG_CONFIG_HOME="$dir/.config"
export XDG_DOCUMENTS_DIR="$dir/Documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
"$@"
status=$?
rm -rf "$dir"
exit $status
