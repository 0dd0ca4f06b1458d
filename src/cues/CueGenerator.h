#pragma once

#include "cues/CueOptions.h"
#include "timeline/ProjectTimeline.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tollbell
{

enum class CueKind : int32_t
{
    BarNumber = 0,
    TimeSigPreview = 1,
    TempoPreview = 2,
    Section = 3, // the section a marker names, spoken in the bar before it
    CountIn = 4, // one beat of the count-in, on that beat's sample
    Call = 5     // an arrangement call a marker gives ("all in"), after the section's name
};

// Why a marker's cue is not spoken (it is listed all the same).
enum class NotSpoken : int32_t
{
    no = 0,
    namesNoSection,  // the marker's text names no section and gives no call
    noBarBefore,     // it marks the first counted bar, and there is no count-in bar to speak it in
    outsideCuedBars, // the bar before it lies outside the bars that get cues
    countInFillsBar  // the bar before it is the count-in bar, counted from its first beat: no room before the first count
};

// One spoken cue: the atoms to speak and the bar at whose first beat they start (a count
// word: on its beat; a call inside a bar: ending before its marker).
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
    // Set by the render when the warning was begun in the bar before its own (there was no
    // room in its own bar), said whole, ending before the line of the bar it warns of.
    bool beganEarly = false;
    NotSpoken notSpoken = NotSpoken::no;
    // A call inside a bar: the sample its words must have ended by (its marker's, which is
    // also its samplePosition). 0: a cue of the bar line.
    int64_t endsBefore = 0;

    bool operator== (const GeneratedCue&) const = default;
};

// The cues for a timeline and the session's settings, sorted by sample position, bar and
// priority. Pure; an invalid timeline gives an empty list.
std::vector<GeneratedCue> generateCues (const ProjectTimeline& timeline, const RenderSettings& settings);

// The same without markers and count-in (sections off).
std::vector<GeneratedCue> generateCues (const ProjectTimeline& timeline, BarReadingMode mode, const BarCueOptions& barOptions,
                                        const PreviewCueOptions& previewOptions, AnnouncementLanguage language);

// The bar whose beats a count-in counts: the bar before the first counted bar (the bar
// before the custom start bar, or a pickup bar before bar 1), when the timeline has it.
std::optional<int32_t> countInBarOf (const ProjectTimeline& timeline, const BarCueOptions& barOptions);

// The sample of each beat of the count-in bar that the bar holds, with the number it is
// counted as: a whole bar counts 1..numerator on barBeatToSample's beats; a pickup bar
// shorter than its signature counts only its last beats ("three, four" for two beats of
// 4/4), a beat at the bar's tempo apart, back from the next bar's start.
struct CountedBeat
{
    int32_t number = 1;
    int64_t sample = 0;
};
std::vector<CountedBeat> countInBeats (const ProjectTimeline& timeline, int32_t bar);

juce::String englishNumberWord (int32_t n);
juce::String chineseNumber (int32_t n);
juce::StringArray tempoPreviewAtomKeys (double fromBpm, double toBpm, AnnouncementLanguage language);
juce::String timeSigAtomKey (int32_t n, AnnouncementLanguage language);

} // namespace tollbell
