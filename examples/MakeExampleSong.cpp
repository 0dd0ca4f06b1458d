// Writes examples/example-song.mid: a small song with a two-beat pickup, a tempo change
// and a time-signature change, with a click on every beat so it can be heard in a DAW.
//
//   pickup (bar 0): two quarter notes before bar 1, 120 bpm
//   bars 1-8:   4/4, 120 bpm     markers "Intro" at bar 1, "Verse 1" at bar 5
//   bars 9-12:  4/4, 140 bpm     marker "Chorus" at bar 9
//   bars 13-16: 3/4, 140 bpm     marker "Verse 2" at bar 15
//   bars 17-20: 4/4, 140 bpm, then the song ends on bar 21's downbeat
//
// Usage: tollbell_make_example OUT.mid

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>

#include "ToolUsage.h"

int main (int argc, char** argv)
{
    if (tollbell::tools::answeredHelpOrVersion (argc, argv, "tollbell_make_example",
                                                "usage: tollbell_make_example OUT.mid\n"
                                                "Writes the example song (tempo, metre and section changes) as a Standard MIDI File.\n"))
        return 0;
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUT.mid\n", argv[0]);
        return 2;
    }

    constexpr int tpq = 480;
    juce::MidiMessageSequence conductor, clicks;
    auto at = [] (juce::MidiMessageSequence& seq, juce::MidiMessage m, int tick)
    {
        m.setTimeStamp (tick);
        seq.addEvent (m);
    };

    int tick = 0;
    at (conductor, juce::MidiMessage::tempoMetaEvent (500000), 0); // 120 bpm
    auto click = [&] (int beatTicks, bool downbeat)
    {
        at (clicks, juce::MidiMessage::noteOn (10, downbeat ? 76 : 77, (juce::uint8) (downbeat ? 110 : 80)), tick);
        at (clicks, juce::MidiMessage::noteOff (10, downbeat ? 76 : 77), tick + tpq / 4);
        tick += beatTicks;
    };

    // Pickup: the first signature comes after two beats, so those beats are bar 0.
    click (tpq, false);
    click (tpq, false);
    at (conductor, juce::MidiMessage::timeSignatureMetaEvent (4, 4), tick);
    at (conductor, juce::MidiMessage::textMetaEvent (6, "1.1"), tick);
    at (conductor, juce::MidiMessage::textMetaEvent (6, "Intro"), tick); // the later marker of a bar names it

    auto bars = [&] (int count, int beats)
    {
        for (int b = 0; b < count; ++b)
            for (int beat = 0; beat < beats; ++beat)
                click (tpq, beat == 0);
    };

    bars (4, 4);
    at (conductor, juce::MidiMessage::textMetaEvent (6, "Verse 1"), tick);
    bars (4, 4);
    at (conductor, juce::MidiMessage::tempoMetaEvent (428571), tick); // 140 bpm at bar 9
    at (conductor, juce::MidiMessage::textMetaEvent (6, "Chorus"), tick);
    bars (4, 4);
    at (conductor, juce::MidiMessage::timeSignatureMetaEvent (3, 4), tick); // 3/4 at bar 13
    bars (2, 3);
    at (conductor, juce::MidiMessage::textMetaEvent (6, "Verse 2"), tick);
    bars (2, 3);
    at (conductor, juce::MidiMessage::timeSignatureMetaEvent (4, 4), tick); // 4/4 at bar 17
    bars (4, 4);
    at (clicks, juce::MidiMessage::noteOn (10, 49, (juce::uint8)100), tick); // final crash on bar 21
    at (clicks, juce::MidiMessage::noteOff (10, 49), tick + tpq);

    conductor.updateMatchedPairs();
    clicks.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (tpq);
    file.addTrack (conductor);
    file.addTrack (clicks);

    juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1]))));
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! file.writeTo (stream))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf ("wrote %s\n", out.getFullPathName().toRawUTF8());
    return 0;
}
