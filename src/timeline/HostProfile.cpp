/*
 * Turns a host's reported position into a project bar, a preview buffer index and a decision on
 * whether the preview may sound, using the per-host rules in HostTraits. Three internal paths feed
 * the bar rules: timelineBar reads the analysed bar-sample map after the start offset is applied,
 * while trackerBar and hostOrTrackerBar prefer the host's bar count and fall back to the
 * BarTracker. resolveDisplayBar orders those paths by the host's DisplayBarRule, and
 * isMusicalPlaybackStarted gates the preview by PlaybackGate. The only state written is the
 * tracker passed in by reference, which the tracker path updates.
 */
#include "timeline/HostProfile.h"

#include <algorithm>
#include <cmath>

namespace tollbell
{

namespace
{
// Folds an absent or invalid timeline into null, so each caller needs only one check.
const ProjectTimeline* validOrNull (const ProjectTimeline* timeline) noexcept
{
    return timeline != nullptr && timeline->isValid() ? timeline : nullptr;
}

// The timeline path: a valid timeline, a valid sample and a playing host.
std::optional<int32_t> timelineBar (const PositionInfo& position, const ProjectTimeline* timeline, int64_t hostSample, bool hostSampleValid) noexcept
{
    const auto* t = validOrNull (timeline);
    // A stopped host gets no timeline bar, even with a valid sample.
    if (t == nullptr || ! hostSampleValid || ! position.getIsPlaying())
        return std::nullopt;
    // The offset is applied before the lookup: with analysisStartSample 48000, host sample 0 is
    // looked up at 48000.
    return HostProfile::barAtSample (*t, HostProfile::applyStartOffset (*t, hostSample));
}

// The tracker path: backward-jump check, then the host's bar count, else the tracker.
std::optional<int32_t> trackerBar (const PositionInfo& position, BarTracker& tracker) noexcept
{
    // The jump check runs on every tracker-path call, even when the host's count then wins, so a
    // backward jump resets the tracker before its next update.
    if (const auto ppq = position.getPpqPosition())
        tracker.checkBackwardJump (*ppq);
    // The count is returned as the host gives it, without hostBarFromCount's shift.
    if (const auto count = position.getBarCount())
        return static_cast<int32_t> (*count);
    if (const auto result = tracker.update (position))
        return result->bar;
    return std::nullopt;
}

// The host path and the tracker path.
std::optional<int32_t> hostOrTrackerBar (const PositionInfo& position, BarTracker& tracker) noexcept
{
    // While playing the count wins outright. A stopped host still reaches trackerBar, which takes
    // the count too, but only after the jump check.
    if (const auto count = position.getBarCount(); count && position.getIsPlaying())
        return static_cast<int32_t> (*count);
    return trackerBar (position, tracker);
}
} // namespace

PositionInfo HostProfile::withinLimits (const PositionInfo& position) noexcept
{
    // A copy in which only out-of-range fields are cleared; every other field passes through
    // unchanged.
    auto kept = position;
    // Written as "not in range", so a NaN tempo, which fails both comparisons, is dropped as well.
    if (const auto bpm = position.getBpm(); bpm && ! (*bpm >= ProjectTimeline::minBpm && *bpm <= ProjectTimeline::maxBpm))
        kept.setBpm ({});
    if (const auto sig = position.getTimeSignature(); sig
                                                      && ! (sig->numerator >= 1 && sig->numerator <= ProjectTimeline::maxSignatureValue
                                                            && sig->denominator >= 1 && sig->denominator <= ProjectTimeline::maxSignatureValue))
        kept.setTimeSignature ({});
    // The bounds are symmetric, so negative counts (a count-in) within the limit are kept.
    if (const auto bar = position.getBarCount(); bar && ! (*bar >= -ProjectTimeline::maxBars && *bar <= ProjectTimeline::maxBars))
        kept.setBarCount ({});
    constexpr double farthest = 1.0e12; // quarter notes or seconds: far beyond any project
    auto finite = [] (double value) { return std::isfinite (value) && std::abs (value) <= farthest; };
    if (const auto ppq = position.getPpqPosition(); ppq && ! finite (*ppq))
        kept.setPpqPosition ({});
    if (const auto barStart = position.getPpqPositionOfLastBarStart(); barStart && ! finite (*barStart))
        kept.setPpqPositionOfLastBarStart ({});
    if (const auto seconds = position.getTimeInSeconds(); seconds && ! finite (*seconds))
        kept.setTimeInSeconds ({});
    return kept;
}

int64_t HostProfile::applyStartOffset (const ProjectTimeline& timeline, int64_t hostSample) noexcept
{
    const auto offset = timeline.analysisStartSample;
    // An offset below 1 leaves nothing to shift.
    if (offset < 1)
        return hostSample;

    // Scans bars in map order up to bar 1. An earlier entry below 1 means the map already covers
    // the pre-roll, so host samples already line up with it.
    for (const auto& entry : timeline.barSampleMap)
    {
        if (entry.bar == 1)
            break;
        if (entry.bar < 1)
            return hostSample; // anchored before bar 1
    }
    // Only samples before the offset move. With offset 1000, host sample 200 becomes 1200, while
    // 1500 stays 1500.
    return hostSample < offset ? hostSample + offset : hostSample;
}

std::optional<int32_t> HostProfile::barAtSample (const ProjectTimeline& timeline, int64_t sample) noexcept
{
    const auto& map = timeline.barSampleMap;
    if (map.empty() || sample < map.front().sample)
        return std::nullopt;
    // upper_bound finds the first entry starting after the sample, and the one before it holds the
    // sample. With bar 1 at 0 and bar 2 at 96000, sample 96000 gives bar 2 and 95999 gives bar 1.
    // The map must be sorted by sample.
    const auto it = std::upper_bound (map.begin(), map.end(), sample, [] (int64_t s, const BarSample& e) { return s < e.sample; });
    return std::prev (it)->bar;
}

std::optional<int32_t> HostCubase::resolveProjectBar (const PositionInfo& position, const ProjectTimeline* timeline, int64_t hostSample,
                                                      bool hostSampleValid, BarTracker& tracker) noexcept
{
    // TimelineFirst order: the timeline, then the host count while playing, then the tracker.
    if (const auto bar = timelineBar (position, timeline, hostSample, hostSampleValid))
        return bar;
    return hostOrTrackerBar (position, tracker);
}

std::optional<int32_t> HostProfile::resolveDisplayBar (const HostTraits& host, const PositionInfo& position, const ProjectTimeline* timeline,
                                                       int64_t hostSample, bool hostSampleValid, BarTracker& tracker) noexcept
{
    switch (host.displayBar)
    {
    case DisplayBarRule::TimelineThenHostCountIn:
    {
        auto bar = timelineBar (position, timeline, hostSample, hostSampleValid);
        // The host count is used only when the timeline gives nothing.
        if (! bar)
            bar = hostOrTrackerBar (position, tracker);
        // A count-in before bar 1 shows as the host's own count (0 or below).
        if (const auto count = position.getBarCount(); bar && *bar >= 1 && count && *count < 1)
            bar = static_cast<int32_t> (*count);
        return bar;
    }

    case DisplayBarRule::HostCountFirst:
    {
        // Stopped with a count, this rule still shows the count, through trackerBar after its jump
        // check.
        const auto count = position.getBarCount();
        if (position.getIsPlaying() && count)
            return static_cast<int32_t> (*count);
        if (position.getIsPlaying())
            if (const auto bar = timelineBar (position, timeline, hostSample, hostSampleValid))
                return bar;
        return trackerBar (position, tracker);
    }

    case DisplayBarRule::TimelineFirst:
    // Any other rule value takes the TimelineFirst order.
    default: return HostCubase::resolveProjectBar (position, timeline, hostSample, hostSampleValid, tracker);
    }
}

int64_t HostProfile::Preview::mapSampleToPreviewIndex (const HostTraits& host, int64_t hostSample, const ProjectTimeline* timeline) noexcept
{
    const auto* t = validOrNull (timeline);
    // Without a valid timeline, or for a host whose preview ignores the offset, the preview index
    // is the host sample itself.
    if (t == nullptr || ! host.previewFollowsStartOffset)
        return hostSample;
    return applyStartOffset (*t, hostSample);
}

bool isMusicalPlaybackStarted (const HostTraits& host, double currentSampleRate, const ProjectTimeline* timeline, const PositionInfo& position,
                               int64_t hostSample) noexcept
{
    const auto* t = validOrNull (timeline);
    // The same offset rule as the preview index, so the gate and the preview agree on the
    // position.
    const int64_t h = (t != nullptr && host.previewFollowsStartOffset) ? HostProfile::applyStartOffset (*t, hostSample) : hostSample;

    // Sounds anywhere before the project's end, including before bar 1; with no timeline it always
    // sounds.
    if (host.playbackGate == PlaybackGate::UntilProjectEnd)
        return t == nullptr || h < t->totalSamples;
    if (host.playbackGate == PlaybackGate::Never)
        return false;

    // A host that counts bars from 0 (its first bar is 0; the same host whose position
    // QuarterNotesFromSamples repairs, and counts from 1 there) is read as counting from 1.
    auto count = position.getBarCount();
    // After this shift, a host counting from 0 that reports 0 reads as bar 1, and -1 reads as 0.
    if (count && host.quarterNotesFromSamples)
        count = *count + 1;
    const auto ppq = position.getPpqPosition();
    const auto barStart = position.getPpqPositionOfLastBarStart();
    const auto sig = position.getTimeSignature();

    // A count-in before bar 1, or a negative position when no count is given, stays silent.
    if (count && *count < 1)
        return false;
    if (! count && ppq && *ppq < 0.0)
        return false;

    if (t == nullptr)
        return true;
    if (h >= t->totalSamples)
        return false;
    // With no sample rate the one-second window below cannot be measured, so playback is allowed.
    if (currentSampleRate <= 0.0)
        return true;

    if (count)
    {
        // Counts below 1 have already returned, so here hostBarFromCount returns the count itself,
        // and any bar past 1 sounds.
        if (hostBarFromCount (*count) != 1)
            return true;
    }
    else if (barStart)
    {
        // A bar start at 0.05 quarter notes or later means the host is beyond bar 1's first
        // instant.
        if (*barStart >= 0.05)
            return true;
    }
    else if (! ppq || *ppq >= 4.0)
    {
        return true;
    }

    // At the very start of bar 1: sound only once the host has clearly moved past it...
    if (! ppq)
        return true;
    if (! barStart)
    {
        // The margin is 0.12 of a quarter scaled to the signature's unit: 0.12 in 4/4, 0.06 in
        // 6/8.
        const double threshold = (sig && sig->denominator > 0) ? 0.12 * (4.0 / sig->denominator) : 0.12;
        if (*ppq >= threshold)
            return true;
    }
    else if (sig && sig->numerator > 0 && sig->denominator > 0)
    {
        // Measured from the reported bar start rather than from zero, with the same unit-scaled
        // margin.
        if (*ppq - *barStart >= 0.12 * (4.0 / sig->denominator))
            return true;
    }
    else if (*ppq - *barStart >= 0.05)
    {
        return true;
    }

    // ...or while it is within a second of bar 1's start.
    return h <= t->barBeatToSample (1, 1.0) + static_cast<int64_t> (currentSampleRate);
}

// Without barBeatFractionInQuarters a beat is whole signature units: 4/4 at 2.5 gives 2.5 quarter
// notes, and 6/8 at 4.5 gives 2.25. With it, 6/8 at 4.25 gives 4 × 0.5 + 0.25 = 2.25. A fraction
// of 0.5 or more is a whole eighth, which has no reading, so nothing is returned.
std::optional<double> HostProfile::quartersIntoBar (const HostTraits& host, double barBeat,
                                                    const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature) noexcept
{
    // A beat at or past the numerator lies outside any bar of that signature.
    if (! signature || signature->numerator < 1 || signature->denominator < 1 || ! std::isfinite (barBeat) || barBeat < 0.0
        || barBeat >= signature->numerator)
        return std::nullopt;
    const double quartersPerBeat = 4.0 / signature->denominator;
    if (! host.barBeatFractionInQuarters)
        return barBeat * quartersPerBeat;
    const double whole = std::floor (barBeat);
    const double fraction = barBeat - whole;
    if (quartersPerBeat <= 1.0)
        return fraction < quartersPerBeat ? std::optional<double> (whole * quartersPerBeat + fraction) : std::nullopt;
    // A beat longer than a quarter note: 1.5 is the first beat's third quarter or the
    // second beat's first half; only the first quarter of the bar reads one way.
    return barBeat < 1.0 ? std::optional<double> (barBeat) : std::nullopt;
}

} // namespace tollbell
