#pragma once

#include "timeline/ProjectTimeline.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tollbell
{

// The outcome of one MIDI import: a timeline, or a message in the UI language.
struct MidiImportResult
{
    std::optional<ProjectTimeline> timeline;
    juce::String errorMessage;
};

// Builds a project timeline from a Standard MIDI File exported from the host project:
// bar 1 where the file's musical start is, bar starts placed in samples by the file's
// tempo map, and the tempo and signature change lists. Stateless; never throws.
struct MidiTimelineImporter
{
    // Files beyond this are refused before parsing (bounded time and memory).
    static constexpr int64_t maxFileBytes = 16 * 1024 * 1024;

    // Reads the file only when it is a regular file, never more than maxFileBytes of it.
    static MidiImportResult buildFromFile (const juce::File& file, double sampleRate);

    // The same from a stream, read to at most maxFileBytes whatever length it claims.
    static MidiImportResult buildFromStream (juce::InputStream& stream, double sampleRate);

    // Reads a Standard MIDI File already in memory (the checks after opening the file).
    static MidiImportResult buildFromData (const void* data, size_t size, double sampleRate);

    // A marker whose text reads as bar 1, beat 1 ("1.1", "1 1", "01.1.0", ...).
    static bool isBarOneMarker (const juce::String& text);
};

} // namespace tollbell
