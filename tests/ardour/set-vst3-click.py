#!/usr/bin/python3
"""Turns on the click of its own in every Tollbell VST3 state of an Ardour session file.

Ardour keeps a VST3's state as a base64 "chunk": a VST3 preset container ("VST3", version,
class ID, the offset of its chunk list; the component's data; "List" with one entry per
chunk: id, offset, size). The component's data is Tollbell's state JSON followed by JUCE's
own private block; the JSON's click options get "enabled": true and the offsets are written
again.
Argument: the session file (changed in place).
"""

import base64
import json
import re
import struct
import sys

path = sys.argv[1]
text = open(path, encoding="utf-8").read()


def with_click(match):
    data = base64.b64decode(match.group(1))
    assert data[:4] == b"VST3", "not a VST3 state"
    list_at = struct.unpack("<q", data[40:48])[0]
    count = struct.unpack("<i", data[list_at + 4:list_at + 8])[0]
    entries = [data[list_at + 8 + 20 * i:list_at + 28 + 20 * i] for i in range(count)]
    chunks = {e[:4]: struct.unpack("<qq", e[4:]) for e in entries}
    offset, size = chunks[b"Comp"]
    component = data[offset:offset + size]
    end = component.index(b"\0")  # the JSON, then JUCE's block
    state = json.loads(component[:end])
    state["render"]["click"]["enabled"] = True
    component = json.dumps(state).encode() + component[end:]
    body = data[:48] + component
    chunk_list = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", 48, len(component))
    body = body[:40] + struct.pack("<q", len(body)) + body[48:] + chunk_list
    return "<chunk>" + base64.b64encode(body).decode() + "</chunk>"


text, n = re.subn(r"<chunk>([^<]*)</chunk>", with_click, text)
assert n >= 1, "no VST3 state in the session"
open(path, "w", encoding="utf-8").write(text)
print(f"the click turned on in {n} VST3 states")
