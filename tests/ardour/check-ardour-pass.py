#!/usr/bin/python3
"""Checks what Tollbell recorded in Ardour against Ardour's tempo map.

Arguments: the Lua session tool's output (the tempo map, "signature BAR NUM DEN" and
"tempo BAR BPM", and Ardour's bar starts, "bar N SAMPLE") and the saved session file. The VST3 instance's state is base64 in the session file; the LV2
instance's is in the session's plugins/ folder (JUCE's own base64 form). Each holds the
recorded timeline and the cue WAV's path. Every bar must start on the sample Ardour puts it:
the VST3's within a few samples (the pass sees the transport once per block, and puts the bar
line back from the position the block starts at, in quarter notes), the LV2's within 16
samples (the same, from the beat within the bar that host sends); the cue WAV must sound on
each recorded bar start. An instance with the click on (the LV2's preset) wrote
Tollbelled_click_N.wav beside its cue WAV: as long as the cues, and a tick starting on every
beat of Ardour's metronome grid ("beat BAR K SAMPLE") within its bar's distance from Ardour's,
or between it and the next bar's (a recorded bar's beats share its recorded span), the first
beat of a bar the loudest, no tick elsewhere.
"""

import base64
import glob
import json
import os
import re
import sys
import wave

BLOCK = 1024  # the dummy backend's period
PPQ_RESOLUTION = 8  # samples: Ardour's position comes from its ticks (1,920 a beat), seen 6 at most
LV2_RESOLUTION = 16  # samples: its beat within the bar is a 32-bit float
log, session_file = open(sys.argv[1]).read(), sys.argv[2]
session = open(session_file).read()
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def plugin_json(raw):
    text = raw[raw.find(b'{"render"'):].decode("utf-8", "replace")
    return json.loads(text[: text.rfind("}") + 1])


def juce_base64(text):
    """JUCE's MemoryBlock::toBase64Encoding form: "SIZE." then 6 bits a character, low bits first."""
    size, data = text.split(".", 1)
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    out, pos = bytearray(int(size)), 0
    for ch in data:
        value = table.find(ch)
        if value < 0:
            continue
        for b in range(6):
            byte = (pos + b) // 8
            if byte < len(out) and value >> b & 1:
                out[byte] |= 1 << ((pos + b) % 8)
        pos += 6
    return bytes(out)


ardour = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^bar (\d+) (\d+)$", log, re.M)}
signatures = [tuple(map(int, m.groups())) for m in re.finditer(r"^signature (\d+) (\d+) (\d+)$", log, re.M)]
tempi = [(int(m.group(1)), float(m.group(2))) for m in re.finditer(r"^tempo (\d+) ([\d.]+)$", log, re.M)]
beats = [tuple(map(int, m.groups())) for m in re.finditer(r"^beat (\d+) (\d+) (\d+)$", log, re.M)]
bars = len(ardour) - 1  # the last start printed ends the last bar
check(bars >= 2 and signatures and tempi, "Ardour's tempo map and bar starts were not printed")

states = {}
chunk = re.search(r'type="vst3"[^>]*>.*?<chunk>([^<]+)</chunk>', session, re.S)
check("plugin vst3 loaded" in log and chunk is not None, "Ardour did not load the VST3 or saved no state for it")
if chunk:
    raw = base64.b64decode(chunk.group(1))
    states["VST3"] = plugin_json(raw[: raw.find(b"JUCEPrivateData")])
lv2_files = glob.glob(os.path.join(os.path.dirname(session_file), "plugins", "*", "state*", "state.ttl"))
lv2 = [re.search(r'StateString> "([^"]+)"', open(f).read()) for f in lv2_files]
lv2 = [m for m in lv2 if m]
check("plugin lv2 loaded" in log and lv2, "Ardour did not load the LV2 or saved no state for it")
if lv2:
    states["LV2"] = plugin_json(juce_base64(lv2[0].group(1)))

for name, state in states.items():
    recording = state.get("recording", {})
    check(recording, f"{name}: the plug-in recorded no timeline")
    if not recording:
        continue
    starts = dict(recording["barSampleMap"])
    print(f"{name}\n{'bar':>4} {'Ardour':>9} {'recorded':>9} {'late by':>8}")
    for bar in range(1, bars + 1):
        delta = starts.get(bar, -10**9) - ardour.get(bar, 0)
        print(f"{bar:>4} {ardour.get(bar, 0):>9} {starts.get(bar, -1):>9} {delta:>8}")
        # its position says how far past the bar line each block starts: the line is put back
        # inside the block before, within Ardour's own position's resolution
        resolution = PPQ_RESOLUTION if name == "VST3" else LV2_RESOLUTION
        check(abs(delta) <= resolution, f"{name}: bar {bar} recorded {delta} samples from Ardour's")
    check(recording["totalBars"] >= bars, f"{name}: {recording['totalBars']} bars recorded")
    check([(c["bar"], c["num"], c["den"]) for c in recording["timeSigChanges"] if c["bar"] <= bars] == signatures,
          f"{name}: signatures {recording['timeSigChanges']}")
    check([(c["bar"], round(c["bpm"], 2)) for c in recording["tempoChanges"] if c["bar"] <= bars] == tempi,
          f"{name}: tempi {recording['tempoChanges']}")

    output = state.get("outputWav")
    check(output, f"{name}: no cue WAV was rendered")
    if output:
        with wave.open(output) as w:
            frames = w.getnframes()
            data = w.readframes(frames)
        samples = memoryview(data).cast("h")
        check(frames == recording["totalSamples"], f"{name}: the WAV has {frames} samples, the timeline {recording['totalSamples']}")
        for bar in range(1, bars + 1):
            at = starts[bar]
            loud = max(abs(samples[i]) for i in range(at, min(at + 960, frames)))
            check(samples[at] != 0 and loud > 0.02 * 32768, f"{name}: no cue sounds on bar {bar}'s recorded sample")
        print(f"{name} cue WAV: {frames} samples, a cue on each of the {bars} bars' recorded samples")

    click = state.get("render", {}).get("click", {})
    if name == "LV2":
        check(click.get("enabled") and not click.get("mixedIntoCues"), f"{name}: the preset's click was not restored: {click}")
    if output and click.get("enabled") and not click.get("mixedIntoCues"):
        click_wav = os.path.join(os.path.dirname(output), os.path.basename(output).replace("_cue_", "_click_"))
        check(os.path.isfile(click_wav), f"{name}: no click WAV beside the cues")
        if os.path.isfile(click_wav):
            with wave.open(click_wav) as w:
                ticks = memoryview(w.readframes(w.getnframes())).cast("h")
                check(w.getnframes() == frames and w.getnchannels() == 1, f"{name}: the click WAV is not the cues' length in mono")
            # Onsets: the first sound after at least 5 ms of silence (or the file's start).
            onsets, quiet = [], 240
            for i, v in enumerate(ticks):
                if v != 0 and quiet >= 240:
                    onsets.append(i)
                quiet = quiet + 1 if v == 0 else 0
            print(f"{name} click\n{'bar':>4} {'beat':>4} {'Ardour':>9} {'tick':>9} {'late by':>8}")
            worst = 0
            peaks = {}
            for bar, k, at in beats:
                if bar > bars:
                    continue
                near = [o for o in onsets if -LV2_RESOLUTION - 2 <= o - at < BLOCK + 2]
                tick = near[0] if near else -1
                delta = tick - at
                # between its bar's lateness and the next bar's
                late = sorted((starts.get(bar, 0) - ardour.get(bar, 0), starts.get(bar + 1, 0) - ardour.get(bar + 1, 0)))
                print(f"{bar:>4} {k:>4} {at:>9} {tick:>9} {delta:>8}")
                check(near and late[0] - 2 <= delta <= late[1] + 2,
                      f"{name}: bar {bar} beat {k}: tick {delta} samples from Ardour's beat, its bars {late}")
                worst = max(worst, abs(delta))
                if near:
                    peaks[(bar, k)] = max(abs(ticks[i]) for i in range(tick, min(tick + 1200, frames)))
            first_bar_onsets = [o for o in onsets if starts.get(1, 0) - 2 <= o < starts.get(bars + 1, frames)]
            check(len(first_bar_onsets) == len([b for b in beats if b[0] <= bars]),
                  f"{name}: {len(first_bar_onsets)} ticks over the bars, Ardour has {len([b for b in beats if b[0] <= bars])} beats")
            for bar in range(1, bars + 1):
                others = [peaks[(b, k)] for (b, k) in peaks if b == bar and k > 1]
                check((bar, 1) in peaks and others and peaks[(bar, 1)] > max(others), f"{name}: bar {bar}'s first beat is not accented")
            print(f"{name} click WAV: {len(first_bar_onsets)} ticks, each on Ardour's beat within its bars' lateness (latest {worst} samples from it)")

# Two instances whose passes end together render at the same moment: each into a slot of its own.
outputs = [state.get("outputWav") for state in states.values() if state.get("outputWav")]
check(len(set(outputs)) == len(outputs), f"the instances share a cue WAV: {outputs}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
