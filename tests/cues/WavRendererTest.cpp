#include "cues/WavRenderer.h"
#include "support/SpeechPackFixtures.h"
#include "support/TimelineFixtures.h"
#include "support/UserPreferences.h"
#include "support/WavFiles.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{

// A voice whose atom "a<L>@<level>" is a burst of L samples at that level.
class TestVoice
{
public:
    explicit TestVoice (std::vector<std::pair<int, float>> atoms)
    {
        std::vector<AtomSpec> files;
        for (const auto& [length, level] : atoms)
            files.push_back ({ key (length, level), key (length, level).replace ("@", "_") + ".wav", wavBytes ({ burst (length, level) }) });
        reader = readerFor ({ makePack (malePackId, files) });
        library = std::make_unique<SpeechAssetLibrary> (reader);
        library->load (SpeechVoicePack::Male);
    }

    static juce::String key (int length, float level) { return "a" + juce::String (length) + "@" + juce::String (level, 2); }

    SpeechPackReader reader;
    std::unique_ptr<SpeechAssetLibrary> library;
};

GeneratedCue cue (int32_t bar, CueKind kind, juce::StringArray keys, bool audible = true)
{
    GeneratedCue c;
    c.bar = bar;
    c.kind = kind;
    c.priority = static_cast<int32_t> (kind);
    c.atomKeys = std::move (keys);
    c.audible = audible;
    c.spokenText = "text";
    return c;
}

juce::File outputFile() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("out.wav"); }

std::vector<float> render (const ProjectTimeline& t, const std::vector<GeneratedCue>& cues, TestVoice& voice, AnnouncementLanguage language)
{
    UiMessage error;
    EXPECT_TRUE (renderWavFromCues (outputFile(), t, cues, *voice.library, error, {}, language)) << error;
    return readWav (outputFile()).samples;
}

// Start offsets (from the bar start) of the sounding runs inside a bar.
std::vector<int64_t> onsets (const std::vector<float>& out, int64_t from, int64_t to)
{
    std::vector<int64_t> result;
    bool sounding = false;
    for (int64_t i = from; i < to; ++i)
    {
        const bool now = std::abs (out[static_cast<size_t> (i)]) > 1e-4f;
        if (now && ! sounding)
            result.push_back (i - from);
        sounding = now;
    }
    return result;
}

std::vector<int64_t> multiples (int64_t step, int count)
{
    std::vector<int64_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back (i * step);
    return v;
}
} // namespace

TEST (WavRenderer, BarDigitsSitOnTheEighthGrid)
{
    TestVoice voice ({ { 2000, 0.5f } });
    const auto a = TestVoice::key (2000, 0.5f);
    const auto t = steadyTimeline (16);
    const auto out = render (t, { cue (12, CueKind::BarNumber, { a, a }) }, voice, AnnouncementLanguage::English);

    ASSERT_EQ (static_cast<int64_t> (out.size()), t.totalSamples);
    const auto s0 = t.barBeatToSample (12, 1.0);
    EXPECT_EQ (onsets (out, s0 - 1000, s0 + 96000), (std::vector<int64_t> { 1000, 13000 }));
    EXPECT_NEAR (out[static_cast<size_t> (s0)], 0.45f, 0.001f); // mixed at 0.9
}

TEST (WavRenderer, CrowdedBarsMoveToSixteenths)
{
    TestVoice voice ({ { 2000, 0.5f } });
    const auto a = TestVoice::key (2000, 0.5f);
    const auto t = steadyTimeline (4);
    const auto s0 = t.barBeatToSample (2, 1.0);

    for (auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
    {
        // four digits, a three-atom signature preview and a tempo word: 8 slots fill the eighths
        const std::vector<GeneratedCue> eight { cue (2, CueKind::BarNumber, { a, a, a, a }), cue (2, CueKind::TimeSigPreview, { a, a, a }),
                                                cue (2, CueKind::TempoPreview, { a }) };
        EXPECT_EQ (onsets (render (t, eight, voice, language), s0, s0 + 96000), multiples (12000, 8));

        auto nine = eight;
        nine[0].atomKeys.add (a);
        EXPECT_EQ (onsets (render (t, nine, voice, language), s0, s0 + 96000), multiples (6000, 9));
    }
}

TEST (WavRenderer, ChineseAtomsThatDoNotFitUseSixteenths)
{
    struct Case
    {
        AnnouncementLanguage language;
        int length;
        int64_t secondOnset;
    };
    const Case cases[] = {
        { AnnouncementLanguage::English, 2000, 12000 },
        { AnnouncementLanguage::English, 20000, 22400 }, // a longer English word delays the next one, a 50 ms pause after it
        { AnnouncementLanguage::Chinese, 15000, 12000 }, // within 1.35 x the 12000 room
        { AnnouncementLanguage::Chinese, 20000, 6000 },
    };
    for (const auto& c : cases)
    {
        TestVoice voice ({ { c.length, 0.2f }, { 2000, 0.3f } });
        const auto t = steadyTimeline (4);
        const auto s0 = t.barBeatToSample (2, 1.0);
        const auto out =
            render (t, { cue (2, CueKind::BarNumber, { TestVoice::key (c.length, 0.2f), TestVoice::key (2000, 0.3f) }) }, voice, c.language);

        int64_t second = -1;
        for (int64_t i = 1; i < 96000; ++i)
            if (std::abs (out[static_cast<size_t> (s0 + i)]) > 0.9f * 0.2f + 0.02f)
            {
                second = i;
                break;
            }
        EXPECT_EQ (second, c.secondOnset) << c.length;
    }
}

TEST (WavRenderer, MutedDigitsKeepTheirSlots)
{
    TestVoice voice ({ { 2000, 0.5f } });
    const auto a = TestVoice::key (2000, 0.5f);
    const auto t = steadyTimeline (16);
    const auto s0 = t.barBeatToSample (12, 1.0);
    for (auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
    {
        const auto out = render (t, { cue (12, CueKind::BarNumber, { a, a }, false), cue (12, CueKind::TempoPreview, { a }) }, voice, language);
        EXPECT_EQ (onsets (out, s0, s0 + 96000), (std::vector<int64_t> { 24000 }));
    }
}

TEST (WavRenderer, EighthGridFollowsTheSignature)
{
    struct Case
    {
        TimeSignature sig;
        int64_t barLength;
        int eighths;
    };
    const Case cases[] = { { { 6, 8 }, 72000, 6 }, { { 7, 8 }, 84000, 7 }, { { 2, 2 }, 96000, 8 }, { { 5, 4 }, 120000, 10 } };
    TestVoice voice ({ { 1000, 0.5f } });
    const auto a = TestVoice::key (1000, 0.5f);
    for (const auto& c : cases)
    {
        const auto t = steadyTimeline (4, 120.0, c.sig);
        const auto s0 = t.barBeatToSample (2, 1.0);
        ASSERT_EQ (t.barBeatToSample (3, 1.0) - s0, c.barLength);
        const auto out = render (t, { cue (2, CueKind::BarNumber, { a, a }) }, voice, AnnouncementLanguage::English);
        EXPECT_EQ (onsets (out, s0, s0 + c.barLength), (std::vector<int64_t> { 0, c.barLength / c.eighths })) << c.sig.num << "/" << c.sig.den;
    }
}

TEST (WavRenderer, AtomPreparationTrimsQuietEdgesButKeepsSilence)
{
    std::vector<float> silence (1000, 0.0f);
    WavRendererDetail::prepareAtomAudio (silence, 48000.0);
    EXPECT_EQ (silence.size(), 1000u);

    std::vector<float> padded (100, 0.001f);
    const auto body = burst (3000, 0.5f);
    padded.insert (padded.end(), body.begin(), body.end());
    padded.insert (padded.end(), 500, 0.001f);
    WavRendererDetail::prepareAtomAudio (padded, 48000.0);
    EXPECT_EQ (padded.size(), 3000u);
    EXPECT_FLOAT_EQ (padded.front(), 0.5f);
    EXPECT_EQ (padded.back(), 0.0f); // the fade ends in silence

    // A quiet tail after the last loud sample is cut to 4 ms (+1 sample).
    std::vector<float> tail = burst (1000, 0.5f);
    tail.insert (tail.end(), 2000, 0.02f);
    WavRendererDetail::prepareAtomAudio (tail, 48000.0);
    EXPECT_EQ (tail.size(), 1000u + 192u);

    std::vector<float> ramp (10, 1.0f);
    WavRendererDetail::applyLinearFadeOut (ramp, 4);
    EXPECT_EQ (ramp, (std::vector<float> { 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0 }));
}

TEST (WavRenderer, FailuresLeaveThePreviousFileAlone)
{
    EnglishUi english;
    TestVoice voice ({ { 2000, 0.5f } });
    const auto t = steadyTimeline (8);
    ASSERT_TRUE (outputFile().replaceWithText ("previous render"));

    UiMessage error;
    EXPECT_FALSE (renderWavFromCues (outputFile(), t, { cue (3, CueKind::BarNumber, { "atom/en/concise/7" }) }, *voice.library, error, {},
                                     AnnouncementLanguage::English));
    EXPECT_EQ (error.text(), "Missing speech asset: atom/en/concise/7");
    EXPECT_EQ (outputFile().loadFileAsString(), "previous render");

    int asked = 0;
    error = UiMessage::verbatim ("stale");
    const auto a = TestVoice::key (2000, 0.5f);
    EXPECT_FALSE (renderWavFromCues (
        outputFile(), t, { cue (2, CueKind::BarNumber, { a }), cue (3, CueKind::BarNumber, { a }) }, *voice.library, error,
        [&asked] { return ++asked > 3; }, AnnouncementLanguage::English));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (outputFile().loadFileAsString(), "previous render");
    // The file being written goes too: nothing of a cancelled render is left.
    EXPECT_EQ (outputFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.part"), 0);

    SpeechAssetLibrary notLoaded (voice.reader);
    EXPECT_FALSE (renderWavFromCues (outputFile(), t, {}, notLoaded, error, {}, AnnouncementLanguage::English));
    EXPECT_EQ (error.text(), "Speech library is not ready");

    auto empty = t;
    empty.totalSamples = 0;
    EXPECT_FALSE (renderWavFromCues (outputFile(), empty, {}, *voice.library, error, {}, AnnouncementLanguage::English));
    EXPECT_EQ (error.text(), "Invalid timeline length or sample rate");

    auto huge = t;
    huge.totalSamples = int64_t { 1 } << 31;
    EXPECT_FALSE (renderWavFromCues (outputFile(), huge, {}, *voice.library, error, {}, AnnouncementLanguage::English));
    EXPECT_TRUE (error.text().startsWith ("Project is too long to render"));
    EXPECT_EQ (outputFile().loadFileAsString(), "previous render");
}

TEST (WavRenderer, NoCuesGiveASilentFileOfTheProjectLength)
{
    TestVoice voice ({ { 100, 0.5f } });
    auto t = steadyTimeline (3, 120.0, {}, 44100.0);
    t.totalSamples += 17;
    UiMessage error;
    ASSERT_TRUE (renderWavFromCues (outputFile(), t, {}, *voice.library, error, {}, AnnouncementLanguage::Chinese)) << error;

    const auto wav = readWav (outputFile());
    EXPECT_EQ (wav.length, t.totalSamples);
    EXPECT_EQ (wav.channels, 1);
    EXPECT_EQ (wav.bitsPerSample, 16);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_TRUE (std::all_of (wav.samples.begin(), wav.samples.end(), [] (float x) { return x == 0.0f; }));
}

TEST (WavRenderer, EnglishWordsStopAtTheNextBarLine)
{
    TestVoice voice ({ { 45000, 0.5f } });
    const auto a = TestVoice::key (45000, 0.5f);
    const auto t = steadyTimeline (2, 240.0); // bars of 48000 samples, slots of 6000
    for (int32_t bar : { 1, 2 })
    {
        const auto out = render (t, { cue (bar, CueKind::BarNumber, { a, a }) }, voice, AnnouncementLanguage::English);
        const auto barEnd = static_cast<size_t> (bar * 48000);
        EXPECT_NE (out[barEnd - 400], 0.0f); // the second word runs up to the bar line...
        if (barEnd < out.size())
        {
            EXPECT_EQ (out[barEnd], 0.0f); // ...and not past it
        }
        EXPECT_EQ (out.size(), 96000u);
    }
}

// Wherever a word is cut short (by the next word's slot, the bar line or the end of the
// project) it has faded out just before the cut: a word stopped mid-wave clicks.
TEST (WavRenderer, AWordCutShortFadesOutBeforeTheCut)
{
    struct Case
    {
        const char* what;
        AnnouncementLanguage language;
        double bpm;
        int length;         // the word that is cut, level 0.5
        bool followed;      // a second word (level 0.2, 2000 samples) follows in the bar
        int64_t projectEnd; // samples after the bar start where the project ends, 0 = whole bars
        int64_t cut;        // where the word is cut, from the bar start
    };
    const Case cases[] = {
        { "Chinese, within 1.35 x its eighth", AnnouncementLanguage::Chinese, 120.0, 15000, true, 0, 12000 },
        { "Chinese, on the sixteenth grid", AnnouncementLanguage::Chinese, 120.0, 20000, true, 0, 6000 },
        { "Chinese, at the bar line", AnnouncementLanguage::Chinese, 240.0, 60000, false, 0, 48000 },
        { "English, at the bar line", AnnouncementLanguage::English, 240.0, 60000, false, 0, 48000 },
        { "Chinese, at the project end", AnnouncementLanguage::Chinese, 120.0, 20000, false, 5000, 5000 },
        { "English, at the project end", AnnouncementLanguage::English, 120.0, 20000, false, 5000, 5000 },
    };
    const int64_t twoMs = 96, fade = 336;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestVoice voice ({ { c.length, 0.5f }, { 2000, 0.2f } });
        auto t = steadyTimeline (3, c.bpm);
        const auto s0 = t.barBeatToSample (2, 1.0);
        if (c.projectEnd > 0)
            t.totalSamples = s0 + c.projectEnd;
        juce::StringArray keys { TestVoice::key (c.length, 0.5f) };
        if (c.followed)
            keys.add (TestVoice::key (2000, 0.2f));
        const auto out = render (t, { cue (2, CueKind::BarNumber, keys) }, voice, c.language);
        auto at = [&] (int64_t offset) { return std::abs (out[static_cast<size_t> (s0 + offset)]); };

        EXPECT_NEAR (at (c.cut - fade - 1), 0.45f, 0.001f); // full level until the fade
        float lastTwoMs = 0.0f;
        for (int64_t i = c.cut - twoMs; i < c.cut; ++i)
            lastTwoMs = std::max (lastTwoMs, at (i));
        EXPECT_LE (lastTwoMs, 0.45f * static_cast<float> (twoMs) / static_cast<float> (fade));
        EXPECT_EQ (at (c.cut - 1), 0.0f);
        if (c.followed)
        {
            EXPECT_NEAR (at (c.cut), 0.9f * 0.2f, 0.001f); // the next word starts at the cut
        }
    }
}

// A bar whose English words do not all fit before its end: first the bar number's tails
// give way (down to 80 % of each word; a warning's words stay whole), then the bar number
// gives way to the warnings; warnings
// that still do not fit begin in the bar before, said whole, and end before the bar line
// of the change (the bar's number then comes after them). The words never sound together,
// so loud words never pass full scale. (This voice has no faster words.)
TEST (WavRenderer, EnglishPreviewsYieldWhenTheBarsWordsDoNotFit)
{
    TestVoice voice ({ { 12000, 1.0f }, { 6000, 1.0f } });
    const auto word = TestVoice::key (12000, 1.0f), shortWord = TestVoice::key (6000, 1.0f);
    const auto t = steadyTimeline (3, 120.0); // bars of 96000 samples
    struct Case
    {
        const char* what;
        int barWords, signatureWords, tempoWords;
        std::vector<CueKind> yielded;
        bool warningsBeginEarly = false;
    };
    const Case cases[] = {
        { "everything fits", 2, 3, 1, {} },                                              // 72000 of 96000
        { "the bar number's tails give way, the warnings stay whole", 5, 3, 1, {} },     // 108000; the number at 80 %: 48000 + 48000
        { "the bar number gives way to the warnings", 5, 4, 2, { CueKind::BarNumber } }, // 132000 x 0.8 > 96000; 72000 fits
        { "a bar number longer than its bar gives way", 12, 1, 1, { CueKind::BarNumber } },
        { "warnings longer than their bar begin in the bar before", 1, 11, 1, {}, true }, // 144000 > 96000 / 0.8
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto words = [&word] (int n)
        {
            juce::StringArray keys;
            for (int i = 0; i < n; ++i)
                keys.add (word);
            return keys;
        };
        const std::vector<GeneratedCue> cues { cue (1, CueKind::BarNumber, { shortWord }), cue (2, CueKind::BarNumber, words (c.barWords)),
                                               cue (2, CueKind::TimeSigPreview, words (c.signatureWords)),
                                               cue (2, CueKind::TempoPreview, words (c.tempoWords)), cue (3, CueKind::BarNumber, { shortWord }) };
        std::vector<std::pair<int64_t, int64_t>> placed;
        std::vector<size_t> yielded;
        int64_t firstWordOfBar2 = std::numeric_limits<int64_t>::max();
        UiMessage error;
        ASSERT_TRUE (WavRendererDetail::renderObserved (
            outputFile(), t, cues, *voice.library, error, {}, AnnouncementLanguage::English,
            [&] (int32_t bar, int64_t start, int64_t count)
            {
                placed.push_back ({ start, count });
                if (bar == 2)
                    firstWordOfBar2 = std::min (firstWordOfBar2, start);
            },
            [&yielded] (size_t index) { yielded.push_back (index); }))
            << error;

        std::vector<CueKind> yieldedKinds;
        for (auto index : yielded)
            yieldedKinds.push_back (cues[index].kind);
        EXPECT_EQ (yieldedKinds, c.yielded);
        for (size_t i = 1; i < placed.size(); ++i)
            EXPECT_GE (placed[i].first, placed[i - 1].first + placed[i - 1].second) << "word " << i + 1;
        EXPECT_EQ (placed.back().first, 192000); // the next bar's word on its bar line
        EXPECT_EQ (firstWordOfBar2 < 96000, c.warningsBeginEarly) << firstWordOfBar2;
        EXPECT_EQ (placed.size(), static_cast<size_t> (2 + c.signatureWords + c.tempoWords + (c.yielded.empty() ? c.barWords : 0)));

        const auto out = readWav (outputFile()).samples;
        EXPECT_LT (*std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }), 0.91f);
    }

    // The public form lists the yielded cues by their place in the list.
    std::vector<size_t> yielded { 7 };
    UiMessage error;
    ASSERT_TRUE (renderWavFromCues (outputFile(), t,
                                    { cue (2, CueKind::BarNumber, { word, word, word, word, word }),
                                      cue (2, CueKind::TimeSigPreview, { word, word, word, word }), cue (2, CueKind::TempoPreview, { word, word }) },
                                    *voice.library, error, {}, AnnouncementLanguage::English, &yielded));
    EXPECT_EQ (yielded, std::vector<size_t> { 0 });

    // And the warnings begun a bar early, said whole: here both of bar 2's.
    std::vector<size_t> early;
    juce::StringArray elevenWords;
    for (int i = 0; i < 11; ++i)
        elevenWords.add (word);
    ASSERT_TRUE (renderWavFromCues (outputFile(), t,
                                    { cue (1, CueKind::BarNumber, { shortWord }), cue (2, CueKind::BarNumber, { word }),
                                      cue (2, CueKind::TimeSigPreview, elevenWords), cue (2, CueKind::TempoPreview, { word }) },
                                    *voice.library, error, {}, AnnouncementLanguage::English, &yielded, &early));
    EXPECT_TRUE (yielded.empty());
    EXPECT_EQ (early, (std::vector<size_t> { 2, 3 }));
}

// A signature number the voice has no atom of is said in number words from the atoms it
// has, instead of failing the render; a key that has no number words still fails it.
TEST (WavRenderer, SignatureNumbersWithoutAnAtomAreSaidInNumberWords)
{
    std::vector<AtomSpec> files;
    const std::pair<const char*, int> atoms[] = { { "atom/en/timesig/3", 3000 },   { "atom/en/timesig/4", 4000 }, { "atom/en/concise/0", 5000 },
                                                  { "atom/timesig/3", 3000 },      { "atom/timesig/10", 1000 },   { "atom/timesig/beat", 2000 },
                                                  { "atom/en/timesig/beat", 2000 } };
    for (const auto& [key, length] : atoms)
        files.push_back ({ key, juce::String (key).replace ("/", "_") + ".wav", wavBytes ({ burst (length, 0.5f) }) });
    const auto reader = readerFor ({ makePack (malePackId, files) });
    SpeechAssetLibrary library (reader);
    ASSERT_TRUE (library.load (SpeechVoicePack::Male));

    struct Case
    {
        const char* key;
        AnnouncementLanguage language;
        int64_t spoken; // samples of speech, the pieces one after the other
    };
    const Case cases[] = {
        { "atom/en/timesig/33", AnnouncementLanguage::English, 6000 },   // three three
        { "atom/en/timesig/304", AnnouncementLanguage::English, 12000 }, // three oh four
        { "atom/timesig/33", AnnouncementLanguage::Chinese, 7000 },      // 三十三
        { "atom/timesig/13", AnnouncementLanguage::Chinese, 4000 },      // 十三
    };
    const auto t = steadyTimeline (3, 60.0); // bars of 192000 samples: everything fits
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        GeneratedCue preview = cue (2, CueKind::TimeSigPreview, { c.key });
        std::vector<std::pair<int64_t, int64_t>> placed;
        UiMessage error;
        ASSERT_TRUE (WavRendererDetail::renderObserved (outputFile(), t, { preview }, library, error, {}, c.language,
                                                        [&placed] (int32_t, int64_t start, int64_t count) {
                                                            placed.push_back ({ start, count });
                                                        }))
            << error;
        ASSERT_EQ (placed.size(), 1u);
        EXPECT_NEAR (static_cast<double> (placed[0].second), static_cast<double> (c.spoken), 0.02 * static_cast<double> (c.spoken));
    }

    UiMessage error;
    EXPECT_FALSE (renderWavFromCues (outputFile(), t, { cue (2, CueKind::TimeSigPreview, { "atom/en/timesig/5" }) }, library, error, {},
                                     AnnouncementLanguage::English));
    EXPECT_TRUE (error.text().contains ("atom/en/timesig/5")) << error;
    EXPECT_FALSE (renderWavFromCues (outputFile(), t, { cue (2, CueKind::TimeSigPreview, { "atom/en/timesig/55" }) }, library, error, {},
                                     AnnouncementLanguage::English));
    EXPECT_TRUE (error.text().contains ("atom/en/timesig/55")) << error;
}

// A count-in word sounds on its beat's sample and stops (faded) at the next beat, every
// beat counted; the bar's section is spoken only where it ends before the first count (a
// pickup's count-in leaves room before it), in both languages.
TEST (WavRenderer, EveryCountWordSoundsOnItsBeatAndASectionOnlyBeforeTheFirst)
{
    TestVoice voice ({ { 10000, 0.5f }, { 30000, 0.5f }, { 70000, 0.5f } });
    const auto shortWord = TestVoice::key (10000, 0.5f), longWord = TestVoice::key (30000, 0.5f), section = TestVoice::key (70000, 0.5f);
    const auto t = steadyTimeline (4, 120.0); // bars of 96000, beats of 24000
    auto countOf = [&] (const juce::String& key, int32_t firstBeat = 1)
    {
        std::vector<GeneratedCue> counts;
        for (int32_t beat = firstBeat; beat <= 4; ++beat)
        {
            auto c = cue (2, CueKind::CountIn, { key });
            c.beat = beat;
            c.samplePosition = 96000 + (beat - 1) * 24000;
            counts.push_back (c);
        }
        return counts;
    };
    struct Case
    {
        const char* what;
        std::vector<GeneratedCue> cues;
        std::vector<std::pair<int64_t, int64_t>> placed; // in bar 2: start, count
        std::vector<int32_t> yieldedBeats;
    };
    auto withSection = [&] (const juce::String& key, std::vector<GeneratedCue> counts)
    {
        counts.insert (counts.begin(), cue (2, CueKind::Section, { key }));
        return counts;
    };
    const Case cases[] = {
        { "each count on its beat", countOf (shortWord), { { 96000, 10000 }, { 120000, 10000 }, { 144000, 10000 }, { 168000, 10000 } }, {} },
        { "a count longer than its beat is cut at the next",
          countOf (longWord),
          { { 96000, 24000 }, { 120000, 24000 }, { 144000, 24000 }, { 168000, 24000 } },
          {} },
        { "a section where the count begins on the bar line",
          withSection (shortWord, countOf (shortWord)),
          { { 96000, 10000 }, { 120000, 10000 }, { 144000, 10000 }, { 168000, 10000 } },
          { 0 } },
        { "a pickup's count-in: the section before its first count",
          withSection (shortWord, countOf (shortWord, 3)),
          { { 96000, 10000 }, { 144000, 10000 }, { 168000, 10000 } },
          {} },
        { "a section that would still sound on the first count",
          withSection (section, countOf (shortWord, 3)),
          { { 144000, 10000 }, { 168000, 10000 } },
          { 0 } },
    };
    for (const auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (language == AnnouncementLanguage::English ? " (en)" : " (zh)"));
            std::vector<std::pair<int64_t, int64_t>> placed;
            std::vector<size_t> yielded;
            UiMessage error;
            ASSERT_TRUE (WavRendererDetail::renderObserved (
                outputFile(), t, c.cues, *voice.library, error, {}, language,
                [&placed] (int32_t, int64_t start, int64_t count) {
                    placed.push_back ({ start, count });
                },
                [&yielded] (size_t index) { yielded.push_back (index); }))
                << error;
            EXPECT_EQ (placed, c.placed);
            std::vector<int32_t> yieldedBeats;
            for (const auto index : yielded)
                yieldedBeats.push_back (c.cues[index].kind == CueKind::CountIn ? c.cues[index].beat : 0);
            EXPECT_EQ (yieldedBeats, c.yieldedBeats);
        }
}

// A bar's calls are said after its section's name, each after the words before it have
// ended; when they do not all fit, the section gives way before a call does (English); a
// call kept silent takes no place, so the bar sounds as it did without it.
TEST (WavRenderer, CallsFollowTheSectionAndOutlastItForRoom)
{
    TestVoice voice ({ { 10000, 0.5f }, { 70000, 0.5f } });
    const auto shortWord = TestVoice::key (10000, 0.5f), longWord = TestVoice::key (70000, 0.5f);
    const auto t = steadyTimeline (4, 120.0); // bars of 96000
    auto placedFor = [&] (const std::vector<GeneratedCue>& cues, std::vector<CueKind>& yieldedKinds)
    {
        std::vector<std::pair<int64_t, int64_t>> placed;
        UiMessage error;
        EXPECT_TRUE (WavRendererDetail::renderObserved (
            outputFile(), t, cues, *voice.library, error, {}, AnnouncementLanguage::English,
            [&placed] (int32_t, int64_t start, int64_t count) {
                placed.push_back ({ start, count });
            },
            [&] (size_t index) { yieldedKinds.push_back (cues[index].kind); }))
            << error;
        return placed;
    };

    std::vector<CueKind> yielded;
    const auto inOrder = placedFor (
        { cue (2, CueKind::BarNumber, { shortWord }), cue (2, CueKind::Section, { shortWord }), cue (2, CueKind::Call, { shortWord }) }, yielded);
    ASSERT_EQ (inOrder.size(), 3u);
    EXPECT_EQ (inOrder[0].first, 96000);
    EXPECT_GE (inOrder[1].first, inOrder[0].first + inOrder[0].second);
    EXPECT_GE (inOrder[2].first, inOrder[1].first + inOrder[1].second);
    EXPECT_LE (inOrder[2].first + inOrder[2].second, 192000);
    EXPECT_TRUE (yielded.empty());

    const auto crowded = placedFor (
        { cue (2, CueKind::BarNumber, { shortWord }), cue (2, CueKind::Section, { longWord }), cue (2, CueKind::Call, { longWord }) }, yielded);
    EXPECT_EQ (yielded, std::vector<CueKind> { CueKind::Section });
    ASSERT_EQ (crowded.size(), 2u);
    EXPECT_EQ (crowded[1].second, 70000); // the call, whole

    yielded.clear();
    const auto withSilentCall = placedFor (
        { cue (2, CueKind::BarNumber, { shortWord }), cue (2, CueKind::Section, { shortWord }), cue (2, CueKind::Call, { longWord }, false) },
        yielded);
    const auto withoutCall = placedFor ({ cue (2, CueKind::BarNumber, { shortWord }), cue (2, CueKind::Section, { shortWord }) }, yielded);
    EXPECT_EQ (withSilentCall, withoutCall);
    EXPECT_TRUE (yielded.empty());
}

// A bar counted from its bar line (a count into a section) keeps no warning of its own: the
// warning is begun in the bar before, said whole, and ends before the first count; the
// counts sound on their beats; in both languages.
TEST (WavRenderer, ACountedBarsWarningIsSaidBeforeTheCount)
{
    TestVoice voice ({ { 10000, 0.5f } });
    const auto word = TestVoice::key (10000, 0.5f);
    const auto t = steadyTimeline (4, 120.0); // bars of 96000, beats of 24000
    std::vector<GeneratedCue> cues { cue (1, CueKind::BarNumber, { word }) };
    auto silentNumber = cue (2, CueKind::BarNumber, { word }, false);
    silentNumber.yielded = true;
    cues.push_back (silentNumber);
    for (int32_t beat = 1; beat <= 4; ++beat)
    {
        auto c = cue (2, CueKind::CountIn, { word });
        c.beat = beat;
        c.samplePosition = 96000 + (beat - 1) * 24000;
        cues.push_back (c);
    }
    cues.push_back (cue (2, CueKind::TempoPreview, { word }));
    for (const auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
    {
        SCOPED_TRACE (language == AnnouncementLanguage::English ? "en" : "zh");
        std::vector<std::pair<int64_t, int64_t>> placed;
        std::vector<CueKind> yielded, early;
        UiMessage error;
        ASSERT_TRUE (WavRendererDetail::renderObserved (
            outputFile(), t, cues, *voice.library, error, {}, language,
            [&placed] (int32_t, int64_t start, int64_t count) {
                placed.push_back ({ start, count });
            },
            [&] (size_t index) { yielded.push_back (cues[index].kind); }, [&] (size_t index) { early.push_back (cues[index].kind); }))
            << error;
        EXPECT_TRUE (yielded.empty());
        EXPECT_EQ (early, std::vector<CueKind> { CueKind::TempoPreview });
        ASSERT_EQ (placed.size(), 6u); // bar 1's number and the warning, then the four counts
        EXPECT_EQ (placed[0].first, 0);
        EXPECT_GE (placed[1].first, placed[0].first + placed[0].second);
        EXPECT_LE (placed[1].first + placed[1].second, 96000);
        for (int beat = 0; beat < 4; ++beat)
            EXPECT_EQ (placed[static_cast<size_t> (2 + beat)].first, 96000 + beat * 24000);
    }
}

// A call inside a bar is said whole, as late as it still ends before its marker: after the
// bar's number when there is room (on a beat or between two); the bar's number gives way to
// it before it gives way (English), a section after it never does for it; with no room in
// its bar even alone (or in a bar counted from its line) it is begun in the bar before and
// the bar's own words follow it.
TEST (WavRenderer, ACallInsideABarEndsBeforeItsMarker)
{
    TestVoice voice ({ { 10000, 0.5f } });
    const auto word = TestVoice::key (10000, 0.5f);
    const auto t = steadyTimeline (4, 120.0); // bars of 96000, beats of 24000
    auto callAt = [&] (int64_t marker)
    {
        auto c = cue (2, CueKind::Call, { word });
        c.priority = static_cast<int32_t> (CueKind::TempoPreview);
        c.samplePosition = c.endsBefore = marker;
        return c;
    };
    using Placed = std::vector<std::pair<int64_t, int64_t>>;
    struct Case
    {
        const char* what;
        AnnouncementLanguage language;
        std::vector<GeneratedCue> cues;
        Placed placed;
        std::vector<CueKind> yielded, early;
    };
    const auto en = AnnouncementLanguage::English, zh = AnnouncementLanguage::Chinese;
    const auto one = cue (1, CueKind::BarNumber, { word }), two = cue (2, CueKind::BarNumber, { word });
    const auto section = cue (2, CueKind::Section, { word });
    std::vector<GeneratedCue> counted { one, callAt (108000) }; // bar 2 counted from its line
    for (int32_t beat = 1; beat <= 4; ++beat)
    {
        auto c = cue (2, CueKind::CountIn, { word });
        c.beat = beat;
        c.samplePosition = 96000 + (beat - 1) * 24000;
        counted.push_back (c);
    }
    const Case cases[] = {
        { "on beat 3", en, { one, two, callAt (96000 + 48000) }, { { 0, 10000 }, { 96000, 10000 }, { 134000, 10000 } }, {}, {} },
        { "on beat 3 (zh)", zh, { one, two, callAt (96000 + 48000) }, { { 0, 10000 }, { 96000, 10000 }, { 134000, 10000 } }, {}, {} },
        { "between beats 3 and 4", en, { one, two, callAt (96000 + 60000) }, { { 0, 10000 }, { 96000, 10000 }, { 146000, 10000 } }, {}, {} },
        { "an eighth after the line: the number gives way",
          en,
          { one, two, callAt (108000) },
          { { 0, 10000 }, { 98000, 10000 } },
          { CueKind::BarNumber },
          {} },
        { "the section after it keeps its place",
          en,
          { one, two, callAt (108000), section },
          { { 0, 10000 }, { 98000, 10000 }, { 110400, 10000 } },
          { CueKind::BarNumber },
          {} },
        { "no room even alone: begun in the bar before",
          en,
          { one, two, callAt (101000) },
          { { 0, 10000 }, { 91000, 10000 }, { 101000, 10000 } },
          {},
          { CueKind::Call } },
        { "no room after the number (zh): begun in the bar before",
          zh,
          { one, two, callAt (108000) },
          { { 0, 10000 }, { 98000, 10000 }, { 108000, 10000 } },
          {},
          { CueKind::Call } },
        { "in a counted bar: ending before the first count",
          zh,
          counted,
          { { 0, 10000 }, { 86000, 10000 }, { 96000, 10000 }, { 120000, 10000 }, { 144000, 10000 }, { 168000, 10000 } },
          {},
          { CueKind::Call } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Placed placed;
        std::vector<CueKind> yielded, early;
        UiMessage error;
        ASSERT_TRUE (WavRendererDetail::renderObserved (
            outputFile(), t, c.cues, *voice.library, error, {}, c.language,
            [&placed] (int32_t, int64_t start, int64_t count) {
                placed.push_back ({ start, count });
            },
            [&] (size_t index) { yielded.push_back (c.cues[index].kind); }, [&] (size_t index) { early.push_back (c.cues[index].kind); }))
            << error;
        EXPECT_EQ (placed, c.placed);
        EXPECT_EQ (yielded, c.yielded);
        EXPECT_EQ (early, c.early);
        for (const auto& [start, count] : placed) // nothing said over anything else
            for (const auto& [otherStart, otherCount] : placed)
                if (start < otherStart)
                {
                    EXPECT_LE (start + count, otherStart);
                }
    }
}

// A full bar at 200 bpm (57,600 samples): as the words grow (beyond what shortening the
// tails leaves room for), the section gives way first, then the bar number, then the call;
// the warnings stay (signature > tempo > call > bar number > section).
TEST (WavRenderer, AFullBarAt200BpmGivesWayByPriority)
{
    TestVoice voice ({ { 14000, 0.5f }, { 18000, 0.5f }, { 24000, 0.5f } });
    const auto t = steadyTimeline (4, 200.0);
    struct Case
    {
        int length;
        std::vector<CueKind> yielded;
    };
    const Case cases[] = { { 14000, { CueKind::Section } },
                           { 18000, { CueKind::Section, CueKind::BarNumber } },
                           { 24000, { CueKind::Section, CueKind::BarNumber, CueKind::Call } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto word = TestVoice::key (c.length, 0.5f);
        const std::vector<GeneratedCue> cues { cue (2, CueKind::BarNumber, { word }), cue (2, CueKind::TimeSigPreview, { word }),
                                               cue (2, CueKind::TempoPreview, { word }), cue (2, CueKind::Section, { word }),
                                               cue (2, CueKind::Call, { word }) };
        std::vector<CueKind> yielded;
        int64_t lastEnd = 0;
        UiMessage error;
        ASSERT_TRUE (WavRendererDetail::renderObserved (
            outputFile(), t, cues, *voice.library, error, {}, AnnouncementLanguage::English,
            [&lastEnd] (int32_t, int64_t start, int64_t count) { lastEnd = std::max (lastEnd, start + count); },
            [&] (size_t index) { yielded.push_back (cues[index].kind); }))
            << error;
        EXPECT_EQ (yielded, c.yielded);
        EXPECT_LE (lastEnd, 2 * 57600); // every word ends before the next bar line
    }
}
