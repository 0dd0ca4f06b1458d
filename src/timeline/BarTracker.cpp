/*
 * Counts bars from the host's transport. A bar is counted when the position enters the start
 * window of a bar start other than the last one seen; the count then either goes up by one or is
 * taken from the host's bar count while a resync is pending. A jump back of more than a quarter of
 * a quarter note forgets the count and asks for a resync.
 */
#include "timeline/BarTracker.h"

namespace tollbell
{

namespace
{
// Negative because the test is ppq - lastPpq below it: 8.0 to 7.7 is a jump back, 8.0 to 7.8 is
// not.
constexpr double backwardJumpQuarters = -0.25; // more than a sixteenth note back
constexpr double barStartWindowBeats = 0.1;
} // namespace

void BarTracker::reset (bool resync) noexcept
{
    lastBarStartPpq = -1.0;
    lastPpq = -1.0;
    bar = 0;
    hasBar = false;
    wasAtBarStart = false;
    resyncFromHost = resync;
}

void BarTracker::checkBackwardJump (double ppq) noexcept
{
    if (lastPpq >= 0.0 && ppq - lastPpq < backwardJumpQuarters)
    {
        lastBarStartPpq = -1.0;
        bar = 0;
        hasBar = false;
        wasAtBarStart = false;
        resyncFromHost = true;
    }
    lastPpq = ppq;
}

std::optional<BarTracker::Result> BarTracker::update (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    const auto sig = position.getTimeSignature();
    const auto barStart = position.getPpqPositionOfLastBarStart();
    const auto ppqPosition = position.getPpqPosition();
    if (! sig || ! barStart || ! ppqPosition || sig->numerator <= 0 || sig->denominator <= 0)
        return std::nullopt;

    const double ppq = *ppqPosition;
    const double start = *barStart;
    checkBackwardJump (ppq);

    const double beat = 4.0 / sig->denominator;
    const bool atBarStart = (ppq - start >= 0.0) && (ppq - start < barStartWindowBeats * beat);
    const auto hostCount = position.getBarCount();

    // wasAtBarStart keeps several blocks in one window from counting the same bar twice, and the
    // lastBarStartPpq test means the first block after a reset never counts.
    if (atBarStart && ! wasAtBarStart && lastBarStartPpq >= 0.0 && std::abs (start - lastBarStartPpq) > 1e-9)
    {
        if (resyncFromHost && hostCount)
            bar = hostBarFromCount (*hostCount);
        else if (hasBar)
            bar = bar + 1;
        else
            bar = 1;
        if (bar < 1)
            bar = 1;
        hasBar = true;
    }

    lastBarStartPpq = start;
    wasAtBarStart = atBarStart;

    if (resyncFromHost && hostCount)
    {
        const auto b = hostBarFromCount (*hostCount);
        if (b > 0)
        {
            bar = b;
            hasBar = true;
        }
    }

    if (! hasBar)
        return std::nullopt;
    return Result { bar, atBarStart, beat * sig->numerator };
}

} // namespace tollbell
