#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace tollbell
{

// The position in quarter notes for a transport that reports none: integrated from the
// sample position and the reported tempo, from the project start. Ardour's LV2 host, as
// JUCE's LV2 client passes it on, gives the sample, the tempo, the signature and LV2's
// bar number (counted from 0) and no beat position (measured in Ardour 7.3); its bar
// number is made 1-based here, as the other formats count. The tempo reported with a block
// holds until the next one, so a tempo change inside a block shifts the integrated position
// by a part of a block; the host's bar number says which bar a block is in, so the position
// is held inside that bar (a bar line is crossed on the block where the host starts the bar,
// never before it). A host that also says how far into its bar the block is (Ardour's
// time:barBeat) has the position put there: the bar line, crossed between two blocks, is
// then put back on its sample as with a host that reports quarter notes.
// After a jump (back, or ahead by more than a second) the position is
// unknown until play starts at the project start again; a block without a sample or a
// positive tempo passes unchanged. Audio thread; no allocation.
class QuarterNotesFromSamples
{
public:
    void reset() noexcept;

    // `quartersIntoBar`: quarter notes since the host's bar started, when the host said so
    // with this position (HostProfile::quartersIntoBar).
    juce::AudioPlayHead::PositionInfo repair (const juce::AudioPlayHead::PositionInfo& position, double sampleRate,
                                              std::optional<double> quartersIntoBar = {}) noexcept;

private:
    // Holds the integrated position inside the bar the host says this block is in.
    void keepInsideHostBar (int64_t hostBar, const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature) noexcept;

    bool known = false;
    int64_t lastSample = 0;
    double lastBpm = 0.0;
    double ppq = 0.0;
    // The host's bar (1-based) of the last block, and where it starts in quarter notes.
    int64_t hostBar = 0;
    double hostBarStartPpq = 0.0;
    double hostBarQuarters = 4.0;
};

} // namespace tollbell
