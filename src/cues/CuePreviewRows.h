#pragma once

#include "cues/ClickTrack.h"
#include "cues/CueGenerator.h"

#include <vector>

namespace tollbell
{

// One row of the cue list the editor shows: a bar, its tempo and signature, its cues.
struct CuePreviewRow
{
    int32_t bar = 1;
    juce::String tempoMeter; // "120 · 4/4"; empty for bars below 1
    juce::String cueText;    // spoken texts of the bar's cues joined with " · "

    bool operator== (const CuePreviewRow&) const = default;
};

// The first 128 bars of the analysed range plus every bar with a cue, in bar order. With the
// click on, a count-in's entry names the beats the click sounds on in its bar.
std::vector<CuePreviewRow> buildCuePreviewRows (const std::vector<GeneratedCue>& cues, const ProjectTimeline& timeline,
                                                const ClickTrack::Options& click = {});

} // namespace tollbell
