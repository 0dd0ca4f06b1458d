/*
 * Drives a processor the way a host does while recording. play feeds every block the simulator
 * yields for a sample range through processBlock on the audio thread, and stop sends a single
 * stopped block. Rig binds a processor to a fake play head at 48 kHz, with a recorder clock read
 * from its now field, which play advances when given &now.
 */
#pragma once

#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/TransportSimulator.h"

namespace tollbell::test
{
// Plays the simulated blocks through processBlock on an audio thread.
inline void play (TollbellAudioProcessor& p, FakePlayHead& head, const TransportSimulator& sim, int64_t from, int64_t to, int64_t* now = nullptr)
{
    onAudioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (const auto& block : sim.play (from, to))
            {
                if (now != nullptr)
                    *now = block.sample;
                head.position = block.position;
                p.processBlock (buffer, midi);
            }
        });
}

inline void stop (TollbellAudioProcessor& p, FakePlayHead& head, const TransportSimulator& sim, int64_t at)
{
    onAudioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            head.position = sim.positionAt (at, false);
            p.processBlock (buffer, midi);
        });
}

struct Rig
{
    explicit Rig (HostKind kind)
        : Rig (HostTraits::of (kind))
    {
    }
    explicit Rig (const HostTraits& host)
        : processor (host)
    {
        // The clock turns now into milliseconds plus one: now 48000 gives 1 + 1000 = 1001, and now
        // 0 gives 1.
        processor.getRecordingPass().setRecorderClock ([this] { return static_cast<uint32_t> (1 + now * 1000 / 48000); });
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 512);
    }

    int64_t now = 0;
    TollbellAudioProcessor processor;
    FakePlayHead head;
};

} // namespace tollbell::test
