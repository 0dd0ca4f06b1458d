#!/usr/bin/python3
"""Checks what Ardour recorded from Tollbell's outputs (ardour-click-output.sh).

Arguments: the session folder, the HOME the plug-ins wrote their WAVs under.
For each track: the last take of "<track>-cues" (both channels) and, for the tracks whose
four outputs are in use, of "<track>-click". The tracks with the click on its own output
must have recorded exactly the cue WAV on the cues' pair and exactly the click WAV on the
click's pair; the tracks with two outputs exactly the cue WAV plus the click WAV. "Exactly":
sample for sample, from the first sample, within the WAVs' 16-bit step (the preview plays
the words and the click as floats, the WAVs hold them in 16 bits). Each instance recorded
its own pass and rendered from it; a recording must match the WAVs of one of them.
"""

import glob
import os
import re
import struct
import sys

session, home = sys.argv[1], sys.argv[2]


def read_wav(path):
    """Mono samples as floats from a 16-bit PCM or 32-bit float WAV (Ardour's and ours)."""
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if cid == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, bits)
        elif cid == b"data":
            tag, channels, bits = fmt
            assert channels == 1, f"{path}: {channels} channels"
            if tag == 3 and bits == 32:
                samples = list(struct.unpack(f"<{len(body) // 4}f", body[:len(body) // 4 * 4]))
            elif tag == 1 and bits == 16:
                samples = [v / 32768.0 for v in struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])]
            elif tag == 1 and bits == 24:
                samples = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(body) - 2, 3)]
            else:
                raise SystemExit(f"{path}: format {fmt} not read")
        at += 8 + size + (size & 1)
    return samples


def last_take(track, side):
    takes = glob.glob(os.path.join(session, "interchange", "*", "audiofiles", f"Take*_{track}-1%{side}.wav"))
    if not takes:
        return None
    return max(takes, key=lambda p: int(re.search(r"Take(\d+)_", os.path.basename(p)).group(1)))


cue_wavs = sorted(glob.glob(os.path.join(home, "Documents", "Tollbell", "Tollbelled_Cue_*", "Tollbelled_cue_*.wav")))
pairs = [(c, c.replace("Tollbelled_cue_", "Tollbelled_click_")) for c in cue_wavs]
pairs = [(read_wav(c), read_wav(k)) for c, k in pairs if os.path.exists(k)]
if len(pairs) < 4:
    raise SystemExit(f"FAIL: {len(pairs)} of the 4 instances rendered a cue WAV and a click WAV: {cue_wavs}")
print(f"the plug-ins' WAVs: {len(pairs)} instances, {len(pairs[0][0])} samples of cues and a click of its own each")

step = 1.0 / 32768.0
failed = False


def largest_difference(recorded, expected, start):
    n = min(len(recorded), len(expected))
    if n < len(expected) - 48000:
        return 1.0  # not the whole song
    return max(abs(recorded[i] - expected[i]) for i in range(start, n))


def first_sound(samples):
    return next((i for i, v in enumerate(samples) if abs(v) > 1.0e-4), len(samples))


def compare(name, recorded, expected_of, tolerance):
    """The recording against what each instance rendered (each recorded its own pass, so
    their bars may lie a few samples apart): the closest must match."""
    global failed
    # Compared from the project's first sample: both formats sound from there.
    start = first_sound(recorded)
    worst = min(largest_difference(recorded, expected_of(cues, click), 0) for cues, click in pairs)
    loud = max(abs(v) for v in recorded)
    ok = worst <= tolerance and loud > 0.05
    failed = failed or not ok
    print(f"{'ok  ' if ok else 'FAIL'} {name}: sounding from sample {start}, largest difference {worst * 32768.0:.2f} steps of 16 bits, "
          f"peak {loud:.3f}")


for fmt in ("vst3", "lv2"):
    for side in ("L", "R"):
        own_cues, own_click, one = (last_take(f"{fmt}-{t}", side) for t in ("own-cues", "own-click", "one-cues"))
        if not (own_cues and own_click and one):
            raise SystemExit(f"FAIL: {fmt}: a recording is missing ({own_cues}, {own_click}, {one})")
        compare(f"{fmt}, the cues' output with the click on its own, {side}", read_wav(own_cues), lambda cues, click: cues, step)
        compare(f"{fmt}, the click's own output, {side}", read_wav(own_click), lambda cues, click: click, step)
        compare(f"{fmt}, one output: the cues and the click, {side}", read_wav(one), lambda cues, click: [a + b for a, b in zip(cues, click)],
                2 * step)
sys.exit(1 if failed else 0)
