#pragma once

#include "cues/CueOptions.h"
#include "timeline/ProjectTimeline.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tollbell
{

enum class CueKind : int32_t
{
    BarNumber = 0,
    TimeSigPreview = 1,
    TempoPreview = 2
};

// One spoken cue: the atoms to speak and the bar at whose first beat they start.
struct GeneratedCue
{
    int32_t bar = 1;
    int32_t beat = 1;
    int64_t samplePosition = 0;
    juce::String spokenText;
    juce::String label;
    CueKind kind = CueKind::BarNumber;
    int32_t priority = 0;
    juce::StringArray atomKeys;
    bool audible = true;
    // Set by the render when the cue gave up its place to the bar's other words (it would
    // have been spoken over them or cut by the bar line).
    bool yielded = false;

    bool operator== (const GeneratedCue&) const = default;
};

// The cues for a timeline and the session's settings, sorted by sample position, bar and
// priority. Pure; an invalid timeline gives an empty list.
std::vector<GeneratedCue> generateCues (const ProjectTimeline& timeline, BarReadingMode mode, const BarCueOptions& barOptions,
                                        const PreviewCueOptions& previewOptions, AnnouncementLanguage language);

juce::String englishNumberWord (int32_t n);
juce::String chineseNumber (int32_t n);
juce::StringArray tempoPreviewAtomKeys (double fromBpm, double toBpm, AnnouncementLanguage language);
juce::String timeSigAtomKey (int32_t n, AnnouncementLanguage language);

} // namespace tollbell
