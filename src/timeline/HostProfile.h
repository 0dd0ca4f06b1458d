#pragma once

#include "timeline/BarTracker.h"
#include "timeline/HostKind.h"
#include "timeline/ProjectTimeline.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// Host-specific rules that turn a host position into a project bar or a preview index.
// Pure and allocation-free: everything here runs on the audio thread.
namespace tollbell
{

namespace HostProfile
{
// The host's position with every value a project could not hold left out: a tempo outside
// ProjectTimeline's range, a signature outside it, a bar count beyond the largest project,
// a position in quarter notes or seconds that is not a finite number. What a recording pass
// takes from a host obeys the limits a file or a saved state does.
PositionInfo withinLimits (const PositionInfo& position) noexcept;

// The start-offset rule: a host sample before the analysed start of a timeline whose
// map is not anchored before bar 1 is moved by analysisStartSample.
int64_t applyStartOffset (const ProjectTimeline& timeline, int64_t hostSample) noexcept;

// The bar of the last map entry at or before the sample; none before the first entry.
std::optional<int32_t> barAtSample (const ProjectTimeline& timeline, int64_t sample) noexcept;

// The project bar shown by the transport display, by the host's rule. `timeline` is null
// when there is no valid analysis.
std::optional<int32_t> resolveDisplayBar (const HostTraits& host, const PositionInfo& position, const ProjectTimeline* timeline, int64_t hostSample,
                                          bool hostSampleValid, BarTracker& tracker) noexcept;
inline std::optional<int32_t> resolveDisplayBar (HostKind kind, const PositionInfo& position, const ProjectTimeline* timeline, int64_t hostSample,
                                                 bool hostSampleValid, BarTracker& tracker) noexcept
{
    return resolveDisplayBar (HostTraits::of (kind), position, timeline, hostSample, hostSampleValid, tracker);
}

namespace Preview
{
// Where in the preview buffer the host's sample lies.
int64_t mapSampleToPreviewIndex (const HostTraits& host, int64_t hostSample, const ProjectTimeline* timeline) noexcept;
inline int64_t mapSampleToPreviewIndex (HostKind kind, int64_t hostSample, const ProjectTimeline* timeline) noexcept
{
    return mapSampleToPreviewIndex (HostTraits::of (kind), hostSample, timeline);
}
} // namespace Preview
// Quarter notes since the bar's start from the beat within the bar a host gave (LV2's
// time:barBeat, beats of the signature's unit) under the signature it gave. A host whose
// fraction counts quarter notes (`barBeatFractionInQuarters`) says it unambiguously only where
// a beat holds at most a quarter note, and in any signature within the bar's first quarter;
// nothing elsewhere, and nothing for a value or signature no bar has.
std::optional<double> quartersIntoBar (const HostTraits& host, double barBeat,
                                       const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature) noexcept;

} // namespace HostProfile

namespace HostCubase
{
std::optional<int32_t> resolveProjectBar (const PositionInfo& position, const ProjectTimeline* timeline, int64_t hostSample, bool hostSampleValid,
                                          BarTracker& tracker) noexcept;
} // namespace HostCubase

// Whether the host is inside the analysed project, so the preview may sound. `timeline`
// is the analysis when it is valid, else null.
bool isMusicalPlaybackStarted (const HostTraits& host, double currentSampleRate, const ProjectTimeline* timeline, const PositionInfo& position,
                               int64_t hostSample) noexcept;
inline bool isMusicalPlaybackStarted (HostKind kind, double currentSampleRate, const ProjectTimeline* timeline, const PositionInfo& position,
                                      int64_t hostSample) noexcept
{
    return isMusicalPlaybackStarted (HostTraits::of (kind), currentSampleRate, timeline, position, hostSample);
}

} // namespace tollbell
