#!/usr/bin/env bash
# Peak resident memory and time of rendering projects of 10 minutes, 1 hour and 3 hours
# (4/4 at 120 bpm, 48 kHz; the last 3 hours again with a section and a call every 4 bars) with the built command line, one child process per render, next
# to the same render with every cue silent (writing a silent WAV of the same length, the
# floor) in the same run. Needs python3 (to write the songs) and GNU time.
#   bench/render-memory.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
cli="$build/bin/tollbell"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys
def vlq(n):
    out = [n & 0x7f]; n >>= 7
    while n:
        out.insert(0, (n & 0x7f) | 0x80); n >>= 7
    return bytes(out)
for name, bars in (("10min", 300), ("1h", 1800), ("3h", 5400), ("3h-calls", 5400)):
    tpq = 480
    events = vlq(0) + b'\xff\x51\x03' + (500000).to_bytes(3, 'big') + vlq(0) + b'\xff\x58\x04\x04\x02\x18\x08'
    events += vlq(0) + b'\x90\x3c\x40'
    at = 0
    if name.endswith("calls"):
        # a section and a call every 4 bars ("Chorus 2 - All In", "Verse 3 / Drums Out", ...)
        texts = ("Chorus 2 - All In", "Verse 3 / Drums Out", "Bridge (Build)", "Last Time")
        for i, bar in enumerate(range(5, bars + 1, 4)):
            text = texts[i % len(texts)].encode()
            tick = (bar - 1) * 4 * tpq
            events += vlq(tick - at) + b'\xff\x06' + vlq(len(text)) + text
            at = tick
    events += vlq(bars * 4 * tpq - at) + b'\x80\x3c\x00' + vlq(0) + b'\xff\x2f\x00'
    data = b'MThd' + struct.pack('>IHHH', 6, 0, 1, tpq) + b'MTrk' + struct.pack('>I', len(events)) + events
    open(f"{sys.argv[1]}/{name}.mid", "wb").write(data)
PY

printf '%-9s %12s %10s %14s %10s %8s %10s\n' size "peak MB" "time s" "silent peak" "silent s" ratio "WAV MB"
for size in 10min 1h 3h 3h-calls; do
  cues=$( { /usr/bin/time -f '%M %e' "$cli" render "$work/$size.mid" -o "$work/$size.wav" >/dev/null; } 2>&1 | tail -1)
  silent=$( { /usr/bin/time -f '%M %e' "$cli" render "$work/$size.mid" -o "$work/$size-silent.wav" --no-bars --no-tempo-preview --no-timesig-preview >/dev/null; } 2>&1 | tail -1)
  read -r peak secs <<<"$cues"
  read -r speak ssecs <<<"$silent"
  bytes=$(stat -c %s "$work/$size.wav")
  awk -v s="$size" -v p="$peak" -v t="$secs" -v sp="$speak" -v st="$ssecs" -v b="$bytes" \
    'BEGIN { printf "%-9s %12.1f %10.2f %14.1f %10.2f %8.2f %10.1f\n", s, p/1024, t, sp/1024, st, (st > 0 ? t/st : 0), b/1048576 }'
  rm -f "$work/$size.wav" "$work/$size-silent.wav"
done
