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

// How the transport display finds the project bar (HostProfile::resolveDisplayBar).
enum class DisplayBarRule : uint8_t
{
    TimelineFirst,           // the timeline, then the host's bar count, then the tracker
    TimelineThenHostCountIn, // the same, but a count-in before bar 1 shows as the host's own count
    HostCountFirst           // the host's bar count while playing, else the timeline, else the tracker
};

// When the preview may sound (isMusicalPlaybackStarted).
enum class PlaybackGate : uint8_t
{
    UntilProjectEnd, // from wherever the host plays, up to the project's end
    FromBarOne,      // once the host is inside the project, clearly past bar 1's first instant
    Never            // a host the plug-in knows nothing of
};

// Everything that differs between hosts, chosen once when the processor is made and
// never changed: a new host is one row of a table (hostTraitsFor, linuxHostFor).
struct HostTraits
{
    HostKind kind = HostKind::Generic; // the family
    const char* shortName = "generic"; // diagnostics
    const char* recordEngineId = "generic";
    DisplayBarRule displayBar = DisplayBarRule::TimelineFirst;
    PlaybackGate playbackGate = PlaybackGate::Never;
    // The preview index follows the timeline's start offset (HostProfile::applyStartOffset).
    bool previewFollowsStartOffset = false;
    // A dense pass is kept as recorded when nearly all of its bars came in (the recorder's
    // repair, "keep as is").
    bool keepsDensePasses = false;

    // The recording pass: whether one arms in this host, and the record engine its log names.
    bool recordsPasses = false;
    const char* passEngineId = "generic";

    // Position repairs, measured in the host. Its last bar start is not one: the bar starts
    // are followed from the signature (BarStartFromSignature).
    bool followBarStarts = false;
    // It reports no position in quarter notes (and counts bars from 0): the position is
    // integrated from the samples and the tempo (QuarterNotesFromSamples).
    bool quarterNotesFromSamples = false;
    // Its beat within the bar (LV2's time:barBeat) counts the signature's beats in its whole
    // part and quarter notes in its fraction (HostProfile::quartersIntoBar).
    bool barBeatFractionInQuarters = false;
    // Its window around the editor never gets smaller than the editor was when the host
    // attached it (the size it reads then is its window's smallest), though it follows the
    // editor growing: the editor is attached at its smallest and then takes its opening size.
    bool windowNeverBelowAttachedSize = false;

    // A Linux host known by its program ("ardour"); null for every other host.
    const char* linuxName = nullptr;

    // The family's row; a value outside the table gets the unknown host's row ("generic",
    // no preview).
    static HostTraits of (HostKind kind) noexcept;
};

// Names used only in diagnostic texts; a value outside the table prints "generic".
const char* hostShortName (HostKind kind) noexcept;
const char* hostRecordEngineId (HostKind kind) noexcept;

// The Linux host whose program is `programPath` (by its file name, or the folder it lives
// in, with any version suffix), under the plug-in format `wrapper` ("VST3", "LV2"): the
// generic family's row with what was measured of that host, or nothing for any other host.
std::optional<HostTraits> linuxHostFor (const juce::String& programPath, const juce::String& wrapper);

} // namespace tollbell
