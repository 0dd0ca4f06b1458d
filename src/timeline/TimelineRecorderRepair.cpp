// The recorder's finishing steps: from the bar starts and meter reports a pass collected
// to a timeline (duplicates merged, late signatures and missed bars repaired, tempo and
// signature changes laid out).
#include "timeline/TimelineRecorder.h"

#include "support/DiagnosticLog.h"
#include "timeline/TimelineRecorderRules.h"

#include <algorithm>
#include <cmath>

namespace tollbell
{

using namespace recorderRules;

int TimelineRecorder::classifyGap (int64_t gapSamples, double bpm, double rate) noexcept
{
    if (gapSamples <= 0 || ! (bpm > 0.0) || ! (rate > 0.0))
        return 0;
    const double seconds = static_cast<double> (gapSamples) / rate;
    int best = 0;
    double bestError = 0.0;
    for (int quarters : { 2, 4, 6 })
    {
        const double candidate = quarters * 60.0 / bpm;
        const double error = std::abs (seconds - candidate) / candidate;
        if (error <= 0.18 && (best == 0 || error < bestError))
        {
            best = quarters;
            bestError = error;
        }
    }
    return best;
}

std::vector<RecordedBarBoundary> TimelineRecorder::dedupeBarBoundaries (std::vector<RecordedBarBoundary> list, double rate)
{
    if (list.empty())
        return list;
    sortBySample (list);

    std::vector<RecordedBarBoundary> kept { list.front() };
    for (size_t i = 1; i < list.size(); ++i)
    {
        const auto& c = list[i];
        auto& k = kept.back();
        const double dq = c.barStartPpq - k.barStartPpq;
        const int64_t ds = c.sample - k.sample;

        if (std::abs (dq) < 1e-9 && ds >= 1)
        {
            k = c; // the same bar reported twice: the later report stands
            continue;
        }

        const double minLength = std::min (quartersPerBar (k.num, k.den), quartersPerBar (c.num, c.den)) - 0.05;
        if (k.barStartPpq >= 0.0 && dq >= 1.5)
        {
            const int32_t n = countForQuarterDistance (dq);
            if (rate > 0.0 && ds > 0)
            {
                // At the faster of the two tempi: a rise inside the bar shortens it.
                const int64_t expected = roundToInt64 (n * 60.0 / std::max (k.bpm, c.bpm) * rate);
                const auto limit = static_cast<int64_t> (static_cast<double> (expected) * (dq <= 6.5 ? 0.58 : 1.18));
                if (expected > 0 && ds < limit)
                    continue; // a bar-start jump that came much too soon
            }
            if (! matchesBarLength (dq, k) && ! spansWholeBars (dq, k))
                setSignature (k, n, 4);
            kept.push_back (c);
        }
        else if (k.barStartPpq >= 0.0 && dq < minLength)
        {
            continue; // not a new bar
        }
        else
        {
            kept.push_back (c);
        }
    }
    return kept;
}

void TimelineRecorder::finalizeBoundaryMetersFromGaps (std::vector<RecordedBarBoundary>& b, double rate, const std::vector<RecordedMeterEvent>& tempi,
                                                       const std::vector<RecordedTimeSigSample>& signatures)
{
    const auto sortedTempi = sortedBySample (tempi);
    const auto sortedSigs = sortedBySample (signatures);
    const auto tol5 = tolerance (rate, 0.05, 4096);
    const auto tol8 = tolerance (rate, 0.08, 8192);

    for (size_t i = 1; i < b.size(); ++i)
    {
        auto& p = b[i - 1];
        const auto& c = b[i];
        const int64_t gap = c.sample - p.sample;
        const double dq = c.barStartPpq - p.barStartPpq;

        if (rate > 0.0 && dq > 0.05 && dq <= 6.5 && gap > 0)
        {
            const int32_t n = dq >= 1.5 ? countForQuarterDistance (dq) : p.num;
            const int32_t den = dq >= 1.5 ? 4 : p.den;
            const int64_t expected = roundToInt64 ((4.0 / den) * (n * 60.0 / p.bpm) * rate);
            const int g = classifyGap (gap, tempoAt (sortedTempi, p.sample, p.bpm), rate);
            // A bar whose own signature already accounts for the distance (2/2, 7/8, 12/8)
            // or that spans whole bars of it (a missed bar start) keeps its label.
            if (expected > 0 && std::abs (expected - gap) <= static_cast<int64_t> (0.18 * static_cast<double> (expected)) && (g == 0 || g == n)
                && dq >= 1.5 && ! matchesBarLength (dq, p) && ! spansWholeBars (dq, p))
                setSignature (p, n, 4);
        }

        if (rate > 0.0 && gap > 0)
        {
            const double t = tempoAt (sortedTempi, p.sample, p.bpm);
            const int g = classifyGap (gap, t, rate);
            const double pBar = (p.num > 0 && p.den > 0) ? 4.0 * p.num / p.den + 0.5 : 4.5;
            if (g == 6 && dq <= 4.5 && pBar < 6.0)
            {
                const int64_t expected6 = roundToInt64 (360.0 / t * rate);
                if (std::abs (c.sample - (p.sample + expected6)) <= tol8)
                {
                    const auto* o = lastAtOrBefore (sortedSigs, c.sample + tol5);
                    const bool sixReported = o != nullptr && std::abs (o->sample - c.sample) <= tol5 && o->num == 6;
                    if (! sixReported)
                        setSignature (p, 6, 4);
                }
            }
        }
    }

    if (tol5 <= 0 || sortedSigs.empty())
        return;

    for (size_t i = 0; i < b.size(); ++i)
    {
        auto& boundary = b[i];
        const auto* o = lastAtOrBefore (sortedSigs, boundary.sample + tol5);
        if (o == nullptr || std::abs (boundary.sample - o->sample) > tol5)
            continue;

        if (i == 0 || i == b.size() - 1 || rate <= 0.0)
        {
            setSignature (boundary, o->num, o->den);
            continue;
        }
        const auto& previous = b[i - 1];
        const auto& next = b[i + 1];
        const int gPrev = classifyGap (boundary.sample - previous.sample, tempoAt (sortedTempi, previous.sample, previous.bpm), rate);
        const int gNext = classifyGap (next.sample - boundary.sample, tempoAt (sortedTempi, boundary.sample, boundary.bpm), rate);
        const bool keep = gNext == 6 && o->num == 4 && gPrev == 4 && (4.0 * o->num / o->den + 0.5) < 6.0;
        if (! keep)
            setSignature (boundary, o->num, o->den);
    }
}

// A signature reported late (after its bar start, beyond the attribution tolerance) moves
// the bar starts it explains: the bar it belongs to gets it, and the bars after are laid
// on its grid where the host's own reports disagree. Only short passes are repaired
// (shortPassBarStarts).
void TimelineRecorder::repairLateSignatures (std::vector<RecordedBarBoundary>& bars, size_t reportedCount,
                                             const std::vector<RecordedMeterEvent>& sortedTempi) const
{
    const double rate = sampleRate;
    if (reportedCount <= shortPassBarStarts && timeSigSamples.size() >= 2)
    {
        for (size_t idx = 1; idx < timeSigSamples.size(); ++idx)
        {
            const auto& obs = timeSigSamples[idx];
            const int64_t reportedAt = obs.sample;
            const int32_t num = obs.num, den = obs.den;

            const RecordedBarBoundary* lastBefore = nullptr;
            for (const auto& b : bars)
                if (b.sample < reportedAt)
                    lastBefore = &b;
            if (lastBefore == nullptr)
                continue;
            const auto barBefore = *lastBefore;

            const double bpm = tempoAt (sortedTempi, reportedAt, startBpm);
            const double newBarQuarters = (num > 0 && den > 0) ? 4.0 * num / den : 4.0;
            int64_t oldLen = 0, newLen = 0, earlyLimit = 0;
            if (rate > 0.0)
            {
                const double oldRaw = barSeconds (barBefore.num, barBefore.den, barBefore.bpm) * rate;
                oldLen = roundToInt64 (oldRaw);
                newLen = roundToInt64 (barSeconds (num, den, bpm) * rate);
                earlyLimit = roundToInt64 (oldRaw * earlySignatureShare);
            }
            const bool early = earlyLimit > 0 && reportedAt - barBefore.sample < earlyLimit;
            const bool longer = oldLen > 0 && newLen > oldLen + oldLen / longerBarShareDivisor;

            const bool nearSome = std::any_of (
                bars.begin(), bars.end(), [reportedAt] (const RecordedBarBoundary& b) { return std::abs (b.sample - reportedAt) <= nearBoundary; });
            if (nearSome && ! early && ! longer)
                continue;

            // A bar start beside the observation that already carries its signature (it
            // came within the attribution tolerance) needs no repair: a re-grid would only
            // replace the host's own bar starts with a constant-tempo guess.
            const bool alreadyAttributed = std::any_of (bars.begin(), bars.end(),
                                                        [reportedAt, num, den] (const RecordedBarBoundary& b)
                                                        { return std::abs (b.sample - reportedAt) <= nearBoundary && b.num == num && b.den == den; });
            if (alreadyAttributed)
                continue;

            RecordedBarBoundary reference;
            if (rate <= 0.0 || (! early && ! longer))
            {
                bars.push_back ({ reportedAt, barBefore.barStartPpq + newBarQuarters, barBefore.ppq, bpm, num, den });
                continue;
            }
            if (early)
            {
                reference = { barBefore.sample + newLen, barBefore.barStartPpq + newBarQuarters, barBefore.ppq, bpm, num, den };
                bars.push_back (reference);
            }
            else
            {
                const auto oneOldBarShortest = roundToInt64 ((1.0 - oneBarSlack) * static_cast<double> (oldLen));
                const auto oneOldBarLongest = roundToInt64 ((1.0 + oneBarSlack) * static_cast<double> (oldLen));
                RecordedBarBoundary* found = nullptr;
                for (size_t i = 1; i < bars.size(); ++i)
                {
                    const auto distance = bars[i].sample - bars[i - 1].sample;
                    if (bars[i].sample <= reportedAt + maxPollStep && distance >= oneOldBarShortest && distance <= oneOldBarLongest)
                        found = &bars[i];
                }
                if (found != nullptr)
                {
                    setSignature (*found, num, den);
                    found->bpm = bpm;
                    reference = *found;
                }
                else
                {
                    reference = {
                        barBefore.sample + oldLen, barBefore.barStartPpq + quartersPerBar (barBefore.num, barBefore.den), barBefore.ppq, bpm, num, den
                    };
                    bars.push_back (reference);
                }
            }

            // Re-grid after the reference.
            const int64_t regridFrom = reference.sample;
            const auto hiWin = roundToInt64 (regridReach * static_cast<double> (std::max (oldLen, newLen)));
            const auto loWin = roundToInt64 ((1.0 + oneBarSlack) * static_cast<double> (std::min (oldLen, newLen)));
            const auto oneOldBarShortest = roundToInt64 ((1.0 - oneBarSlack) * static_cast<double> (oldLen));
            const auto oneOldBarLongest = roundToInt64 ((1.0 + oneBarSlack) * static_cast<double> (oldLen));
            auto inWindows = [&] (int64_t gap)
            { return (gap >= loWin && gap <= hiWin) || (newLen > oldLen && gap >= oneOldBarShortest && gap <= oneOldBarLongest); };

            bars.erase (std::remove_if (bars.begin(), bars.end(),
                                        [&] (const RecordedBarBoundary& b) { return b.sample > regridFrom && b.sample <= regridFrom + hiWin; }),
                        bars.end());
            sortBySample (bars);

            // The grid is laid bar by bar up to the host's next report beyond it, in one walk
            // over the sorted reports (the walk only moves forward as the grid grows); reports
            // a window takes are marked and go with the rest at the end, the laid bars join
            // the reports once, so even a pass that needs the most bars laid stays linear.
            int added = 0;
            int64_t gridEnd = regridFrom;
            std::vector<RecordedBarBoundary> laid;
            std::vector<bool> taken (bars.size(), false);
            size_t next = 0;
            while (newLen > 0 && added < maxSynthesisedBars)
            {
                while (next < bars.size() && (taken[next] || bars[next].sample <= gridEnd + regridSlack))
                    ++next;
                if (next == bars.size() || bars[next].sample <= gridEnd + newLen + regridSlack)
                    break;
                const int64_t gap = bars[next].sample - gridEnd;
                if (inWindows (gap))
                {
                    for (size_t same = next; same < bars.size() && bars[same].sample == bars[next].sample; ++same)
                        taken[same] = true;
                }
                else
                {
                    ++added;
                    laid.push_back ({ gridEnd + newLen, reference.barStartPpq + added * newBarQuarters, reference.ppq, bpm, num, den });
                    gridEnd += newLen;
                }
            }
            std::vector<RecordedBarBoundary> kept;
            kept.reserve (bars.size() + laid.size());
            for (size_t i = 0; i < bars.size(); ++i)
                if (! taken[i])
                    kept.push_back (bars[i]);
            kept.insert (kept.end(), laid.begin(), laid.end());
            sortBySample (kept);
            bars = std::move (kept);

            // Off-grid boundaries inside the re-gridded span go. Those one new bar apart (the
            // grid just laid) stay even where the windows would take them, and so do the
            // host's reports after the span (a tempo change can make a bar fall in a window).
            const int64_t regridEnd = gridEnd;
            std::vector<RecordedBarBoundary> rebuilt;
            for (const auto& e : bars)
            {
                const auto distance = rebuilt.empty() ? 0 : e.sample - rebuilt.back().sample;
                if (! rebuilt.empty() && rebuilt.back().sample >= regridFrom && inWindows (distance) && std::abs (distance - newLen) > regridSlack
                    && e.sample <= regridEnd + regridSlack)
                    continue;
                rebuilt.push_back (e);
            }
            bars = std::move (rebuilt);
        }
    }
}

// Bar starts the host never reported, restored one bar length after the bar before
// wherever the next report comes too late for one bar (skipped for long Steinberg passes
// that kept their boundaries).
void TimelineRecorder::fillMissedBars (std::vector<RecordedBarBoundary>& bars, size_t reportedCount,
                                       const std::vector<RecordedMeterEvent>& sortedTempi, const std::vector<RecordedTimeSigSample>& sortedSigs) const
{
    const double rate = sampleRate;
    const bool keepAsIs = reportedCount > shortPassBarStarts && host.keepsDensePasses && bars.size() >= reportedCount * densePassKeptTenths / 10;
    if (rate > 0.0 && ! keepAsIs && ! bars.empty())
    {
        sortBySample (bars);
        const auto tol5 = roundToInt64 (0.05 * rate);
        std::vector<RecordedBarBoundary> filled { bars.front() };
        for (size_t i = 1; i < bars.size(); ++i)
        {
            const auto& next = bars[i];
            while (true)
            {
                const auto last = filled.back();
                const double lastTempo = tempoAt (sortedTempi, last.sample, last.bpm);

                const auto* lastSignature = lastAtOrBefore (sortedSigs, last.sample);
                const int32_t lastNum = lastSignature != nullptr ? lastSignature->num : last.num;
                const int32_t lastDen = lastSignature != nullptr ? lastSignature->den : last.den;
                const double lastSeconds = barSeconds (lastNum, lastDen, lastTempo);
                const bool longerAnnounced =
                    std::any_of (sortedSigs.begin(), sortedSigs.end(),
                                 [&] (const RecordedTimeSigSample& o)
                                 {
                                     if (! (o.sample > last.sample && o.sample < next.sample) || o.num < 1 || o.den < 1)
                                         return false;
                                     const double duration = barSeconds (o.num, o.den, tempoAt (sortedTempi, o.sample, last.bpm));
                                     return duration > lastSeconds * 1.08 && 4.0 * o.num / o.den > quartersPerBar (lastNum, lastDen) + 0.01;
                                 });
                if (longerAnnounced)
                {
                    filled.push_back (next);
                    break;
                }

                const int64_t expected = roundToInt64 ((4.0 / last.den) * (last.num * 60.0 / lastTempo) * rate);
                if (expected < 1 || next.sample - last.sample <= roundToInt64 (1.35 * static_cast<double> (expected))
                    || static_cast<int32_t> (filled.size()) >= maxSynthesisedBars)
                {
                    filled.push_back (next);
                    break;
                }

                // A bar start the host never reported.
                RecordedBarBoundary missed {
                    last.sample + expected, last.barStartPpq + quartersPerBar (last.num, last.den), last.ppq, lastTempo, last.num, last.den
                };
                if (const auto* o = lastAtOrBefore (sortedSigs, missed.sample + tol5); o != nullptr && std::abs (o->sample - missed.sample) <= tol5)
                    setSignature (missed, o->num, o->den);
                filled.push_back (missed);
            }
        }
        bars = dedupeBarBoundaries (std::move (filled), rate);
        finalizeBoundaryMetersFromGaps (bars, rate, meterEvents, timeSigSamples);
    }
}

// The tempo changes, bar by bar, from the tempo observations inside each bar (shifted
// like the bars); a bar without one takes the tempo its length implies when that differs
// by more than the bar starts' block rounding.
void TimelineRecorder::addTempoChanges (ProjectTimeline& timeline, const std::vector<RecordedBarEvent>& events, std::vector<RecordedMeterEvent> tempi,
                                        int64_t shift) const
{
    const double rate = timeline.sampleRate;
    const int64_t end = timeline.totalSamples;
    for (auto& o : tempi)
        o.sample += shift;

    // A bar start'barStart own tempo is one unfiltered reading; the stored observations already
    // ignore wobbles within the 0.5 bpm tolerance, so the tempo in force by them stands
    // for the bar start wherever one exists.
    auto eventTempo = [&tempi] (const RecordedBarEvent& ev) { return tempoAt (tempi, ev.sample, ev.bpm); };

    double previousTempo = eventTempo (events.front());
    double lastEmitted = 0.0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& ev = events[i];
        const int64_t barStart = ev.sample;
        const int64_t barEnd = i + 1 < events.size() ? events[i + 1].sample : end;

        const auto first =
            std::lower_bound (tempi.begin(), tempi.end(), barStart, [] (const RecordedMeterEvent& o, int64_t x) { return o.sample < x; });
        const auto last = std::lower_bound (first, tempi.end(), barEnd, [] (const RecordedMeterEvent& o, int64_t x) { return o.sample < x; });
        const bool anyInside = first != last;

        const double beatSeconds = barSeconds (ev.num, ev.den, ev.bpm) / std::max (ev.num, 1);
        const int64_t probe =
            barEnd <= barStart ? barStart : barStart + std::min (std::max<int64_t> (roundToInt64 (beatSeconds * rate), 1), (barEnd - barStart) / 4);

        const double startTempo = eventTempo (ev);
        double barTempo = startTempo;
        if (anyInside)
        {
            barTempo = first->bpm;
            for (auto it = first; it != last && it->sample < probe; ++it)
                barTempo = it->bpm;
        }

        double announced = std::abs (startTempo - previousTempo) <= 0.01 ? barTempo : startTempo;
        for (auto it = first; it != last; ++it)
            if (std::abs (it->bpm - previousTempo) > 0.01)
            {
                announced = it->bpm;
                break;
            }

        // A bar whose length disagrees with its tempo by more than the bar starts' own
        // block rounding tells the tempo the host did not report.
        if (! anyInside && barEnd > barStart)
        {
            const double implied = ev.num * 240.0 / ((static_cast<double> (barEnd - barStart) / rate) * ev.den);
            const double expectedLength = barSeconds (ev.num, ev.den, barTempo) * rate;
            const bool beyondRounding = std::abs (static_cast<double> (barEnd - barStart) - expectedLength) > static_cast<double> (pollStep);
            if (implied > 0.0 && beyondRounding && std::abs (implied - barTempo) > 1.0 && std::abs (implied - barTempo) / implied < 0.15)
                barTempo = implied;
        }

        if (i == 0 || std::abs (barTempo - lastEmitted) > 0.01)
        {
            timeline.tempoChanges.push_back ({ ev.bar, 1.0, barTempo, announced });
            lastEmitted = barTempo;
        }
        previousTempo = barTempo;
    }
}

// One signature change wherever a bar's signature differs from the bar before.
void TimelineRecorder::addSignatureChanges (ProjectTimeline& timeline, const std::vector<RecordedBarEvent>& events)
{
    TimeSignature lastSig { 0, 0 };
    for (const auto& ev : events)
    {
        if (ev.num == lastSig.num && ev.den == lastSig.den)
            continue;
        lastSig = { ev.num, ev.den };
        timeline.timeSigChanges.push_back ({ ev.bar, ev.num, ev.den });
    }
}

int64_t TimelineRecorder::barLineLateness (const RecordedBarBoundary& bar, double rate) const noexcept
{
    // Only a bar start the host reported (its position lies past its bar start, within the
    // bar's first few blocks), never the pass's own first one, nor one the repairs placed.
    const double quarters = bar.ppq - bar.barStartPpq;
    if (bar.sample == passStartSample || ! (quarters > 0.0) || ! (bar.bpm > 0.0) || ! (rate > 0.0) || bar.num <= 0 || bar.den <= 0)
        return 0;
    const double barQuarters = 4.0 * bar.num / bar.den;
    const double samples = quarters * 60.0 / bar.bpm * rate;
    if (quarters >= barQuarters / 2.0 || ! (samples < static_cast<double> (maxBarLineLateness)))
        return 0;
    return static_cast<int64_t> (std::llround (samples));
}

std::optional<ProjectTimeline> TimelineRecorder::finalizeTimeline (double currentSampleRate) const
{
    const double passRate = sampleRate;
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : passRate;
    const auto sortedTempi = sortedBySample (meterEvents);
    const auto sortedSigs = sortedBySample (timeSigSamples);

    auto bars = boundaries;
    const auto reportedCount = bars.size();
    finalizeBoundaryMetersFromGaps (bars, passRate, meterEvents, timeSigSamples);
    repairLateSignatures (bars, reportedCount, sortedTempi);

    bars = dedupeBarBoundaries (std::move (bars), passRate);
    finalizeBoundaryMetersFromGaps (bars, passRate, meterEvents, timeSigSamples);
    fillMissedBars (bars, reportedCount, sortedTempi, sortedSigs);

    sortBySample (bars);
    std::vector<RecordedBarEvent> events;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        // A bar start is seen at the first block that begins after it; the host's position
        // there, in quarter notes past the bar start, says how far after: the bar line itself
        // lies that much earlier inside the block before.
        const auto sample = bars[i].sample - barLineLateness (bars[i], passRate);
        const bool inOrder = events.empty() || sample > events.back().sample;
        events.push_back (
            { inOrder ? sample : bars[i].sample, static_cast<int32_t> (i + 1), bars[i].bpm, bars[i].num, bars[i].den, bars[i].barStartPpq });
    }

    if (events.empty() || rate <= 0.0 || passStartSample >= maxSample)
        return std::nullopt;

    // Bar starts before the pass start (a host reporting negative samples) move the whole
    // map so that nothing lies before sample 0.
    const int64_t earliest = std::min (events.front().sample, passStartSample);
    const int64_t shift = earliest < 0 ? -earliest : 0;
    for (auto& e : events)
        e.sample += shift;

    ProjectTimeline timeline;
    timeline.sampleRate = rate;
    timeline.totalSamples = maxSample + shift;
    timeline.analysisStartSample = passStartSample + shift;
    timeline.analysisStartBar = events.front().bar;
    timeline.totalBars = events.back().bar;
    for (const auto& e : events)
        timeline.barSampleMap.push_back ({ e.bar, e.sample });

    addTempoChanges (timeline, events, sortedTempi, shift);
    addSignatureChanges (timeline, events);
    return timeline;
}

} // namespace tollbell
