// The renderer's output for a table of projects, pinned by checksums: tempo and meter
// changes, pickups, both languages, crowded sixteenth grids, words running to the next bar
// line, a last bar of one sample. Recorded from the whole-buffer renderer, which the
// streaming one matched byte for byte; recorded again when English words began to wait
// for the word before them and words cut short began to fade out before the cut (the
// "steady" project has neither and kept its sums), and again for the two English projects
// whose bars hold more words than fit, when words' tails and then previews began to give
// way instead of being spoken over the bar number or cut by the bar line; and again for
// the English projects whose words run into each other, when a 50 ms pause between them
// where it fits began to keep them apart.
#include "cues/WavRenderer.h"
#include "support/SpeechPackFixtures.h"
#include "support/TimelineFixtures.h"
#include "timeline/MidiTimelineImporter.h"

#include <gtest/gtest.h>

#include <map>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// Atoms of a few lengths, each a burst with its own level.
struct Voice
{
    static inline const std::vector<std::pair<int, float>> atoms {
        { 300, 0.2f }, { 2000, 0.5f }, { 9000, 0.35f }, { 30000, 0.6f }, { 45000, 0.45f }
    };

    Voice()
    {
        std::vector<AtomSpec> files;
        for (const auto& [length, level] : atoms)
            files.push_back ({ key (length), "a" + juce::String (length) + ".wav", wavBytes ({ burst (length, level) }) });
        reader = readerFor ({ makePack (malePackId, files) });
        library = std::make_unique<SpeechAssetLibrary> (reader);
        library->load (SpeechVoicePack::Male);
    }
    static juce::String key (int length) { return "a" + juce::String (length); }

    SpeechPackReader reader;
    std::unique_ptr<SpeechAssetLibrary> library;
};

GeneratedCue cue (int32_t bar, CueKind kind, std::initializer_list<int> lengths, bool audible = true)
{
    GeneratedCue c;
    c.bar = bar;
    c.kind = kind;
    c.priority = static_cast<int32_t> (kind);
    for (int length : lengths)
        c.atomKeys.add (Voice::key (length));
    c.audible = audible;
    c.spokenText = "cue";
    return c;
}

// Every bar a number of one to three words, a tempo or signature warning on some, a muted
// number now and then.
std::vector<GeneratedCue> everyBar (int32_t bars, std::initializer_list<int> word)
{
    std::vector<GeneratedCue> cues;
    const std::vector<int> w (word);
    for (int32_t bar = 1; bar <= bars; ++bar)
    {
        const int n = 1 + bar % 3;
        GeneratedCue c = cue (bar, CueKind::BarNumber, {}, bar % 7 != 0);
        for (int i = 0; i < n; ++i)
            c.atomKeys.add (Voice::key (w[static_cast<size_t> ((bar + i) % static_cast<int32_t> (w.size()))]));
        cues.push_back (c);
        if (bar % 5 == 0)
            cues.push_back (cue (bar, CueKind::TempoPreview, { 9000, 2000 }));
        if (bar % 8 == 3)
            cues.push_back (cue (bar, CueKind::TimeSigPreview, { 2000, 300, 2000 }));
    }
    return cues;
}

// FNV-1a over the file's bytes, with the length.
juce::String fingerprint (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        h = (h ^ static_cast<uint8_t> (bytes[i])) * 1099511628211ull;
    return juce::String::toHexString (static_cast<juce::int64> (h)) + "/" + juce::String (static_cast<juce::int64> (bytes.getSize()));
}

struct Project
{
    const char* name;
    ProjectTimeline timeline;
    std::vector<GeneratedCue> cues;
};

std::vector<Project> projects()
{
    std::vector<Project> list;
    list.push_back ({ "steady", steadyTimeline (40), everyBar (40, { 2000, 9000, 300 }) });

    const auto song = MidiTimelineImporter::buildFromFile (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"), 48000.0);
    list.push_back ({ "song with changes and a pickup", *song.timeline, everyBar (song.timeline->totalBars, { 2000, 9000, 30000 }) });

    auto crowded = everyBar (24, { 2000, 300 });
    for (int32_t bar = 2; bar <= 24; bar += 3)
        crowded.push_back (cue (bar, CueKind::BarNumber, { 2000, 2000, 9000, 2000, 300, 2000 }));
    // In bar order, as the generator gives them.
    std::stable_sort (crowded.begin(), crowded.end(), [] (const GeneratedCue& a, const GeneratedCue& b) { return a.bar < b.bar; });
    list.push_back ({ "crowded 7/8 at 200", steadyTimeline (24, 200.0, { 7, 8 }), crowded });

    list.push_back ({ "words to the bar line", steadyTimeline (12, 240.0), everyBar (12, { 45000, 30000 }) });

    auto oneSample = steadyTimeline (6, 150.0, { 3, 4 }, 44100.0);
    oneSample.totalSamples = oneSample.barBeatToSample (6, 1.0) + 1;
    list.push_back ({ "last bar of one sample", oneSample, everyBar (6, { 30000, 9000 }) });
    return list;
}
} // namespace

TEST (WavRendererEquivalence, EveryProjectRendersTheSameBytesAsBefore)
{
    Voice voice;
    // FNV-1a / length of each file.
    const std::map<std::string, const char*> expected {
        { "steady / en", "40c9c1887709b956/7680104" },
        { "steady / zh", "40c9c1887709b956/7680104" },
        { "song with changes and a pickup / en", "d7e9cbc867adeb12/3483530" },
        { "song with changes and a pickup / zh", "b6db2f363b45808f/3483530" },
        { "crowded 7/8 at 200 / en", "3d976f120a6d1136/2419304" },
        { "crowded 7/8 at 200 / zh", "6297a5a292445306/2419304" },
        { "words to the bar line / en", "7d266fd3238adf08/1152104" }, // its bar numbers give way to the warnings
        { "words to the bar line / zh", "d6eece96997487/1152104" },
        { "last bar of one sample / en", "5507547941509728/529306" }, // its warnings said whole
        { "last bar of one sample / zh", "1fea543e5b2e1149/529306" },
    };
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("render.wav");
    for (const auto& project : projects())
        for (const auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
        {
            const auto name = std::string (project.name) + (language == AnnouncementLanguage::English ? " / en" : " / zh");
            SCOPED_TRACE (name);
            UiMessage error;
            ASSERT_TRUE (renderWavFromCues (file, project.timeline, project.cues, *voice.library, error, {}, language)) << error;
            const auto sum = fingerprint (file);
            const auto found = expected.find (name);
            ASSERT_NE (found, expected.end());
            EXPECT_EQ (sum, juce::String (found->second));
        }
}
