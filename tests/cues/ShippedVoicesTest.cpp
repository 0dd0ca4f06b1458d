// The voices as built into speech.pak, against what the cue generator asks of them and
// where the renderer puts them.
#include "cues/CallVocabulary.h"
#include "cues/CueGenerator.h"
#include "cues/SectionVocabulary.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/WavRenderer.h"
#include "support/TimelineFixtures.h"
#include "timeline/MidiTimelineImporter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
constexpr BarReadingMode modes[] = { BarReadingMode::Standard, BarReadingMode::Tactical };
constexpr AnnouncementLanguage languages[] = { AnnouncementLanguage::English, AnnouncementLanguage::Chinese };
constexpr SpeechVoicePack voices[] = { SpeechVoicePack::Male, SpeechVoicePack::Female };

// Every kind of cue: bar numbers, warnings, the sections the markers name and the count-in.
std::vector<GeneratedCue> cuesFor (const ProjectTimeline& t, BarReadingMode mode, AnnouncementLanguage language)
{
    RenderSettings settings;
    settings.mode = mode;
    settings.language = language;
    settings.sections = { true, true };
    return generateCues (t, settings);
}

// How many of a bar's words stand on the grid: those of its audible numbers and warnings
// (its section's follow them, its count-in's stand on their beats).
size_t gridWordsOfBar (const std::vector<GeneratedCue>& cues, int32_t bar)
{
    size_t n = 0;
    for (const auto& cue : cues)
        if (cue.bar == bar && cue.audible && cue.kind != CueKind::Section && cue.kind != CueKind::CountIn)
            n += static_cast<size_t> (cue.atomKeys.size());
    return n;
}
} // namespace

// Bar numbers with every digit, both tempo words, and every signature of 1 to 32 beats
// over a whole note to a 64th, in both modes and languages: each atom is in both packs.
TEST (ShippedVoices, EveryAtomTheCuesCanAskForIsInBothPacks)
{
    std::vector<SongChange> changes;
    const int32_t denominators[] = { 1, 2, 4, 8, 16, 32, 64 };
    int32_t bar = 1;
    for (int32_t num = 1; num <= 32; ++num)
        for (int32_t den : denominators)
        {
            changes.push_back ({ bar, num, den, bar % 2 == 0 ? 90.0 : 120.0 });
            bar += 1;
        }
    const auto song = songOf (bar, changes);
    ASSERT_GE (song.totalBars, 100); // bar numbers use every digit

    std::set<juce::String> keys;
    for (auto mode : modes)
        for (auto language : languages)
            for (const auto& cue : cuesFor (song, mode, language))
                for (const auto& key : cue.atomKeys)
                    keys.insert (key);
    for (const char* key : { "atom/en/tempo/fast", "atom/en/tempo/slow", "atom/tempo/fast", "atom/tempo/slow", "atom/en/timesig/64",
                             "atom/timesig/64", "atom/en/military/9", "atom/military/0" })
        EXPECT_TRUE (keys.count (key) == 1) << key << " is never asked for: the song does not reach it";

    for (auto voice : voices)
    {
        SpeechAssetLibrary library;
        ASSERT_TRUE (library.load (voice)) << library.getLastError();
        for (const auto& key : keys)
        {
            const auto atom = library.getAtom (key, 48000.0);
            EXPECT_TRUE (atom.has_value() && ! atom->empty()) << key << " in voice " << static_cast<int> (voice);
        }
    }
}

// Every section word and every call a marker can give is spoken by both voices in both
// languages, the English words at every faster speed too.
TEST (ShippedVoices, EverySectionWordAndCallIsInBothPacksAndLanguages)
{
    for (auto voice : voices)
    {
        SpeechAssetLibrary library;
        ASSERT_TRUE (library.load (voice)) << library.getLastError();
        juce::StringArray keys;
        for (const bool english : { true, false })
        {
            for (const auto kind : SectionVocabulary::allKinds())
                keys.add (SectionVocabulary::atomKey (kind, english));
            for (const auto kind : CallVocabulary::allKinds())
                keys.add (CallVocabulary::atomKey (kind, english));
        }
        for (const auto& key : keys)
            for (const auto* speed : { "", "@1.15", "@1.3", "@1.5" })
            {
                if (*speed != 0 && ! key.startsWith ("atom/en/"))
                    continue;
                const auto atom = library.getAtom (key + speed, 48000.0);
                EXPECT_TRUE (atom.has_value() && ! atom->empty()) << key << speed << " in voice " << static_cast<int> (voice);
            }
    }
}

namespace
{
// A render of each song in every voice, mode and language: `check` gets the song's name, the
// song, the loaded voice, the reading and a text naming them.
template <typename Check>
void forEveryRender (const std::map<std::string, ProjectTimeline>& songs, Check&& check)
{
    for (const auto& [name, song] : songs)
        for (auto voice : voices)
        {
            SpeechAssetLibrary library;
            ASSERT_TRUE (library.load (voice)) << library.getLastError();
            for (auto mode : modes)
                for (auto language : languages)
                    check (song, library, mode, language,
                           name + " (voice " + std::to_string (static_cast<int> (voice)) + ", mode " + std::to_string (static_cast<int> (mode)) + ", "
                               + (language == AnnouncementLanguage::English ? "en" : "zh") + ")");
        }
}
} // namespace

// At 60 to 120 bpm in 4/4 every word of a bar has finished before the next one starts
// (two words at once are heard as neither), and Chinese bars stay on the eighth grid. Over the example song (120 bpm, then faster)
// and a 120 bpm song whose bars carry signature and tempo warnings.
TEST (ShippedVoices, WordsOfABarDoNotOverlapAt60To120Bpm)
{
    const auto example = MidiTimelineImporter::buildFromFile (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"), 48000.0);
    ASSERT_TRUE (example.timeline.has_value());
    const std::map<std::string, ProjectTimeline> songs {
        { "example song", *example.timeline },
        { "120 bpm with warnings", songOf (40, { { 1, 4, 4, 120.0 },
                                                 { 9, 3, 4, 100.0 },
                                                 { 13, 4, 4, 120.0 },
                                                 { 17, 4, 4, 110.0 },
                                                 { 21, 2, 4, 110.0 },
                                                 { 23, 4, 4, 60.0 },
                                                 { 31, 7, 8, 60.0 },
                                                 { 33, 4, 4, 120.0 } }) },
    };
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("cues.wav");

    int checkedBars = 0;
    forEveryRender (
        songs,
        [&] (const ProjectTimeline& song, SpeechAssetLibrary& library, BarReadingMode mode, AnnouncementLanguage language, const std::string& run)
        {
            std::map<int32_t, std::vector<std::pair<int64_t, int64_t>>> words; // bar -> (start, count)
            UiMessage error;
            const auto cues = cuesFor (song, mode, language);
            ASSERT_TRUE (WavRendererDetail::renderObserved (file, song, cues, library, error, {}, language,
                                                            [&words] (int32_t bar, int64_t start, int64_t count) {
                                                                words[bar].push_back ({ start, count });
                                                            }))
                << error;
            for (const auto& [bar, placed] : words)
            {
                const auto sig = song.timeSignatureAtBar (bar);
                const auto bpm = song.tempoAtBar (bar);
                if (sig.num != 4 || sig.den != 4 || bpm < 59.9 || bpm > 120.1 || bar >= song.totalBars)
                    continue; // (the last bar is where the project ends: a sample or two)
                ++checkedBars;
                const auto where = run + ", bar " + std::to_string (bar);
                for (size_t i = 1; i < placed.size(); ++i)
                    EXPECT_GE (placed[i].first, placed[i - 1].first + placed[i - 1].second) << where << ", word " << i + 1;

                // Chinese syllables fit their eighths: the bar keeps the eighth grid
                // instead of falling to sixteenths, where every syllable is cut short.
                const auto barStart = song.barBeatToSample (bar, 1.0);
                const auto eighth = (song.barBeatToSample (bar + 1, 1.0) - barStart) / 8;
                if (language == AnnouncementLanguage::Chinese)
                {
                    const auto onGrid = std::min (placed.size(), gridWordsOfBar (cues, bar));
                    for (size_t i = 0; i < onGrid; ++i)
                        EXPECT_EQ ((placed[i].first - barStart) % eighth, 0) << where << ", a word off the eighth grid";
                }
            }
        });
    EXPECT_GT (checkedBars, 100);
}

// On dense, fast songs (a signature or tempo change every three bars at 150 to 200 bpm),
// songs with short bars and three-digit bar numbers, and the example song, in every
// language, mode and voice: no two words of a bar sound at
// once, no sample of the WAV reaches full scale, and what gives way for room is a bar
// number or a section name, never a signature or tempo warning (said in the cue list).
TEST (ShippedVoices, DenseFastSongsNeitherClipNorSpeakWordsOverEachOther)
{
    const auto example = MidiTimelineImporter::buildFromFile (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"), 48000.0);
    ASSERT_TRUE (example.timeline.has_value());
    auto withSections = denseFastSong();
    const char* names[] = { "Verse 1", "Pre-Chorus", "CHORUS 2", "Bridge", "Middle 8", "Instrumental", "Interlude 3", "Turnaround" };
    for (int32_t bar = 2, i = 0; bar <= withSections.totalBars; bar += 4, ++i)
        withSections.markers.push_back ({ bar, names[i % 8] });
    // Short bars (1/4, 2/4, 3/4) between 4/4 bars whose tempo changes, with three-digit bar
    // numbers: a short bar has no room for the warning of the bar after it.
    auto shortBars = [] (double bpm)
    {
        std::vector<SongChange> changes { { 1, 4, 4, bpm } };
        const std::pair<int, int> shortMeters[] = { { 1, 4 }, { 2, 4 }, { 1, 4 }, { 3, 4 } };
        for (int32_t i = 0, bar = 100; bar < 140; bar += 4, ++i)
        {
            changes.push_back ({ bar, shortMeters[i % 4].first, shortMeters[i % 4].second, bpm });
            changes.push_back ({ bar + 1, 4, 4, bpm + (i % 2 != 0 ? 12.0 : -12.0) });
        }
        return songOf (140, changes);
    };
    const std::map<std::string, ProjectTimeline> songs { { "example song", *example.timeline },
                                                         { "a change every three bars at 150-200 bpm", denseFastSong() },
                                                         { "the same with a section every four bars", withSections },
                                                         { "short bars at 96 bpm", shortBars (96.0) },
                                                         { "short bars at 200 bpm", shortBars (200.0) } };
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("dense.wav");

    forEveryRender (
        songs,
        [&] (const ProjectTimeline& song, SpeechAssetLibrary& library, BarReadingMode mode, AnnouncementLanguage language, const std::string& where)
        {
            const auto cues = cuesFor (song, mode, language);
            std::map<int32_t, std::vector<std::pair<int64_t, int64_t>>> words;
            std::vector<size_t> yielded;
            UiMessage error;
            ASSERT_TRUE (WavRendererDetail::renderObserved (
                file, song, cues, library, error, {}, language,
                [&words] (int32_t bar, int64_t start, int64_t count) {
                    words[bar].push_back ({ start, count });
                },
                [&yielded] (size_t cue) { yielded.push_back (cue); }))
                << error;

            for (const auto& [bar, placed] : words)
                for (size_t i = 1; i < placed.size(); ++i)
                    EXPECT_GE (placed[i].first, placed[i - 1].first + placed[i - 1].second) << where << ", bar " << bar << ", word " << i + 1;
            for (const auto index : yielded)
                EXPECT_TRUE (cues[index].kind == CueKind::BarNumber || cues[index].kind == CueKind::Section)
                    << where << ", bar " << cues[index].bar << " \"" << cues[index].spokenText << "\"";

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
            ASSERT_NE (reader, nullptr);
            juce::AudioBuffer<float> samples (1, static_cast<int> (reader->lengthInSamples));
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
            const auto peak = samples.getMagnitude (0, 0, samples.getNumSamples());
            EXPECT_LT (peak, 32767.0f / 32768.0f) << where;
            EXPECT_GT (peak, 0.3f) << where;
        });
}
