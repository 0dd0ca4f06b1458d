#include "timeline/BarStartFromSignature.h"

#include <cmath>

namespace tollbell
{

namespace
{
constexpr double projectStartQuarters = 0.05; // a pass starts before this position
constexpr double backwardJumpQuarters = 0.25; // as the bar tracker counts a jump back
constexpr double sameQuarter = 1.0e-6;
// The longest block a host plays (8,192 samples at 8 kHz, with room): an advance it
// explains at the reported tempo is playing on, not a jump ahead, however many short bars
// it covers (1/128 at 2,048 samples; 1/16 at 8,192 samples above 176 bpm).
constexpr double longestBlockSeconds = 1.1;
// More bars than this in one block are a jump ahead whatever the tempo says (and the walk
// through them stays short on the audio thread).
constexpr double mostBarsInOneBlock = 64.0;

double lengthOf (const juce::AudioPlayHead::TimeSignature& sig) noexcept
{
    return static_cast<double> (sig.numerator) * 4.0 / static_cast<double> (sig.denominator);
}
} // namespace

void BarStartFromSignature::reset() noexcept
{
    known = false;
    barStart = barLength = furthest = 0.0;
    lastPpq = -1.0;
    stretchCount = 0;
}

bool BarStartFromSignature::placeInKnownBars (double ppq) noexcept
{
    if (stretchCount == 0 || ppq > furthest + barLength + sameQuarter)
        return false;
    size_t i = stretchCount;
    while (i > 1 && stretches[i - 1].start > ppq + sameQuarter)
        --i;
    const auto& stretch = stretches[i - 1];
    barLength = stretch.length;
    barStart = stretch.start + std::floor ((ppq - stretch.start + sameQuarter) / stretch.length) * stretch.length;
    return true;
}

juce::AudioPlayHead::PositionInfo BarStartFromSignature::repair (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    auto repaired = position;
    repaired.setPpqPositionOfLastBarStart ({});
    const auto ppq = position.getPpqPosition();
    const auto sig = position.getTimeSignature();
    if (! ppq || ! sig || sig->numerator <= 0 || sig->denominator <= 0 || ! std::isfinite (*ppq) || *ppq < 0.0)
        return repaired;

    const bool jumpedBack = lastPpq >= 0.0 && *ppq - lastPpq < -backwardJumpQuarters;
    const auto bpm = position.getBpm();
    const double blockQuarters = bpm && std::isfinite (*bpm) && *bpm > 0.0 ? *bpm / 60.0 * longestBlockSeconds : 0.0;
    const bool playedOn =
        known && barLength > 0.0 && lastPpq >= 0.0 && *ppq - lastPpq <= blockQuarters && (*ppq - barStart) / barLength <= mostBarsInOneBlock;
    const bool jumpedAhead = known && *ppq > barStart + 2.0 * barLength && ! playedOn;
    lastPpq = *ppq;

    if (*ppq < projectStartQuarters && (! known || jumpedBack))
    {
        // Played from the project start: the bars are learnt afresh (the map may have
        // changed since an earlier play).
        reset();
        lastPpq = *ppq;
        known = true;
        barLength = lengthOf (*sig);
        stretches[0] = { 0.0, barLength };
        stretchCount = 1;
    }
    else if (jumpedBack || jumpedAhead)
    {
        known = placeInKnownBars (*ppq);
    }
    if (! known)
        return repaired;

    // Bars that began since the last block; the one the position is in takes the reported
    // signature (a host changes the signature on a bar start), unless the bars there are
    // known from before a jump back.
    while (*ppq >= barStart + barLength - sameQuarter)
    {
        barStart += barLength;
        if (barStart > furthest + sameQuarter)
        {
            furthest = barStart;
            const auto length = lengthOf (*sig);
            if (std::abs (length - barLength) > sameQuarter)
            {
                if (stretchCount == maxStretches)
                {
                    known = false; // more signature changes than remembered
                    return repaired;
                }
                stretches[stretchCount++] = { barStart, length };
            }
            barLength = length;
        }
        else if (! placeInKnownBars (barStart))
        {
            known = false;
            return repaired;
        }
    }
    repaired.setPpqPositionOfLastBarStart (barStart);
    return repaired;
}

} // namespace tollbell
