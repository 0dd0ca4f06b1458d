#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>

namespace tollbell::test
{

// Builds Standard MIDI Files in code: meta events and notes placed at ticks.
class MidiFixture
{
public:
    explicit MidiFixture (int ticksPerQuarter = 480) { file.setTicksPerQuarterNote (ticksPerQuarter); }

    MidiFixture& tempo (double tick, int microsecondsPerQuarter) { return add (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), tick); }
    MidiFixture& signature (double tick, int num, int den) { return add (juce::MidiMessage::timeSignatureMetaEvent (num, den), tick); }
    MidiFixture& marker (double tick, const juce::String& text) { return add (juce::MidiMessage::textMetaEvent (6, text), tick); }
    MidiFixture& note (double tick) { return add (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), tick); }
    MidiFixture& add (juce::MidiMessage m, double tick)
    {
        m.setTimeStamp (tick);
        track.addEvent (m);
        return *this;
    }
    // Starts a new track; the events added so far form the previous one.
    MidiFixture& nextTrack()
    {
        file.addTrack (track);
        track.clear();
        return *this;
    }

    juce::MemoryBlock bytes()
    {
        juce::MidiFile copy (file);
        copy.addTrack (track);
        juce::MemoryOutputStream out;
        copy.writeTo (out);
        return out.getMemoryBlock();
    }

    juce::File writeTo (const juce::String& name)
    {
        auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name); // HOME is a fresh folder per test
        f.replaceWithData (bytes().getData(), bytes().getSize());
        return f;
    }

private:
    juce::MidiFile file;
    juce::MidiMessageSequence track;
};

// Raw bytes, for files no writer would produce.
inline juce::MemoryBlock rawBytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        const auto byte = static_cast<juce::uint8> (v);
        block.append (&byte, 1);
    }
    return block;
}

} // namespace tollbell::test
