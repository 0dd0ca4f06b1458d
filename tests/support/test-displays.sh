#!/bin/sh
# Starts or stops X displays: the ones the GUI tests of a run share, one per test that may
# run at once (each running test takes a free one, see run-isolated.sh), or a test's own.
# A test's windows go with its process, so the next test on that display starts from an
# empty screen.
#   test-displays.sh start FOLDER COUNT   # writes FOLDER/display-<i> (the number) and FOLDER/pid-<i>
#   test-displays.sh stop FOLDER
set -u
action=$1
folder=$2
case "$action" in
  start)
    count=$3
    "$0" stop "$folder"
    mkdir -p "$folder"
    if ! command -v Xvfb >/dev/null 2>&1; then
      echo "no Xvfb: every GUI test starts a display of its own"
      exit 0
    fi
    i=0
    while [ $i -lt "$count" ]; do
      # The server writes its display number once it accepts clients.
      # (its output goes nowhere: ctest waits until no process holds this script's output)
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display-$i.pending" </dev/null >/dev/null 2>&1 &
      echo $! >"$folder/pid-$i"
      tries=0
      while [ ! -s "$folder/display-$i.pending" ] && [ $tries -lt 200 ]; do
        sleep 0.05
        tries=$((tries + 1))
      done
      if [ -s "$folder/display-$i.pending" ]; then
        mv "$folder/display-$i.pending" "$folder/display-$i"
        echo "display $i: :$(head -n 1 "$folder/display-$i")"
      else
        echo "display $i did not start: its tests start their own"
      fi
      i=$((i + 1))
    done
    ;;
  stop)
    for pid in "$folder"/pid-*; do
      [ -f "$pid" ] || continue
      kill "$(cat "$pid")" 2>/dev/null
      rm -f "$pid"
    done
    rm -f "$folder"/display-*
    rm -rf "$folder"/taken-*
    ;;
esac
exit 0
