#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace tollbell
{

// The host family the plug-in runs in; decides the record engine and the bar rules.
enum class HostKind : int32_t
{
    Logic = 0,
    Cubase = 1, // every Steinberg host
    ProTools = 2,
    Generic = 3
};

// Names used only in diagnostic texts; a value outside the table prints "generic".
const char* hostShortName (HostKind kind) noexcept;
const char* hostRecordEngineId (HostKind kind) noexcept;

// A Linux host, known by its program's name, and what was measured of its transport. A
// host whose transport carries what a recording pass needs (the position in quarter
// notes with the last bar start, the tempo and the signature, every block) arms the pass
// as a Steinberg host does; the others keep the MIDI-file flow.
struct LinuxHost
{
    const char* name;     // "ardour", used in diagnostics
    const char* engineId; // the record engine named in diagnostics
    bool recordsPasses;   // measured: a pass in it records the project's bars exactly
    // Measured: what it reports as the last bar start is not one (the bar starts are
    // followed from the signature instead: BarStartFromSignature).
    bool followBarStarts = false;
    // Measured: it reports no position in quarter notes (and counts bars from 0): the
    // position is integrated from the samples and the tempo (QuarterNotesFromSamples).
    bool quarterNotesFromSamples = false;
};

// The Linux host whose program is `programPath` (by its file name, or the folder it lives
// in, with any version suffix), under
// the plug-in format `wrapper` ("VST3", "LV2"), or nothing for any other host.
std::optional<LinuxHost> linuxHostFor (const juce::String& programPath, const juce::String& wrapper);

} // namespace tollbell
