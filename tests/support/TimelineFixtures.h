#pragma once

#include "timeline/MidiTimelineImporter.h"
#include "timeline/ProjectTimeline.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace tollbell::test
{

// A measured timeline of `bars` bars at a steady tempo and signature, every bar in the map.
inline ProjectTimeline steadyTimeline (int32_t bars, double bpm = 120.0, TimeSignature sig = {}, double rate = 48000.0)
{
    ProjectTimeline t;
    t.sampleRate = rate;
    t.totalBars = bars;
    t.tempoChanges = { { 1, 1.0, bpm, bpm } };
    t.timeSigChanges = { { 1, sig.num, sig.den } };
    const auto barLength = static_cast<int64_t> (secondsPerBeat (sig.den, bpm) * sig.num * rate);
    for (int32_t b = 1; b <= bars; ++b)
        t.barSampleMap.push_back ({ b, (b - 1) * barLength });
    t.totalSamples = bars * barLength;
    return t;
}

struct SongChange
{
    int32_t bar, num, den;
    double bpm;
};

// A MIDI file of `bars` bars with the given signature and tempo changes, imported at 48 kHz.
inline ProjectTimeline songOf (int32_t bars, const std::vector<SongChange>& changes)
{
    juce::MidiMessageSequence track;
    double tick = 0.0;
    const double ticksPerQuarter = 480.0;
    SongChange current = changes.front();
    size_t next = 0;
    for (int32_t bar = 1; bar <= bars; ++bar)
    {
        if (next < changes.size() && changes[next].bar == bar)
        {
            current = changes[next++];
            auto sig = juce::MidiMessage::timeSignatureMetaEvent (current.num, current.den);
            auto tempo = juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / current.bpm));
            track.addEvent (sig, tick);
            track.addEvent (tempo, tick);
        }
        tick += ticksPerQuarter * 4.0 * current.num / current.den;
    }
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), tick);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (static_cast<int> (ticksPerQuarter));
    midi.addTrack (track);

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("song.mid");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && midi.writeTo (out));
    }
    auto result = MidiTimelineImporter::buildFromFile (file, 48000.0);
    EXPECT_TRUE (result.timeline.has_value());
    return result.timeline.value_or (ProjectTimeline {});
}

// 32 bars with a signature and tempo change every three bars at 150 to 200 bpm: English
// bars there hold more words than fit at the words' own speed.
inline ProjectTimeline denseFastSong()
{
    std::vector<SongChange> everyThreeBars;
    const double tempos[] = { 150.0, 176.0, 200.0, 163.0, 188.0 };
    const std::pair<int, int> meters[] = { { 4, 4 }, { 3, 4 }, { 7, 8 }, { 5, 4 } };
    for (int32_t i = 0; i < 10; ++i)
        everyThreeBars.push_back ({ 1 + 3 * i, meters[i % 4].first, meters[i % 4].second, tempos[i % 5] });
    return songOf (32, everyThreeBars);
}

// 24 bars at 200 bpm whose signature changes every bar, 2/4 then 1/4: a 1/4 bar is too
// short for any warning and the bar before it has its own, so something must give way.
inline ProjectTimeline signatureChangeEveryBar()
{
    std::vector<SongChange> everyBar;
    for (int32_t bar = 1; bar <= 24; ++bar)
        everyBar.push_back ({ bar, bar % 2 == 1 ? 2 : 1, 4, 200.0 });
    return songOf (24, everyBar);
}

} // namespace tollbell::test
