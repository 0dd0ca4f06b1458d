#pragma once

#include "timeline/ProjectTimeline.h"

#include <juce_core/juce_core.h>

namespace tollbell
{

// A finished analysis: the timeline plus when it was made and how many bar
// observations it came from. Copied by value like the timeline.
struct AnalysisSnapshot
{
    ProjectTimeline timeline;
    int64_t recordedAtMs = 0; // ms since 1970 (UTC); 0 = unknown
    int32_t barEventCount = 0;

    // The JSON object stored under "recording" in the plug-in state.
    juce::var toVar() const;

    // Reads that object back: absent scalars read as 0, tempo changes with a beat of 0
    // or less get beat 1.0, and list elements of the wrong shape are skipped.
    static AnalysisSnapshot fromVar (const juce::var& object);

    // The summary shown in the editor and logged (Chinese whatever the UI language).
    juce::String buildSummaryText() const;

    // The per-bar listing (at most 128 bars), the measured bars and the change points.
    juce::String buildDebugLogText() const;

    bool operator== (const AnalysisSnapshot&) const = default;
};

// "num/den".
juce::String formatTimeSig (TimeSignature signature);

// A tempo as the nearest integer when within 0.01 of it, else with one decimal
// (ties rounded away from zero).
juce::String formatTempoText (double bpm);

} // namespace tollbell
