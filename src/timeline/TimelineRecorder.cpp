/*
 * Records one playback pass from host position polls. beginPassIfAtStart opens a pass only when a
 * host that was not already playing sits at the project start; observe then appends at most one
 * bar start, tempo and signature record per poll, and followTransport ends the pass when playback
 * stops. All pass state lives in the members that resetToIdle clears. endPass adds a bar anchor if
 * none was seen and, when rate and start time allow, stretches the reached sample by elapsed
 * wall-clock time, so finalizeTimeline has a bar and a length to work from.
 */
#include "timeline/TimelineRecorder.h"

#include "timeline/TimelineRecorderRules.h"

#include <algorithm>
#include <cmath>

namespace tollbell
{

using namespace recorderRules;

TimelineRecorder::TimelineRecorder (MillisecondCounter counter)
    : millisecondCounter (std::move (counter))
{
    // Reserved up front: audio-thread appends do not reallocate until a list outgrows this
    // capacity.
    boundaries.reserve (boundaryCapacity);
    meterEvents.reserve (observationCapacity);
    timeSigSamples.reserve (observationCapacity);
    resetToIdle();
}

// Differences of these 32-bit readings are taken in uint32_t, so a counter wrap still gives the
// right elapsed time.
uint32_t TimelineRecorder::nowMs() const { return millisecondCounter ? millisecondCounter() : juce::Time::getMillisecondCounter(); }

void TimelineRecorder::resetToIdle()
{
    active = wasPlaying = passEnded = hasTempoBaseline = hasHostMeter = false;
    passStartSample = maxSample = 0;
    sampleRate = 0.0;
    passStartMs = passEndMs = 0;
    pollCount = 0;
    pollStep = 0;
    lastPollSample = -1;
    lastBarStartPpq = -1.0;
    lastTempoBpm = 0.0;
    startBpm = 120.0;
    startNum = startDen = 4;
    barEvents.clear();
    boundaries.clear();
    meterEvents.clear();
    timeSigSamples.clear();
    barTracker.reset (true);
    // Far below any real position, so the first reported quarter-note position is never taken for
    // a jump back.
    furthestPpq = -1.0e300;
}

bool TimelineRecorder::isPassStartPosition (const PositionInfo& position, int64_t hostSample) noexcept
{
    // A pass may start only in the first passStartWindow samples; a bar start decides first, then
    // the position, and with neither the sample alone decides.
    if (hostSample < 0 || hostSample > passStartWindow)
        return false;
    if (const auto barStart = position.getPpqPositionOfLastBarStart())
        return *barStart < 0.05;
    if (const auto ppq = position.getPpqPosition())
        return *ppq < 4.0;
    return true;
}

void TimelineRecorder::beginPass (const PositionInfo& position, int64_t startSample, double rate)
{
    // resetToIdle clears wasPlaying, but followTransport needs it to see the stop edge, so it is
    // carried over.
    const bool playing = wasPlaying; // the poll's own flag, not part of the pass
    resetToIdle();
    wasPlaying = playing;
    barTracker.reset (false);

    active = true;
    passStartSample = maxSample = startSample;
    sampleRate = rate;
    passStartMs = nowMs();
    // Without a host position the fallback makes the jump-back filter in observe never fire.
    furthestPpq = position.getPpqPosition().orFallback (-1.0e300);

    const auto bpm = position.getBpm();
    const auto sig = position.getTimeSignature();
    if (bpm)
    {
        startBpm = *bpm;
        hasHostMeter = true;
    }
    if (sig)
    {
        startNum = sig->numerator;
        startDen = sig->denominator;
        hasHostMeter = true;
    }

    RecordedBarBoundary first;
    first.sample = startSample;
    // A negative bar start, as before the project start, is anchored at 0.
    first.barStartPpq = std::max (0.0, position.getPpqPositionOfLastBarStart().orFallback (0.0));
    first.ppq = position.getPpqPosition().orFallback (0.0);
    first.bpm = bpm.orFallback (120.0);
    first.num = sig ? sig->numerator : 4;
    first.den = sig ? sig->denominator : 4;
    boundaries.push_back (first);
    lastBarStartPpq = first.barStartPpq;

    // These first observations set the tempo baseline and the first signature at the pass start.
    tryRecordMeterChange (position, startSample);
    recordTimeSignature (position, startSample);
}

bool TimelineRecorder::beginPassIfAtStart (const PositionInfo& position, int64_t hostSample, double rate)
{
    // A host already playing never opens a pass mid-song; it must stop and play again from the
    // start.
    if (active || wasPlaying)
        return false;
    barTracker.update (position);
    if (! isPassStartPosition (position, hostSample))
        return false;
    beginPass (position, std::max<int64_t> (hostSample, 0), rate);
    return true;
}

void TimelineRecorder::followTransport (bool playing, bool playingLastPoll, double rate)
{
    if (! active)
    {
        wasPlaying = playing;
        return;
    }
    if (! playing && wasPlaying)
    {
        endPass (rate);
        wasPlaying = false;
        return;
    }
    wasPlaying = playing;
    // Reached only when this recorder already held wasPlaying false while the caller saw play at
    // the last poll: the pass still ends, at the pass's own rate.
    if (playingLastPoll && ! playing)
        endPass (sampleRate);
}

void TimelineRecorder::observe (const PositionInfo& position, std::optional<int64_t> hostSample, double rate)
{
    const int64_t reach = hostSample.value_or (passStartSample);
    sampleRate = rate;
    ++pollCount;
    if (rate > 0.0)
    {
        maxSample = std::max (maxSample, reach);
        if (passStartMs != 0)
        {
            // Elapsed time gives a reach even when the host's sample stalls or is missing: 2000 ms
            // at 48000 Hz puts it 96000 samples past the pass start.
            const auto elapsed = static_cast<double> (static_cast<uint32_t> (nowMs() - passStartMs));
            maxSample = std::max (maxSample, passStartSample + std::max<int64_t> (roundToInt64 (elapsed * rate / 1000.0), 0));
        }
    }

    if (const auto ppq = position.getPpqPosition())
    {
        // A step back of up to a quarter note is still recorded; anything further is the host
        // replaying ground already held.
        if (*ppq < furthestPpq - 0.25)
            return; // replaying after a jump back
        furthestPpq = std::max (furthestPpq, *ppq);
    }

    // With no host sample the poll is placed at the reach estimate.
    const int64_t pollSample = hostSample.value_or (maxSample);
    if (lastPollSample >= 0 && pollSample > lastPollSample)
        pollStep = std::max (pollStep, std::min (pollSample - lastPollSample, maxPollStep));
    lastPollSample = pollSample;
    recordBoundary (position, pollSample);
    tryRecordMeterChange (position, pollSample);
    recordTimeSignature (position, pollSample);
}

void TimelineRecorder::recordBoundary (const PositionInfo& position, int64_t sample)
{
    const auto sig = position.getTimeSignature();
    // One bar of the reported signature minus 0.05 quarter notes: 3.95 for 4/4, 2.95 for 6/8, 3.95
    // when no usable signature is reported.
    double minimumAdvance = (sig && sig->numerator > 0 && sig->denominator > 0) ? 4.0 * sig->numerator / sig->denominator - 0.05 : 3.95;

    // The bar that just ended may be shorter than the signature now reported (6/8 then
    // 4/4): its own length bounds the advance too, or its end would go unseen.
    if (! boundaries.empty() && boundaries.back().num >= 1 && boundaries.back().den >= 1)
        minimumAdvance = std::min (minimumAdvance, quartersPerBar (boundaries.back().num, boundaries.back().den) - 0.05);

    const auto barStart = position.getPpqPositionOfLastBarStart();
    if (! barStart)
        return;
    const double s = *barStart;
    // The first bar start is always new; later ones must move forward by at least minimumAdvance,
    // so re-reports and jitter add nothing.
    const bool isNewBar =
        lastBarStartPpq < 0.0 || (std::abs (s - lastBarStartPpq) >= 1e-9 && s > lastBarStartPpq + 1e-9 && s - lastBarStartPpq >= minimumAdvance);
    if (! isNewBar)
        return;

    lastBarStartPpq = s;
    RecordedBarBoundary b;
    b.sample = sample;
    b.barStartPpq = s;
    b.ppq = position.getPpqPosition().orFallback (0.0);
    b.bpm = position.getBpm().orFallback (startBpm);
    b.num = sig ? sig->numerator : startNum;
    b.den = sig ? sig->denominator : startDen;
    boundaries.push_back (b);

    if (boundaries.size() >= 2)
    {
        // The distance between bar starts names the previous bar's signature, unless the
        // signature the host reported for it already accounts for that distance (3/4, 6/8…).
        auto& previous = boundaries[boundaries.size() - 2];
        const double d = b.barStartPpq - previous.barStartPpq;
        if (d > 0.05 && ! matchesBarLength (d, previous) && matchesBarLength (d, b))
        {
            setSignature (previous, b.num, b.den); // the signature now reported fits the bar
        }
        else if (d > 0.05 && ! matchesBarLength (d, previous) && ! spansWholeBars (d, previous))
        {
            // No reported signature fits, so the distance picks a length: 5.0 quarter notes gives
            // 4/4, 2.9 gives 2/4, and under 1.5 the label stays.
            if (d >= 5.5)
                setSignature (previous, 6, 4);
            else if (d >= 3.5)
                setSignature (previous, 4, 4);
            else if (d >= 1.5)
                setSignature (previous, 2, 4);
        }
    }
}

void TimelineRecorder::tryRecordMeterChange (const PositionInfo& position, int64_t sample)
{
    const auto bpm = position.getBpm();
    if (! bpm)
        return;
    // Tempo readings within tempoTolerance of the last stored one are dropped, so only changes are
    // recorded.
    if (hasTempoBaseline && std::abs (*bpm - lastTempoBpm) <= tempoTolerance)
        return;
    hasTempoBaseline = true;
    lastTempoBpm = *bpm;
    meterEvents.push_back ({ sample, 0, *bpm, position.getPpqPosition().orFallback (0.0) });
}

void TimelineRecorder::recordTimeSignature (const PositionInfo& position, int64_t sample)
{
    const auto sig = position.getTimeSignature();
    if (! sig)
        return;
    // Only a signature different from the last stored one is recorded.
    if (! timeSigSamples.empty() && timeSigSamples.back().num == sig->numerator && timeSigSamples.back().den == sig->denominator)
        return;
    timeSigSamples.push_back ({ sample, 0, sig->numerator, sig->denominator, position.getPpqPosition().orFallback (0.0) });

    if (! boundaries.empty())
    {
        // A signature reported up to 50 ms after a bar start belongs to that bar.
        const auto within = tolerance (sampleRate, 0.05, 4096);
        auto& last = boundaries.back();
        const auto late = sample - last.sample;
        // Only the newest bar start can take the signature, and only when the report comes at or
        // after it.
        if (late >= 0 && late <= within)
            setSignature (last, sig->numerator, sig->denominator);
    }
}

void TimelineRecorder::ensureBarAnchorBeforeEnd()
{
    // A pass that saw no bar start gets one at its start with the starting meter, so the timeline
    // always has a bar 1.
    if (boundaries.empty())
        boundaries.push_back ({ passStartSample, 0.0, 0.0, startBpm, startNum, startDen });
}

void TimelineRecorder::extendByWallClock (double rate)
{
    if (! (rate > 0.0) || passStartMs == 0)
        return;
    // Measured to the pass end when it has ended, else to now.
    const uint32_t elapsed = (passEndMs != 0 ? passEndMs : nowMs()) - passStartMs;
    int64_t n = 0;
    if (elapsed != 0)
        n = roundToInt64 (rate * elapsed / 1000.0);
    else if (pollCount > 0)
        n = roundToInt64 (rate / 10.0);
    else
        return;
    // At least one sample past the start, so the pass has a length.
    maxSample = std::max (maxSample, passStartSample + std::max<int64_t> (n, 1));
}

void TimelineRecorder::endPass (double rate)
{
    passEndMs = nowMs();
    // A stop reported without a rate falls back to the rate the pass ran at.
    if (rate <= 0.0)
        rate = sampleRate;
    ensureBarAnchorBeforeEnd();
    extendByWallClock (rate);
    active = false;
    passEnded = true;
}

} // namespace tollbell
