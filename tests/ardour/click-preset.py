#!/usr/bin/python3
"""Writes an LV2 preset bundle for Tollbell: the click on, a WAV of its own (and the same
with the click on its own output).

Argument: the bundle folder to write (inside an LV2 path, ~/.lv2 for the test's host).
The preset holds the plug-in's state string, the state's JSON in JUCE's base64 form
("SIZE." then 6 bits a character, low bits first), under the key the plug-in restores from.
"""

import json
import os
import sys

PLUGIN = "https://tollbell.invalid/plugins/tollbell"
# A new instance's render settings (what it saves), the click turned on.
STATE = {"render": {"barReadingMode": 0, "announceBars": True, "useCustomStartBar": False, "customStartBar": 1,
                    "useCustomEndBar": False, "customEndBar": 1, "announceTempoPreview": True, "announceTimeSigPreview": True,
                    "announceSections": True, "countIn": False, "speechVoicePack": 2, "announcementLanguageOverride": False,
                    "click": {"enabled": True, "mixedIntoCues": False, "levelDb": -6.0, "accentDb": 6.0,
                              "subdivision": 1, "dottedCompound": False}}}


def juce_base64(data):
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = len(data) * 8
    out = []
    for pos in range(0, bits, 6):
        value = 0
        for b in range(6):
            at = pos + b
            if at < bits and data[at // 8] >> (at % 8) & 1:
                value |= 1 << b
        out.append(table[value])
    return f"{len(data)}." + "".join(out)


bundle = sys.argv[1]
os.makedirs(bundle, exist_ok=True)
prefixes = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n")
# Two presets: the click of its own on the plug-in's first outputs, and the same with the
# click on its own output ("Click"), as the Settings page's switch sets it in an LV2 host.
presets = [("click.ttl", "Tollbell click", STATE), ("click-own.ttl", "Tollbell click own output", dict(STATE, clickOwnOutput=True))]
with open(os.path.join(bundle, "manifest.ttl"), "w") as f:
    f.write(prefixes)
    for name, _, _ in presets:
        f.write(f"\n<{name}> a pset:Preset ;\n  lv2:appliesTo <{PLUGIN}> ;\n  rdfs:seeAlso <{name}> .\n")
for name, label, state in presets:
    with open(os.path.join(bundle, name), "w") as f:
        f.write(prefixes + f'\n<> a pset:Preset ;\n  lv2:appliesTo <{PLUGIN}> ;\n  rdfs:label "{label}" ;\n'
                f'  state:state [\n    <{PLUGIN}:StateString> "{juce_base64(json.dumps(state).encode())}"\n  ] .\n')
