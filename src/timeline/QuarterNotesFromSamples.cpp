#include "timeline/QuarterNotesFromSamples.h"

#include "timeline/ProjectTimeline.h"

#include <algorithm>
#include <cmath>

namespace tollbell
{

namespace
{
constexpr int64_t projectStartSamples = 2048; // as a pass starts
// How far before its bar line a position held in its bar stays: far below a sample's worth
// of quarter notes at any tempo a host plays, far above the rounding of the sums.
constexpr double insideBarMargin = 1.0e-6;
// More bars than this between two blocks is a jump, not play.
constexpr int64_t mostBarsInOneBlock = 64;

double quartersOf (const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature) noexcept
{
    if (! signature || signature->numerator < 1 || signature->denominator < 1)
        return 4.0;
    return 4.0 * signature->numerator / signature->denominator;
}
} // namespace

void QuarterNotesFromSamples::reset() noexcept
{
    known = false;
    lastSample = 0;
    lastBpm = ppq = 0.0;
    hostBar = 0;
    hostBarStartPpq = 0.0;
    hostBarQuarters = 4.0;
}

void QuarterNotesFromSamples::keepInsideHostBar (int64_t bar, const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature) noexcept
{
    if (hostBar == 0 || bar < hostBar || bar - hostBar > mostBarsInOneBlock)
    {
        // The first bar number of the pass (at the project start: bar 1 from 0), or one that
        // cannot follow the last: the integrated position alone from here.
        hostBar = bar == 1 && ppq < quartersOf (signature) ? 1 : 0;
        hostBarStartPpq = 0.0;
        hostBarQuarters = quartersOf (signature);
        return;
    }
    if (bar > hostBar)
    {
        // The host starts a bar in this block: it starts here, whatever the integration
        // says (a tempo change inside the last block may have moved it either way). Each
        // bar passed lasted the signature reported while it played.
        for (; hostBar < bar; ++hostBar)
        {
            hostBarStartPpq += hostBarQuarters;
            hostBarQuarters = quartersOf (signature);
        }
        ppq = hostBarStartPpq;
        return;
    }
    // Inside the host's bar the position never reaches the next bar line.
    hostBarQuarters = quartersOf (signature);
    ppq = std::clamp (ppq, hostBarStartPpq, hostBarStartPpq + hostBarQuarters - insideBarMargin);
}

juce::AudioPlayHead::PositionInfo QuarterNotesFromSamples::repair (const juce::AudioPlayHead::PositionInfo& position, double sampleRate,
                                                                   std::optional<double> quartersIntoBar) noexcept
{
    auto repaired = position;
    if (const auto bar = position.getBarCount(); bar && *bar >= 0 && *bar < ProjectTimeline::maxBars)
        repaired.setBarCount (*bar + 1);
    else
        repaired.setBarCount ({}); // no bar of any project
    if (position.getPpqPosition())
        return repaired;

    const auto sample = position.getTimeInSamples();
    const auto bpm = position.getBpm();
    if (! sample || ! bpm || ! (*bpm > 0.0) || ! std::isfinite (*bpm) || ! (sampleRate > 0.0) || *sample < 0)
        return repaired;

    const auto step = *sample - lastSample;
    if (! known || step < 0 || static_cast<double> (step) > sampleRate)
    {
        known = *sample <= projectStartSamples;
        ppq = 0.0;
        lastSample = 0;
        lastBpm = *bpm;
        hostBar = 0;
    }
    if (! known)
        return repaired;

    // The tempo of the last block held until this one (a change inside a block is taken
    // at the next block: at most a block's worth of the difference).
    ppq += static_cast<double> (*sample - lastSample) * lastBpm / (60.0 * sampleRate);
    lastSample = *sample;
    lastBpm = *bpm;
    if (const auto bar = repaired.getBarCount())
    {
        keepInsideHostBar (*bar, position.getTimeSignature());
        // Where the host says this block is inside its bar, when it says so.
        if (hostBar != 0 && quartersIntoBar && *quartersIntoBar >= 0.0)
            ppq = std::min (hostBarStartPpq + *quartersIntoBar, hostBarStartPpq + hostBarQuarters - insideBarMargin);
    }
    repaired.setPpqPosition (ppq);
    return repaired;
}

} // namespace tollbell
