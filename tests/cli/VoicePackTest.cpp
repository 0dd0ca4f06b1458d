// A voice pack of the user's own: built by the command line from recordings named by word,
// and said in place of the built-in voice, word by word. The recordings are the built-in
// voice's own atoms written out as files (code-made tones are not words).
#include "CliRun.h"
#include "VoicePackBuilder.h"
#include "cues/PcmWav.h"
#include "cues/SpeechPackReader.h"
#include "support/MidiFixtures.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tollbell;
using tollbell::test::home;
using tollbell::test::runCli;

namespace
{
const juce::var& builtInManifest()
{
    static const auto manifest = SpeechPackReader::shared().getManifest (malePackId).value_or (juce::var());
    return manifest;
}

std::vector<float> builtInAtom (const juce::String& file)
{
    const auto bytes = SpeechPackReader::shared().getAtomWavBytes (malePackId, file);
    EXPECT_TRUE (bytes.has_value()) << file;
    if (! bytes)
        return {};
    juce::MemoryInputStream in (*bytes, false);
    const auto layout = readPcmWavLayout (in);
    return layout ? readPcmWavMono (in, *layout, layout->frameCount, MonoFold::average) : std::vector<float> {};
}

// The built-in voice's words of a language written out as a user would record them, all but
// `leftOut`; returns the folder.
juce::File recordingsFolder (bool english, const juce::StringArray& leftOut)
{
    const auto folder = home().getChildFile (english ? "recordings-en" : "recordings-zh");
    folder.createDirectory();
    for (const auto& word : VoicePackBuilder::wordsOf (builtInManifest(), english))
        if (! leftOut.contains (word.stem))
        {
            const auto bytes = SpeechPackReader::shared().getAtomWavBytes (malePackId, word.file);
            folder.getChildFile (word.stem + ".wav").replaceWithData (bytes->getData(), bytes->getSize());
        }
    return folder;
}
} // namespace

// The shaping is the voice script's: an atom that already went through it comes out the same
// but for its faded ends, which the trim takes off again (the trim is the one step that is
// not idempotent: up to the 3 ms fade in and the 12 ms fade out); said faster, a word is
// shorter by about the speed and levelled alike.
TEST (VoicePack, TheBuiltInAtomsComeOutOfTheShapingAsTheyWent)
{
    ASSERT_TRUE (builtInManifest().isObject());
    constexpr float oneStep = 1.0f / 32768.0f;
    for (const auto* file :
         { "atom_en_concise_1.wav", "atom_en_concise_7.wav", "atom_en_section_chorus.wav", "atom_en_call_allin.wav", "atom_concise_3.wav" })
    {
        SCOPED_TRACE (file);
        const auto atom = builtInAtom (file);
        ASSERT_GT (atom.size(), 1000u);
        const auto again = VoicePackBuilder::shapeAtom (atom, 48000.0, 48000.0);
        ASSERT_LE (again.size(), atom.size());
        EXPECT_GE (again.size() + 720, atom.size()); // at most the fades (15 ms) taken off
        // Aligned by what the trim took from the front, the middle is the atom itself.
        size_t lead = 0;
        while (lead < atom.size() && std::abs (atom[lead]) <= 0.004f)
            ++lead;
        float worst = 0.0f, peak = 0.0f;
        for (size_t i = 144; i + 576 < again.size(); ++i)
            worst = std::max (worst, std::abs (again[i] - atom[i + lead]));
        for (const auto v : again)
            peak = std::max (peak, std::abs (v));
        EXPECT_LE (worst, 1.5f * oneStep);
        EXPECT_NEAR (peak, std::pow (10.0f, -1.0f / 20.0f), 0.002f);

        const auto faster = VoicePackBuilder::saidFaster (again, 48000.0, 1.3);
        EXPECT_NEAR (static_cast<double> (faster.size()), static_cast<double> (again.size()) / 1.3, static_cast<double> (again.size()) * 0.12);
        float fasterPeak = 0.0f;
        for (const auto v : faster)
            fasterPeak = std::max (fasterPeak, std::abs (v));
        EXPECT_NEAR (fasterPeak, std::pow (10.0f, -1.0f / 20.0f), 0.002f);
    }
}

// Built from a folder that lacks two words: the pack says the rest (and their faster forms),
// the two missing are listed with what says them instead; a render with the pack says a
// missing word exactly as the built-in voice does, the recorded ones in the pack's
// recordings; a pack of the other language, or a file that is no pack, is refused.
TEST (VoicePack, BuiltFromRecordingsItSpeaksAndTheBuiltInVoiceFillsIn)
{
    const auto folder = recordingsFolder (true, { "seven", "all-in" });
    const auto pack = home().getChildFile ("band.tbvoice");
    const auto built = runCli ({ "voice-pack", "build", folder.getFullPathName(), "-o", pack.getFullPathName(), "--name", "Band" });
    ASSERT_EQ (built.code, 0) << built.err;
    EXPECT_TRUE (built.out.contains ("missing: seven.wav (\"seven\"): the built-in English voice says it")) << built.out;
    EXPECT_TRUE (built.out.contains ("missing: all-in.wav (\"all in\"): the built-in English voice says it")) << built.out;
    EXPECT_TRUE (built.out.contains ("words:  " + juce::String (static_cast<int> (VoicePackBuilder::wordsOf (builtInManifest(), true).size()) - 2)
                                     + " recorded, 2 from the built-in English voice, 0 refused"))
        << built.out;

    const auto reader = SpeechPackReader::readFrom (pack);
    const auto manifest = reader.getManifest (VoicePackBuilder::packName);
    ASSERT_TRUE (manifest.has_value()) << reader.getLastError();
    EXPECT_EQ (manifest->getProperty ("name", {}).toString(), "Band");
    EXPECT_EQ (manifest->getProperty ("language", {}).toString(), "en");
    juce::StringArray keys;
    for (const auto& entry : *manifest->getProperty ("entries", {}).getArray())
        keys.add (entry.getProperty ("key", {}).toString());
    for (const auto* key : { "atom/en/concise/1", "atom/en/concise/1@1.15", "atom/en/concise/1@1.3", "atom/en/concise/1@1.5", "atom/en/timesig/1",
                             "atom/en/section/chorus" })
        EXPECT_TRUE (keys.contains (key)) << key;
    EXPECT_FALSE (keys.contains ("atom/en/concise/7"));

    // Eight bars of 4/4 at 120: each bar says its number alone.
    test::MidiFixture song;
    song.tempo (0, 500000).signature (0, 4, 4).marker (480 * 4 * 8, "end");
    const auto songFile = song.writeTo ("eight.mid");
    const auto builtIn = home().getChildFile ("built-in.wav"), mine = home().getChildFile ("mine.wav");
    ASSERT_EQ (runCli ({ "render", songFile.getFullPathName(), "-o", builtIn.getFullPathName() }).code, 0);
    const auto rendered = runCli ({ "render", songFile.getFullPathName(), "-o", mine.getFullPathName(), "--voice-pack", pack.getFullPathName() });
    ASSERT_EQ (rendered.code, 0) << rendered.err;
    const auto a = test::readWav (builtIn).samples, b = test::readWav (mine).samples;
    ASSERT_EQ (a.size(), b.size());
    auto bar = [] (int n) { return static_cast<size_t> ((n - 1) * 96000); };
    // Bar 7 ("seven", missing from the pack): the built-in word, sample for sample.
    EXPECT_TRUE (
        std::equal (a.begin() + static_cast<long> (bar (7)), a.begin() + static_cast<long> (bar (8)), b.begin() + static_cast<long> (bar (7))));
    // Bar 1 ("one", recorded): the pack's word, not the built-in one, as loud.
    EXPECT_FALSE (std::equal (a.begin(), a.begin() + static_cast<long> (bar (2)), b.begin()));
    auto energy = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return 10.0 * std::log10 (sum + 1.0e-12);
    };
    EXPECT_NEAR (energy (a, 0, bar (2)), energy (b, 0, bar (2)), 1.0);

    const auto chinese =
        runCli ({ "render", songFile.getFullPathName(), "-o", mine.getFullPathName(), "--voice-pack", pack.getFullPathName(), "--lang", "zh" });
    EXPECT_EQ (chinese.code, 1);
    EXPECT_TRUE (chinese.err.contains ("the voice pack speaks English; render with --lang en")) << chinese.err;
    const auto notAPack = runCli ({ "render", songFile.getFullPathName(), "-o", mine.getFullPathName(), "--voice-pack", songFile.getFullPathName() });
    EXPECT_EQ (notAPack.code, 1);
    EXPECT_TRUE (notAPack.err.contains ("not a voice pack Tollbell can read")) << notAPack.err;
}

// A recording that cannot be a word is refused, named, with why; the rest is packed.
TEST (VoicePack, RecordingsThatAreNoWordsAreRefusedByName)
{
    const auto folder = recordingsFolder (true, {});
    const auto one = builtInAtom ("atom_en_concise_1.wav");
    auto write = [&] (const juce::String& name, const std::vector<float>& samples)
    {
        const auto bytes = VoicePackBuilder::wavBytes (samples, 48000.0);
        folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    };
    write ("two.wav", std::vector<float> (48000, 0.0f));
    std::vector<float> clipped (one);
    for (size_t i = 2000; i < 2100; ++i)
        clipped[i] = 1.0f;
    write ("three.wav", clipped);
    std::vector<float> longWord;
    while (longWord.size() < 4 * 48000)
        longWord.insert (longWord.end(), one.begin(), one.end());
    write ("four.wav", longWord);
    folder.getChildFile ("five.wav").replaceWithText ("not a recording");

    const auto pack = home().getChildFile ("refused.tbvoice");
    const auto built = runCli ({ "voice-pack", "build", folder.getFullPathName(), "-o", pack.getFullPathName() });
    EXPECT_EQ (built.code, 1);
    for (const auto* line : { "refused: two.wav: it is silent", "refused: three.wav: it is clipped",
                              "refused: four.wav: it is longer than a word can be", "refused: five.wav: it is not audio Tollbell can read" })
        EXPECT_TRUE (built.err.contains (line)) << line << "\n" << built.err;
    EXPECT_TRUE (pack.existsAsFile()); // the other words are packed
    EXPECT_TRUE (built.out.contains ("4 refused")) << built.out;

    // Nothing to take, or no folder: no pack, and why.
    const auto empty = home().getChildFile ("empty");
    empty.createDirectory();
    const auto none = runCli ({ "voice-pack", "build", empty.getFullPathName(), "-o", home().getChildFile ("none.tbvoice").getFullPathName() });
    EXPECT_EQ (none.code, 1);
    EXPECT_TRUE (none.err.contains ("no recording in the folder could be taken")) << none.err;
    EXPECT_FALSE (home().getChildFile ("none.tbvoice").exists());
    EXPECT_EQ (runCli ({ "voice-pack", "build", folder.getFullPathName() }).code, 2);
}
