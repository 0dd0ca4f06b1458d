#pragma once

namespace juce
{
class AudioProcessor;
}

namespace tollbell
{

// What a host says of its position beyond what JUCE's clients pass on. Ardour's LV2 host
// sends the beat within the bar (time:barBeat) with every position and no beat position
// (time:beat), and JUCE 7's LV2 client reads time:beat only: without the bar's beat, a bar
// line could only be put where the host's bar number changes, up to a block late.
//
// The LV2 entry point keeps one record an instance. Before each run it writes what the last
// time:Position of that run said (the one JUCE's client takes for the block's position);
// the processor reads it in processBlock, on the same thread, inside that run.
struct HostPositionDetail
{
    bool hasBarBeat = false;
    double barBeat = 0.0; // beats of the signature's unit since the bar's start

    // The processor that took the record (set by its constructor).
    const juce::AudioProcessor* owner = nullptr;
};

// The LV2 entry point offers the record of the instance it is making just before JUCE's
// client makes the processor; the processor's constructor takes it (null in every other
// format). The entry point makes one instance at a time.
void offerHostPositionDetail (HostPositionDetail* detail) noexcept;
HostPositionDetail* takeOfferedHostPositionDetail() noexcept;

} // namespace tollbell
