#include "timeline/QuarterNotesFromSamples.h"

#include <cmath>

namespace tollbell
{

namespace
{
constexpr int64_t projectStartSamples = 2048; // as a pass starts
} // namespace

void QuarterNotesFromSamples::reset() noexcept
{
    known = false;
    lastSample = 0;
    lastBpm = ppq = 0.0;
}

juce::AudioPlayHead::PositionInfo QuarterNotesFromSamples::repair (const juce::AudioPlayHead::PositionInfo& position, double sampleRate) noexcept
{
    auto repaired = position;
    if (const auto bar = position.getBarCount())
        repaired.setBarCount (*bar + 1);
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
    }
    if (! known)
        return repaired;

    // The tempo of the last block held until this one (a change inside a block is taken
    // at the next block: at most a block's worth of the difference).
    ppq += static_cast<double> (*sample - lastSample) * lastBpm / (60.0 * sampleRate);
    lastSample = *sample;
    lastBpm = *bpm;
    repaired.setPpqPosition (ppq);
    return repaired;
}

} // namespace tollbell
