#!/usr/bin/python3
"""Checks what Tollbell recorded in Ardour against Ardour's tempo map.

Arguments: the Lua session tool's output (Ardour's bar starts, "bar N SAMPLE") and the
saved session. The VST3 instance's state (base64 in the session) holds the recorded
timeline and the cue WAV's path. Every bar must start on the sample Ardour puts it, or
later by less than one of Ardour's blocks (the pass sees the transport once per block).
"""

import base64
import json
import re
import sys
import wave

BLOCK = 1024  # the dummy backend's period
log, session = open(sys.argv[1]).read(), open(sys.argv[2]).read()
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


check("plugin vst3 loaded" in log, "Ardour did not load the VST3")
check("plugin lv2 loaded" in log, "Ardour did not load the LV2")
ardour = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^bar (\d+) (\d+)$", log, re.M)}
check(len(ardour) == 13, "Ardour's bar starts were not printed")

chunk = re.search(r'type="vst3"[^>]*>.*?<chunk>([^<]+)</chunk>', session, re.S)
check(chunk is not None, "no VST3 state in the session")
state = {}
if chunk:
    raw = base64.b64decode(chunk.group(1))
    text = raw[raw.find(b'{"render"'):raw.find(b"JUCEPrivateData")].decode("utf-8", "replace")
    state = json.loads(text[: text.rfind("}") + 1])
recording = state.get("recording", {})
check(recording, "the plug-in recorded no timeline")

if recording:
    starts = dict(recording["barSampleMap"])
    print(f"{'bar':>4} {'Ardour':>9} {'recorded':>9} {'late by':>8}")
    for bar in range(1, 13):
        delta = starts.get(bar, -10**9) - ardour.get(bar, 0)
        print(f"{bar:>4} {ardour.get(bar, 0):>9} {starts.get(bar, -1):>9} {delta:>8}")
        check(0 <= delta < BLOCK, f"bar {bar} recorded {delta} samples from Ardour's")
    check(recording["totalBars"] >= 12, f"{recording['totalBars']} bars recorded")
    check([(c["bar"], c["num"], c["den"]) for c in recording["timeSigChanges"]] == [(1, 4, 4), (5, 3, 4), (9, 7, 8)],
          f"signatures {recording['timeSigChanges']}")
    check([(c["bar"], round(c["bpm"], 2)) for c in recording["tempoChanges"]] == [(1, 120.0), (9, 96.0)],
          f"tempi {recording['tempoChanges']}")

    output = state.get("outputWav")
    check(output, "no cue WAV was rendered")
    if output:
        with wave.open(output) as w:
            frames = w.getnframes()
            data = w.readframes(frames)
        samples = memoryview(data).cast("h")
        check(frames == recording["totalSamples"], f"the WAV has {frames} samples, the timeline {recording['totalSamples']}")
        for bar in range(1, 13):
            at = starts[bar]
            loud = max(abs(samples[i]) for i in range(at, min(at + 960, frames)))
            check(samples[at] != 0 and loud > 0.02 * 32768, f"no cue sounds on bar {bar}'s recorded sample")
        print(f"cue WAV: {frames} samples, a cue on each of the 12 bars' recorded samples")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
