#!/bin/sh
# Runs a test command with HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR in a fresh
# temporary folder that is removed afterwards, and, where Xvfb is installed, on an X
# display of its own: tests that put windows on the screen, move the pointer or read the
# screen's pixels never see another test's windows.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tollbell-test.XXXXXX") || exit 1
export HOME="$dir"
export XDG_CONFIG_HOME="$dir/.config"
export XDG_DOCUMENTS_DIR="$dir/Documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"

server=""
if command -v Xvfb >/dev/null 2>&1 && [ -z "${TOLLBELL_SHARED_DISPLAY:-}" ]; then
  # The server writes its display number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  server=$!
  tries=0
  while [ ! -s "$dir/display" ] && [ $tries -lt 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
  done
  if [ -s "$dir/display" ]; then
    export DISPLAY=":$(head -n 1 "$dir/display")"
  else
    kill "$server" 2>/dev/null
    server=""
  fi
fi

"$@"
status=$?
if [ -n "$server" ]; then
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
fi
rm -rf "$dir"
exit $status
