#include "timeline/BarStartFromSignature.h"

#include <cmath>

namespace tollbell
{

namespace
{
constexpr double projectStartQuarters = 0.05; // a pass starts before this position
constexpr double backwardJumpQuarters = 0.25; // as the bar tracker counts a jump back
constexpr double sameQuarter = 1.0e-6;

double lengthOf (const juce::AudioPlayHead::TimeSignature& sig) noexcept
{
    return static_cast<double> (sig.numerator) * 4.0 / static_cast<double> (sig.denominator);
}
} // namespace

void BarStartFromSignature::reset() noexcept
{
    known = false;
    barStart = barLength = 0.0;
    lastPpq = -1.0;
}

juce::AudioPlayHead::PositionInfo BarStartFromSignature::repair (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    auto repaired = position;
    repaired.setPpqPositionOfLastBarStart ({});
    const auto ppq = position.getPpqPosition();
    const auto sig = position.getTimeSignature();
    if (! ppq || ! sig || sig->numerator <= 0 || sig->denominator <= 0 || ! std::isfinite (*ppq))
        return repaired;

    if (lastPpq >= 0.0 && *ppq - lastPpq < -backwardJumpQuarters)
        reset();
    lastPpq = *ppq;

    if (! known)
    {
        if (*ppq < 0.0 || *ppq >= projectStartQuarters)
            return repaired;
        known = true;
        barStart = 0.0;
        barLength = lengthOf (*sig);
    }

    // Bars that began since the last block; the one the position is in takes the reported
    // signature (a host changes the signature on a bar start).
    while (*ppq >= barStart + barLength - sameQuarter)
    {
        barStart += barLength;
        barLength = lengthOf (*sig);
    }
    repaired.setPpqPositionOfLastBarStart (barStart);
    return repaired;
}

} // namespace tollbell
