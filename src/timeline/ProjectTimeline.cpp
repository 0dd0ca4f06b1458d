/*
 * Turns a ProjectTimeline into sample positions and answers tempo and signature lookups by bar.
 * barBeatToSample uses a bar's measured start from barSampleMap when there is one, and otherwise
 * the tempo map; barStartSamples does the same for a whole range in one pass. The tempo map is
 * read through walkTempoMapSegments, which uses SegmentWalk to find each next change bar, adds up
 * the elapsed seconds, and stops as soon as a visitor returns false. TempoAtBarStart and
 * SignatureAtBar build tables once for loops over many bars, and isWithinLimits checks every field
 * against the header's ranges.
 */
#include "timeline/ProjectTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tollbell
{

namespace
{
constexpr double fallbackBpm = 120.0; // a timeline without tempo changes (never produced)

// Walks the tempo-map segments in order without building a list. Segment boundaries are
// bar 1, every change bar above 1 (sorted, unique), then totalBars + 1. With lists that
// are ordered by bar (as every producer writes them) the walk is linear; otherwise each
// step scans both lists.
class SegmentWalk
{
public:
    // The order test runs once here, and the cursors below rely on the lists staying unchanged for
    // the walk's lifetime.
    explicit SegmentWalk (const ProjectTimeline& t) noexcept
        : timeline (t),
          ordered (isOrderedByBar (t.tempoChanges) && isOrderedByBar (t.timeSigChanges))
    {
    }

    // Smallest change bar greater than `after` (and greater than 1), or none.
    bool nextChangeBar (int64_t after, int64_t& result) noexcept
    {
        // The cursors only move forward, so callers must pass a non-decreasing `after`, as the
        // segment walk does. Example: with tempo bars {1,5,9} and signature bars {1,5}, after=1
        // gives 5, then after=5 gives 9.
        if (ordered)
        {
            skipThrough (timeline.tempoChanges, tempoCursor, after);
            skipThrough (timeline.timeSigChanges, sigCursor, after);
            bool found = false;
            if (tempoCursor < timeline.tempoChanges.size())
                consider (timeline.tempoChanges[tempoCursor].bar, result, found);
            if (sigCursor < timeline.timeSigChanges.size())
                consider (timeline.timeSigChanges[sigCursor].bar, result, found);
            return found;
        }

        // Unordered lists are scanned in full on each call; a bar that appears in both lists is
        // harmless because consider keeps the minimum.
        bool found = false;
        for (const auto& c : timeline.tempoChanges)
            if (c.bar > after && c.bar > 1)
                consider (c.bar, result, found);
        for (const auto& c : timeline.timeSigChanges)
            if (c.bar > after && c.bar > 1)
                consider (c.bar, result, found);
        return found;
    }

    double tempoAt (int64_t bar) noexcept
    {
        // Unordered lists, and bars above the int32 range (clamped first), use the timeline's own
        // list walk, which gives the same answers.
        if (! ordered || bar > std::numeric_limits<int32_t>::max())
            return timeline.tempoAtBar (static_cast<int32_t> (std::min<int64_t> (bar, std::numeric_limits<int32_t>::max())));
        const auto& list = timeline.tempoChanges;
        if (list.empty())
            return fallbackBpm;
        // The index settles on the last entry whose bar is at or before `bar`; when every entry is
        // later, index 0 gives the first tempo, as tempoAtBar does.
        while (tempoAtIndex + 1 < list.size() && list[tempoAtIndex + 1].bar <= bar)
            ++tempoAtIndex;
        return list[tempoAtIndex].bpm;
    }

    TimeSignature signatureAt (int64_t bar) noexcept
    {
        if (! ordered || bar > std::numeric_limits<int32_t>::max())
            return timeline.timeSignatureAtBar (static_cast<int32_t> (std::min<int64_t> (bar, std::numeric_limits<int32_t>::max())));
        const auto& list = timeline.timeSigChanges;
        // sigAtCount counts the entries at or before the bar, so a count of zero means the 4/4
        // default.
        while (sigAtCount < list.size() && list[sigAtCount].bar <= bar)
            ++sigAtCount;
        return sigAtCount == 0 ? TimeSignature {} : list[sigAtCount - 1].signature();
    }

private:
    template <typename Change>
    static void skipThrough (const std::vector<Change>& list, size_t& cursor, int64_t after) noexcept
    {
        // Entries at bar 1 or below are never boundaries, because bar 1 always starts the first
        // segment.
        while (cursor < list.size() && (list[cursor].bar <= after || list[cursor].bar <= 1))
            ++cursor;
    }

    static void consider (int64_t bar, int64_t& result, bool& found) noexcept
    {
        if (! found || bar < result)
            result = bar;
        found = true;
    }

    // Held by reference: the walk must not outlive the timeline it reads.
    const ProjectTimeline& timeline;
    const bool ordered;
    size_t tempoCursor = 0, sigCursor = 0;
    size_t tempoAtIndex = 0, sigAtCount = 0;
};
} // namespace

namespace
{
// Example: a change at beat 1.005 of bar 5 counts from bar 5, while one at beat 2 counts from bar
// 6.
constexpr double barStartBeatLimit = 1.01; // a change at or before this beat starts its bar
} // namespace

TempoAtBarStart::TempoAtBarStart (const std::vector<TempoChange>& list, int32_t firstBar, int32_t lastBar)
    : changes (list),
      first (firstBar)
{
    // With an empty table, at() falls back to walk() for every bar. `changes` is kept by
    // reference, so the list must outlive this object.
    if (list.empty() || lastBar < firstBar || ! isOrderedByBar (list))
        return;

    // Ordered by bar: the walk for bar b reads exactly the entries with bar <= b.
    table.reserve (static_cast<size_t> (static_cast<int64_t> (lastBar) - firstBar + 1));
    // Starting from the front entry gives bars before the first change the first tempo, as walk()
    // does.
    double beforeBar = list.front().bpm; // the last entry with bar < b
    size_t next = 0;
    for (int64_t b = firstBar; b <= lastBar; ++b)
    {
        // Example: {bar 1 beat 1 at 100, bar 3 beat 2.5 at 140, bar 4 beat 1 at 90} fills bars 1
        // to 4 with 100, 100, 100, 90; the change at bar 3 lies inside its bar and would count
        // from bar 4, but bar 4's own start change replaces it.
        while (next < list.size() && list[next].bar < b)
            beforeBar = list[next++].bpm;
        double value = beforeBar;
        for (size_t i = next; i < list.size() && list[i].bar == b; ++i)
            if (list[i].beatInBar <= barStartBeatLimit)
                value = list[i].bpm;
        table.push_back (value);
    }
}

double TempoAtBarStart::walk (const std::vector<TempoChange>& list, int32_t bar)
{
    if (list.empty())
        return 120.0;
    double value = list.front().bpm;
    for (const auto& c : list)
    {
        // Stopping at the first later entry means that, in an unordered list, entries after it are
        // never read.
        if (c.bar > bar)
            break;
        if (c.bar < bar || c.beatInBar <= barStartBeatLimit)
            value = c.bpm;
    }
    return value;
}

double TempoAtBarStart::at (int32_t bar) const
{
    // Computed in 64 bits so that bar - first cannot overflow.
    const auto index = static_cast<int64_t> (bar) - first;
    if (index >= 0 && index < static_cast<int64_t> (table.size()))
        return table[static_cast<size_t> (index)];
    return walk (changes, bar);
}

SignatureAtBar::SignatureAtBar (const std::vector<TimeSigChange>& changes)
{
    // Entries by bar, equal bars in list order; each answer is the entry latest in the list
    // among those up to it.
    std::vector<size_t> order (changes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (! isOrderedByBar (changes))
        std::stable_sort (order.begin(), order.end(), [&changes] (size_t a, size_t b) { return changes[a].bar < changes[b].bar; });

    bars.reserve (order.size());
    inForce.reserve (order.size());
    size_t latest = 0;
    for (size_t k = 0; k < order.size(); ++k)
    {
        // The largest list index seen so far wins. Example: [bar 5 at 3/4, bar 2 at 6/8] sorts to
        // bars {2,5}, and both get 6/8, because the bar-2 entry comes later in the list.
        latest = k == 0 ? order[k] : std::max (latest, order[k]);
        bars.push_back (changes[order[k]].bar);
        inForce.push_back (changes[latest].signature());
    }
}

TimeSignature SignatureAtBar::at (int32_t bar) const noexcept
{
    // upper_bound moves past every equal bar, so the entry chosen is the last of them, whose
    // inForce covers them all.
    const auto after = std::upper_bound (bars.begin(), bars.end(), bar);
    if (after == bars.begin())
        return {};
    return inForce[static_cast<size_t> (after - bars.begin() - 1)];
}

bool ProjectTimeline::isWithinLimits() const noexcept
{
    // Bars may reach maxBars + 1 so that the boundary after the last bar also passes.
    auto barInRange = [] (int32_t bar) { return bar >= 0 && bar <= maxBars + 1; };
    auto sampleInRange = [] (int64_t sample) { return sample >= 0 && sample <= maxTotalSamples; };

    // Ranges are written as negated conjunctions, so NaN fails each of them.
    if (totalBars < 0 || totalBars > maxBars || ! sampleInRange (totalSamples) || ! sampleInRange (analysisStartSample)
        || ! barInRange (analysisStartBar) || ! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
        return false;

    for (const auto& change : tempoChanges)
        if (! barInRange (change.bar) || ! (change.bpm >= minBpm && change.bpm <= maxBpm)
            || ! (change.beatInBar >= 0.0 && change.beatInBar <= maxBeatInBar) || ! (change.announceBpm <= maxBpm))
            return false;
    for (const auto& change : timeSigChanges)
        if (! barInRange (change.bar) || change.num < 1 || change.num > maxSignatureValue || change.den < 1 || change.den > maxSignatureValue)
            return false;
    for (const auto& entry : barSampleMap)
        if (! barInRange (entry.bar) || ! sampleInRange (entry.sample))
            return false;
    if (markers.size() > maxMarkers)
        return false;
    for (const auto& marker : markers)
        if (! barInRange (marker.bar) || marker.text.length() > maxMarkerTextLength
            || (! marker.isOnBarLine() && ((marker.atBar != marker.bar && marker.atBar != marker.bar - 1) || ! (marker.atBeat <= maxBeatInBar)))
            || ! (marker.atBeat >= 0.0))
            return false;
    return true;
}

int64_t roundToInt64 (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    constexpr auto maxValue = static_cast<double> (std::numeric_limits<int64_t>::max());
    // maxValue rounds up to 2^63 as a double, so every value the cast could not hold saturates
    // here. llround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (value >= maxValue)
        return std::numeric_limits<int64_t>::max();
    if (value <= -maxValue)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t> (std::llround (value));
}

double ProjectTimeline::tempoAtBar (int32_t bar) const noexcept
{
    if (tempoChanges.empty())
        return fallbackBpm;
    const TempoChange* found = nullptr;
    // The last entry in list order with a bar at or before `bar` wins, not the one with the
    // largest bar; beatInBar is ignored.
    for (const auto& change : tempoChanges)
        if (change.bar <= bar)
            found = &change;
    return found != nullptr ? found->bpm : tempoChanges.front().bpm;
}

TimeSignature ProjectTimeline::timeSignatureAtBar (int32_t bar) const noexcept
{
    const TimeSigChange* found = nullptr;
    for (const auto& change : timeSigChanges)
        if (change.bar <= bar)
            found = &change;
    return found != nullptr ? found->signature() : TimeSignature {};
}

int64_t ProjectTimeline::barBeatToSample (int32_t bar, double beat) const noexcept
{
    // Only the first entry for the bar decides; a negative sample marks it as unmeasured and sends
    // the bar to the tempo map.
    for (size_t i = 0; i < barSampleMap.size(); ++i)
    {
        if (barSampleMap[i].bar == bar)
        {
            if (barSampleMap[i].sample >= 0)
                return measuredBarBeatToSample (i, bar, beat);
            break;
        }
    }
    return tempoMapBarBeatToSample (bar, beat);
}

std::vector<int64_t> ProjectTimeline::barStartSamples (int32_t firstBar, int32_t lastBar) const
{
    std::vector<int64_t> result;
    if (lastBar < firstBar)
        return result;

    // At beat 1 the measured path returns the bar's own sample, so only the first map
    // entry of each bar matters; bars without one (or with a negative one) use the
    // tempo map.
    const auto count = static_cast<size_t> (static_cast<int64_t> (lastBar) - firstBar + 1);
    // -1 marks a bar as not measured. A measured negative sample is also left for the tempo map to
    // fill, matching barBeatToSample.
    std::vector<int64_t> measured (count, -1);
    std::vector<bool> seen (count, false);
    for (const auto& entry : barSampleMap)
    {
        if (entry.bar < firstBar || entry.bar > lastBar)
            continue;
        const auto index = static_cast<size_t> (static_cast<int64_t> (entry.bar) - firstBar);
        if (! seen[index])
        {
            seen[index] = true;
            measured[index] = entry.sample;
        }
    }

    // Fills the negative entries and then clamps every entry to at least 0.
    tempoMapBarStarts (firstBar, measured);
    return measured;
}

int64_t ProjectTimeline::measuredBarBeatToSample (size_t entryIndex, int32_t bar, double beat) const noexcept
{
    const double clampedBeat = std::max (beat, 1.0);
    const int64_t start = barSampleMap[entryIndex].sample;

    // The bar ends at the smallest sample of any map entry for a later bar, or at totalSamples.
    int64_t next = totalSamples;
    for (const auto& entry : barSampleMap)
        if (entry.bar > bar)
            next = std::min (next, entry.sample);

    // Numerators below 2 become 1, so the division below never has a zero or negative divisor.
    int32_t beatsPerBar = timeSignatureAtBar (bar).num;
    if (beatsPerBar < 2)
        beatsPerBar = 1;

    int64_t length = next - start;
    // A length of at least 1 keeps the offset sane when the next start is not after this one.
    if (length < 2)
        length = 1;

    const double beatsIn = std::min (static_cast<double> (beatsPerBar - 1), clampedBeat - 1.0);
    // Example: start 0, next 88200, 4/4, beat 3: two beats in, 2 * 88200 / 4 gives an offset of
    // 44100. Beats past the bar's last beat clamp to it.
    const int64_t offset = roundToInt64 (beatsIn * static_cast<double> (length) / static_cast<double> (beatsPerBar));
    // The result stays at or after the bar's start and before the next bar's start.
    return std::min (start + offset, std::max (next - 1, start));
}

template <typename Visit>
void ProjectTimeline::walkTempoMapSegments (Visit&& visit) const noexcept
{
    // The visitor gets each half-open segment [start, end), its signature, its seconds per beat
    // and the seconds elapsed before it. Tempo and signature are read at the segment's first bar,
    // so the walk ignores beatInBar.
    const int64_t lastBoundary = static_cast<int64_t> (totalBars) + 1;

    SegmentWalk walk (*this);
    double runningSeconds = 0.0;
    int64_t segmentStart = 1;
    bool finished = false;

    while (! finished)
    {
        int64_t segmentEnd = 0; // the next boundary
        if (! walk.nextChangeBar (segmentStart, segmentEnd))
        {
            segmentEnd = lastBoundary;
            finished = true;
        }

        const double bpm = walk.tempoAt (segmentStart);
        const auto sig = walk.signatureAt (segmentStart);
        const double spb = secondsPerBeat (sig.den, bpm);
        if (! visit (segmentStart, segmentEnd, sig, spb, runningSeconds))
            return;

        // Example: 4/4 at 120 bpm gives 0.5 s per beat, so a segment from bar 1 to bar 5 adds 4
        // bars × 2 s = 8 s.
        runningSeconds += spb * sig.num * static_cast<double> (segmentEnd - segmentStart);
        segmentStart = segmentEnd;
    }
}

namespace
{
int64_t tempoMapSample (double beat, int64_t bar, int64_t segmentStart, TimeSignature sig, double spb, double runningSeconds, double rate) noexcept
{
    // Example at 44100 Hz: bar 3, beat 1 of a 4/4, 120 bpm segment from bar 1 is 2 × 4 × 0.5 = 4
    // s, or 176400 samples.
    const double seconds = (beat - 1.0) * spb + static_cast<double> (bar - segmentStart) * sig.num * spb + runningSeconds;
    return roundToInt64 (seconds * rate);
}
} // namespace

int64_t ProjectTimeline::tempoMapBarBeatToSample (int32_t bar, double beat) const noexcept
{
    const double clampedBeat = std::max (beat, 1.0);
    int64_t result = 0; // no segment holds the bar: time 0
    walkTempoMapSegments (
        [&] (int64_t segmentStart, int64_t segmentEnd, TimeSignature sig, double spb, double runningSeconds)
        {
            // Bars below 1 or above totalBars lie in no segment and keep the result 0.
            if (segmentStart <= bar && bar <= segmentEnd - 1)
            {
                result = tempoMapSample (clampedBeat, bar, segmentStart, sig, spb, runningSeconds, sampleRate);
                return false;
            }
            return true;
        });
    return result;
}

void ProjectTimeline::tempoMapBarStarts (int32_t firstBar, std::vector<int64_t>& starts) const noexcept
{
    // One walk for the whole range: each bar lies in at most one segment, and the segments
    // come in order. Bars no segment holds stay at time 0, as for a single bar.
    const int64_t lastBar = static_cast<int64_t> (firstBar) + static_cast<int64_t> (starts.size()) - 1;
    walkTempoMapSegments (
        [&] (int64_t segmentStart, int64_t segmentEnd, TimeSignature sig, double spb, double runningSeconds)
        {
            const auto from = std::max<int64_t> (segmentStart, firstBar);
            const auto to = std::min<int64_t> (segmentEnd - 1, lastBar);
            for (auto bar = from; bar <= to; ++bar)
            {
                auto& start = starts[static_cast<size_t> (bar - firstBar)];
                // Measured starts are kept; only entries still negative take the tempo map's
                // value.
                if (start < 0)
                    start = tempoMapSample (1.0, bar, segmentStart, sig, spb, runningSeconds, sampleRate);
            }
            // The walk stops once a segment reaches past the range's last bar.
            return segmentEnd <= lastBar;
        });
    for (auto& start : starts)
        start = std::max<int64_t> (start, 0);
}

} // namespace tollbell
