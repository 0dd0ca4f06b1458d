#!/usr/bin/env python3
"""Writes the generated seeds of fuzz/corpus/: valid MIDI songs (the fuzzers start from
files that import, so they reach the bar grid, the tempo map and cue generation), the
same songs behind a sample rate for midi-import-at-rate, and the crafted inputs that
once crashed a reader. Run from the repository root; the files are committed."""
import os
import json
import struct

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def meta(delta, kind, data):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(data)) + data


def tempo(delta, bpm):
    return meta(delta, 0x51, struct.pack(">I", round(60_000_000 / bpm))[1:])


def signature(delta, num, den):
    return meta(delta, 0x58, bytes([num, den.bit_length() - 1, 24, 8]))


def track(events):
    body = b"".join(events) + meta(0, 0x2F, b"")
    return b"MTrk" + struct.pack(">I", len(body)) + body


def song(tracks, tpq=480, fmt=1):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), tpq) + b"".join(tracks)


def note_bars(bars, tpq, beats=4):
    """A note on the first beat of every bar, so the song has an end."""
    events = []
    for _ in range(bars):
        events.append(vlq(0) + bytes([0x90, 60, 100]))
        events.append(vlq(tpq * beats) + bytes([0x80, 60, 0]))
    return events


def dense_song():
    """A tempo or signature change every three bars at 150-200 bpm."""
    tpq, events, bpms, sigs = 480, [], [150, 176, 200, 163, 188], [(4, 4), (3, 4), (7, 8), (5, 4)]
    events.append(tempo(0, bpms[0]))
    events.append(signature(0, 4, 4))
    for block in range(1, 8):
        num, den = sigs[(block - 1) % len(sigs)]
        events.append(tempo(tpq * 4 * 3 if block == 1 else bar_ticks * 3, bpms[block % len(bpms)]))
        events.append(signature(0, *sigs[block % len(sigs)]))
        num, den = sigs[block % len(sigs)]
        bar_ticks = tpq * 4 * num // den
    return song([track(events), track(note_bars(24, tpq))], tpq)


def pickup_song():
    """A one-beat pickup, bar 1 marked "1.1" a beat in; format 0."""
    tpq = 96
    events = [tempo(0, 96), signature(0, 4, 4), meta(tpq, 0x06, b"1.1")]
    events += note_bars(8, tpq)
    return song([track(events)], tpq, fmt=0)


def marker_texts_song():
    """Markers and a track name in UTF-8, Latin-1 and broken UTF-8."""
    tpq = 480
    events = [tempo(0, 120), meta(0, 0x03, "Tölllbell 响铃".encode()), meta(0, 0x06, b"Intro \xe9"), meta(tpq * 4, 0x06, b"1 1")]
    events += note_bars(4, tpq)
    return song([track(events)], tpq)


def write(folder, name, data):
    path = os.path.join(CORPUS, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    songs = {
        "dense-changes-150-200-bpm.mid": dense_song(),
        "pickup-marked-bar-one.mid": pickup_song(),
        "marker-texts.mid": marker_texts_song(),
        # A marker of one lead byte without its continuation bytes: the reader once
        # stepped over the text's end.
        "marker-lone-lead-byte.mid": song([track([meta(0, 0x06, b"\xea"), vlq(0) + bytes([0x90, 60, 64]), vlq(96) + bytes([0x80, 60, 0])])], 96),
    }
    example = os.path.join(CORPUS, "..", "..", "examples", "example-song.mid")
    with open(example, "rb") as f:
        songs["example-song.mid"] = f.read()
    for name, data in songs.items():
        write("midi-import", name, data)
    # 25,000 bars, the metre changing at every one (the cue list once asked for each bar's
    # signature by walking every change: at 99,000 bars two minutes; the benchmarks time that
    # song), in 2/8 and 3/8 at 300 bpm.
    changes = [tempo(0, 300), signature(0, 2, 8)] + [signature(48 * (2 + (b - 1) % 2), 2 + b % 2, 8) for b in range(1, 25000)]
    write("midi-import", "25000-signature-changes.mid", song([track(changes + [vlq(0) + bytes([0x90, 60, 64]), vlq(48) + bytes([0x80, 60, 0])])], 96))
    rates = {"48000": 48000.0, "44100": 44100.0, "5e9": 5e9, "nan": float("nan"), "1": 1.0}
    for rate_name, rate in rates.items():
        for name in ("example-song.mid", "dense-changes-150-200-bpm.mid"):
            write("midi-import-at-rate", f"{rate_name}-hz-{name}", struct.pack("<d", rate) + songs[name])

    # Nesting hidden in a single-quoted string, which JUCE's parser accepts and a
    # double-quote-only guard did not see.
    hidden = b"['\"'," + b"[" * 60000
    write("preferences", "nesting-behind-single-quote.json", hidden)
    write("state-restore", "nesting-behind-single-quote.json", hidden)
    write("update-preferences", "nesting-behind-single-quote.json", hidden)
    # Numbers past int64 and exponents past int: JUCE's reader wraps them (suppressed in
    # fuzz/ubsan.supp); the values must still end in the ordinary path.
    write("state-restore", "integer-and-exponent-overflow.json", b'{"render": {"customStartBar": 99999999999999999999999}, "x": 1e99999999999}')
    write("update-preferences", "valid.json", b'{"skippedVersion": "v1.6.0"}')
    write("update-preferences", "lone-lead-bytes.json", b'{"skippedVersion": "\xea\xc9\xf9\xfb')
    write("release-reply", "nesting-behind-single-quote.json", hidden)
    # The same nesting behind a minus (JUCE reads '-' and any character after it as a
    # number), and surrogate escapes, which must come back as one code point.
    behind_minus = b'[-",' + b"[" * 65000
    minus_bracket = b"[-]," * (65532 // 4)
    for folder in ("preferences", "state-restore", "update-preferences", "release-reply"):
        write(folder, "nesting-behind-minus-quote.json", behind_minus)
        write(folder, "minus-bracket-repeated.json", minus_bracket)
    write("state-restore", "surrogate-pairs.json", b'{"outputWav": "/tmp/\\ud83c\\udfb5.wav", "x": "\\udc00\\ud800"}')
    write("release-reply", "one-lead-byte.bin", b"\xea")
    write("release-reply", "valid.json", b'{"version": "v1.6.0", "body": "<!-- client -->\\n- **Faster** cues\\n<!-- /client -->", "download_url": "https://example.invalid/x.pkg"}')
    write("report-text", "description-and-log.txt", "It says nothing 说明\x00[2026-12-13 09:00:00] [app] start\n/home/someone/Documents/Tollbell/x.wav".encode())
    write("report-text", "lone-lead-bytes.txt", b"\xea\x00\xc9\xf9\xfb")
    write("command-line", "render-all-options.bin", b"\x00".join([b"render", b"song.mid", b"-o", b"out.wav", b"--mode", b"tactical", b"--lang", b"zh", b"--voice", b"female", b"--rate", b"44100", b"--start-bar", b"3", b"--end-bar", b"9"]))
    write("command-line", "rate-nonsense.bin", b"\x00".join([b"render", b"song.mid", b"--rate", b"5000000000"]))
    # Font files as the Chinese-face search reads them (no real font is committed: scripts/fuzz.sh
    # adds the system's own to the working corpus).
    table = lambda tag, offset, length: tag + struct.pack(">III", 0, offset, length)
    single = b"\x00\x01\x00\x00" + struct.pack(">HHHH", 1, 16, 0, 0) + table(b"name", 28, 18)
    name = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, 0, 0)
    write("font-file", "name-table-only.ttf", single + name)
    write("font-file", "table-outside-the-file.ttf", b"\x00\x01\x00\x00" + struct.pack(">HHHH", 1, 16, 0, 0) + table(b"cmap", 0x7FFFFFF0, 64))
    write("font-file", "collection-of-one-pointing-outside.ttc", b"ttcf\x00\x01\x00\x00" + struct.pack(">II", 1, 0xFFFFFFF0))
    write("font-file", "collection-of-two.ttc", b"ttcf\x00\x01\x00\x00" + struct.pack(">III", 2, 20, 20) + single[:12] + table(b"name", 48, 18)[:16] + name)
    write("command-line", "lone-lead-byte.bin", b"\x00".join([b"cues", b"\xea", b"--json"]))

    # Songs through the whole placement: the first byte picks mode, voice and which cues.
    preroll = song([track([meta(0, 0x51, (500000).to_bytes(3, "big")), meta(0, 0x58, bytes([4, 2, 24, 8])),
                           meta(1920 * 2, 0x06, b"1.1"), meta(1920, 0x06, b"Verse 1a"), vlq(1920 * 4) + bytes([0x90, 60, 64]),
                           vlq(480) + bytes([0x80, 60, 0])])])
    for name, data in list(songs.items()) + [("preroll-two-bars.mid", preroll)]:
        for options in (0, 3, 32, 35):
            write("midi-cues", f"options-{options}-{name}", bytes([options]) + data)
        # The click: of its own, under the words, in sixteenths on dotted quarters.
        for options in (64, 128 + 35, 192 + 3):
            write("midi-cues", f"options-{options}-{name}", bytes([options]) + data)
    write("import-then-close", "close-at-once-example-song.mid", bytes([0]) + songs["example-song.mid"])
    write("import-then-close", "close-after-8ms-dense.mid", bytes([64]) + songs["dense-changes-150-200-bpm.mid"])

    # A state with settings and a short recording, for the state's cues and the LV2 string.
    state = ('{"render": {"barReadingMode": 1, "announceBars": true, "announceTempoPreview": true, "announceTimeSigPreview": true, '
             '"announceSections": true, "countIn": true, "speechVoicePack": 2}, "recording": {"version": 1, "sampleRate": 48000.0, '
             '"totalSamples": 480001, "analysisStartSample": 0, "analysisStartBar": 1, "totalBars": 5, "barEventCount": 6, '
             '"recordedAtMs": 0, "tempoChanges": [{"bar": 1, "beatInBar": 1.0, "bpm": 120.0, "announceBpm": 120.0}, '
             '{"bar": 4, "beatInBar": 3.0, "bpm": 150.0, "announceBpm": 150.0}], "timeSigChanges": [{"bar": 1, "num": 4, "den": 4}, '
             '{"bar": 3, "num": 7, "den": 8}], "barSampleMap": [[1, 0], [2, 96000], [3, 192000], [4, 276000], [5, 372000]], '
             '"markers": [[2, "Chorus 12"]]}}').encode()
    write("state-cues", "recorded-with-changes.json", state)
    # The same with the click on under the words, in sixteenths, and a metre no song has.
    clicked = (state.decode().replace('"speechVoicePack": 2}', '"speechVoicePack": 2, "click": {"enabled": true, "mixedIntoCues": true, '
                                      '"levelDb": 0, "accentDb": 24, "subdivision": 4, "dottedCompound": true}}')
               .replace('{"bar": 3, "num": 7, "den": 8}', '{"bar": 3, "num": 1073741824, "den": 1}')).encode()
    write("state-cues", "click-under-words-huge-metre.json", clicked)
    write("state-cues", "minus-bracket-repeated.json", minus_bracket)
    alphabet = b".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    def juce_base64(data):
        out = bytearray()
        total_bits = len(data) * 8
        for i in range((total_bits + 5) // 6):
            value = 0
            for b in range(6):
                bit = i * 6 + b
                if bit < total_bits and (data[bit // 8] >> (bit % 8)) & 1:
                    value |= 1 << b
            out.append(alphabet[value])
        return str(len(data)).encode() + b"." + bytes(out) + b"\x00"
    write("lv2-state-string", "saved-state.txt", juce_base64(state))
    write("lv2-state-string", "negative-size.txt", b"-1.AAAA\x00")
    write("lv2-state-string", "size-past-the-cap.txt", b"4000000000." + b"A" * 16 + b"\x00")

    # Host transports, block by block: flags, length - 1, [sample], [quarters], [last bar
    # start], [bpm], [numerator, denominator], [bar count] (see fuzz/FuzzTargets.cpp).
    def blocks(host, bpm_at, count=200, length=1024):
        out = bytes([host])
        for i in range(count):
            sample = i * length
            quarters = sample / 48000 * 120 / 60
            bpm = bpm_at(i)
            out += bytes([1 | 2 | 4 | 8 | 16 | 32 | 64]) + struct.pack("<H", length - 1) + struct.pack("<q", sample)
            out += struct.pack("<dd", quarters, quarters - quarters % 4) + struct.pack("<d", bpm) + bytes([4, 4])
            out += struct.pack("<i", int(quarters // 4))
        return out
    for host, name in ((0, "steinberg"), (1, "ardour-vst3"), (2, "ardour-lv2"), (3, "generic")):
        write("host-positions", f"{name}-steady-120.bin", blocks(host, lambda i: 120.0))
    write("host-positions", "ardour-lv2-tempo-1e308-for-one-block.bin", blocks(2, lambda i: 1e308 if i == 40 else 120.0))

    # The Standalone's settings file: a state it saved, and the damaged ones that once
    # aborted it at every start.
    def settings(value):
        return (b'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="' + value
                + b'"/>\n  <VALUE name="audioSetup" val="kept"/>\n</PROPERTIES>\n')
    write("standalone-settings", "saved-state.settings", settings(juce_base64(state)[:-1]))
    write("standalone-settings", "negative-count.settings", settings(b"-1.6Ihbk4FYkImH5rWe8A"))
    write("standalone-settings", "count-past-the-cap.settings", settings(b"4000000000." + b"A" * 16))
    write("standalone-settings", "not-xml.settings", b"<PROPERTIES><VALUE name=")

    # A dropped path: the first byte picks what it names (the song, a link to it, /dev/zero,
    # /dev/urandom, a FIFO, a folder, a stream claiming 0 bytes, one claiming -1).
    for kind, name in enumerate(("file", "link", "dev-zero", "dev-urandom", "fifo", "folder", "stream-claims-0", "stream-claims-unknown")):
        write("import-path", f"{name}.bin", bytes([kind]) + songs["example-song.mid"])

    # Large timelines from a few bytes: bars (3 bytes, little-endian, plus one), then how often
    # a signature, a tempo, a measured bar and a marker come (0: every bar for the first two,
    # none for the last two), flags (bit 0: the signatures stored in reverse; the rest pick
    # the render settings), then the values the changes cycle through.
    def walks(bars, sig_every, tempo_every, map_every, marker_every, flags, values=b"\x03\x02\x07\x05\x0b"):
        return struct.pack("<I", bars - 1)[:3] + bytes([sig_every, tempo_every, map_every, marker_every, flags]) + values
    write("timeline-walks", "25000-bars-a-signature-at-each-sparse-map.bin", walks(25000, 0, 255, 250, 0, 0))
    write("timeline-walks", "25000-bars-every-change-reversed-markers.bin", walks(25000, 0, 0, 0, 8, 1 | 64))
    write("timeline-walks", "3000-bars-click-under-words.bin", walks(3000, 2, 3, 1, 16, 128 | 32))
    write("timeline-walks", "2-bars.bin", walks(2, 0, 0, 1, 1, 255))

    # Restored states with a change at every bar and a sparse measured map (the state path the
    # host's restore call takes; 25,000 bars: under the sanitizers a quadratic walk would take
    # minutes there, a linear one a few seconds; bench/ManyChangesBench.cpp times 100,000).
    def many_changes_state(bars):
        rec = {"version": 1, "sampleRate": 48000.0, "totalSamples": bars * 14400, "analysisStartSample": 0,
               "analysisStartBar": 1, "totalBars": bars, "barEventCount": bars // 1000, "recordedAtMs": 0,
               "tempoChanges": [{"bar": 1, "beatInBar": 1.0, "bpm": 200.0, "announceBpm": 200.0}],
               "timeSigChanges": [{"bar": b, "num": 2 + b % 3, "den": 4} for b in range(1, bars + 1)],
               "barSampleMap": [[b, (b - 1) * 14400] for b in range(1, bars + 1, 1000)]}
        return json.dumps({"render": {"barReadingMode": 0, "announceBars": True}, "recording": rec},
                          separators=(",", ":")).encode()
    write("state-cues", "25000-bars-a-signature-at-each.json", many_changes_state(25000))

    # Arguments as long as the slow cases: 120,000 slashes, a path of 5,000 characters.
    write("command-line", "120000-slashes.bin", b"render\x00" + b"/" * 120000)
    write("command-line", "long-output.bin", b"render\x00song.mid\x00-o\x00" + b"x" * 5000 + b".wav")


if __name__ == "__main__":
    main()
