#include "cues/CueGenerator.h"
#include "support/TimelineFixtures.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

#include <set>

#include <map>
#include <tuple>

using namespace tollbell;
using test::EnglishUi;
using test::songOf;
using test::steadyTimeline;
using test::u;

namespace
{

const GeneratedCue* findCue (const std::vector<GeneratedCue>& cues, int32_t bar, CueKind kind)
{
    for (const auto& c : cues)
        if (c.bar == bar && c.kind == kind)
            return &c;
    return nullptr;
}

std::vector<GeneratedCue> generate (const ProjectTimeline& t, AnnouncementLanguage language = AnnouncementLanguage::English,
                                    BarReadingMode mode = BarReadingMode::Standard, BarCueOptions bars = {}, PreviewCueOptions previews = {})
{
    return generateCues (t, mode, bars, previews, language);
}

int countKind (const std::vector<GeneratedCue>& cues, CueKind kind)
{
    return static_cast<int> (std::count_if (cues.begin(), cues.end(), [kind] (const GeneratedCue& c) { return c.kind == kind; }));
}
} // namespace

TEST (CueGenerator, InvalidTimelineGivesNoCues) { EXPECT_TRUE (generate (ProjectTimeline {}).empty()); }

TEST (CueGenerator, BarNumbersInEveryReadingModeAndLanguage)
{
    struct Case
    {
        int32_t bar;
        BarReadingMode mode;
        AnnouncementLanguage language;
        const char* text;
        std::vector<const char*> keys;
    };
    const Case cases[] = {
        { 10, BarReadingMode::Standard, AnnouncementLanguage::English, "oneo", { "atom/en/concise/1", "atom/en/concise/0" } },
        { 12, BarReadingMode::Standard, AnnouncementLanguage::English, "onetwo", { "atom/en/concise/1", "atom/en/concise/2" } },
        { 35, BarReadingMode::Tactical, AnnouncementLanguage::English, "treefife", { "atom/en/military/3", "atom/en/military/5" } },
        { 99, BarReadingMode::Tactical, AnnouncementLanguage::English, "ninerniner", { "atom/en/military/9", "atom/en/military/9" } },
        { 19, BarReadingMode::Tactical, AnnouncementLanguage::Chinese, "幺勾", { "atom/military/1", "atom/military/9" } },
        { 70, BarReadingMode::Tactical, AnnouncementLanguage::Chinese, "拐洞", { "atom/military/7", "atom/military/0" } },
        { 12, BarReadingMode::Standard, AnnouncementLanguage::Chinese, "一二", { "atom/concise/1", "atom/concise/2" } },
        { 100, BarReadingMode::Standard, AnnouncementLanguage::Chinese, "一零零", { "atom/concise/1", "atom/concise/0", "atom/concise/0" } },
    };

    const auto timeline = steadyTimeline (100);
    for (const auto& c : cases)
    {
        const auto cues = generate (timeline, c.language, c.mode);
        const auto* cue = findCue (cues, c.bar, CueKind::BarNumber);
        ASSERT_NE (cue, nullptr);
        EXPECT_EQ (cue->spokenText, u (c.text));
        EXPECT_EQ (cue->label, juce::String (c.bar));
        EXPECT_EQ (cue->atomKeys, juce::StringArray (c.keys.data(), static_cast<int> (c.keys.size())));
        EXPECT_EQ (cue->samplePosition, timeline.barBeatToSample (c.bar, 1.0));
        EXPECT_EQ (cue->beat, 1);
        EXPECT_EQ (cue->priority, 0);
        EXPECT_TRUE (cue->audible);
    }
}

TEST (CueGenerator, CustomStartEndAndMutedBars)
{
    const auto timeline = steadyTimeline (12);

    BarCueOptions fromFive;
    fromFive.useCustomStartBar = true;
    fromFive.customStartBar = 5;
    const auto shifted = generate (timeline, AnnouncementLanguage::English, BarReadingMode::Standard, fromFive);
    EXPECT_EQ (findCue (shifted, 4, CueKind::BarNumber), nullptr);
    ASSERT_NE (findCue (shifted, 5, CueKind::BarNumber), nullptr);
    EXPECT_EQ (findCue (shifted, 5, CueKind::BarNumber)->spokenText, "one");
    EXPECT_EQ (findCue (shifted, 5, CueKind::BarNumber)->atomKeys[0], "atom/en/concise/1");
    EXPECT_EQ (findCue (shifted, 5, CueKind::BarNumber)->samplePosition, timeline.barBeatToSample (5, 1.0));
    EXPECT_EQ (countKind (shifted, CueKind::BarNumber), 8);

    BarCueOptions muted;
    muted.announceBars = false;
    muted.useCustomEndBar = true;
    muted.customEndBar = 8;
    const auto silent = generate (timeline, AnnouncementLanguage::English, BarReadingMode::Standard, muted);
    EXPECT_EQ (countKind (silent, CueKind::BarNumber), 8);
    for (const auto& c : silent)
        EXPECT_FALSE (c.audible);
}

TEST (CueGenerator, FirstBarFollowsTheMeasuredRange)
{
    auto t = steadyTimeline (10);
    t.barSampleMap.erase (t.barSampleMap.begin(), t.barSampleMap.begin() + 3); // bars 4..10 measured
    t.analysisStartBar = 6;
    const auto cues = generate (t);
    EXPECT_EQ (cues.front().bar, 4);
    EXPECT_EQ (countKind (cues, CueKind::BarNumber), 7);
}

TEST (CueGenerator, TempoChangeIsAnnouncedOneBarAheadAfterTheBarNumber)
{
    auto t = steadyTimeline (16);
    t.tempoChanges.push_back ({ 9, 1.0, 140.0, 140.0 });

    for (auto [language, word, key] : { std::tuple { AnnouncementLanguage::English, "fast", "atom/en/tempo/fast" },
                                        std::tuple { AnnouncementLanguage::Chinese, "快", "atom/tempo/fast" } })
    {
        const auto cues = generate (t, language);
        ASSERT_EQ (countKind (cues, CueKind::TempoPreview), 1);
        const auto preview = std::find_if (cues.begin(), cues.end(), [] (const GeneratedCue& c) { return c.kind == CueKind::TempoPreview; });
        EXPECT_EQ (preview->bar, 8);
        EXPECT_EQ (preview->spokenText, u (word));
        EXPECT_EQ (preview->label, u (word));
        EXPECT_EQ (preview->atomKeys, juce::StringArray (key));
        EXPECT_EQ (preview->priority, 2);
        ASSERT_NE (preview, cues.begin());
        EXPECT_EQ (std::prev (preview)->bar, 8);
        EXPECT_EQ (std::prev (preview)->kind, CueKind::BarNumber);
    }
}

TEST (CueGenerator, SmallChangesAfterAnEarlierChangeAreNotAnnounced)
{
    auto t = steadyTimeline (16);
    t.tempoChanges.push_back ({ 9, 1.0, 121.5, 121.5 });
    t.tempoChanges.push_back ({ 12, 1.0, 123.0, 123.0 });
    const auto cues = generate (t);
    ASSERT_EQ (countKind (cues, CueKind::TempoPreview), 1);
    EXPECT_NE (findCue (cues, 8, CueKind::TempoPreview), nullptr);

    // A slow ramp of small steps announces every third changing bar.
    auto ramp = steadyTimeline (20);
    for (int32_t b = 5; b <= 14; ++b)
        ramp.tempoChanges.push_back ({ b, 1.0, 120.0 + 0.2 * (b - 4), 0.0 });
    std::vector<int32_t> announced;
    for (const auto& c : generate (ramp))
        if (c.kind == CueKind::TempoPreview)
            announced.push_back (c.bar);
    EXPECT_EQ (announced, (std::vector<int32_t> { 4, 7, 10, 13 }));
}

TEST (CueGenerator, SignatureChangeIsAnnouncedInBothLanguages)
{
    auto t = steadyTimeline (12);
    t.timeSigChanges.push_back ({ 5, 3, 4 });
    t.timeSigChanges.push_back ({ 7, 3, 4 }); // repeats the signature in force: no cue
    t.timeSigChanges.push_back ({ 9, 12, 8 });

    const auto english = generate (t, AnnouncementLanguage::English);
    const auto* threeFour = findCue (english, 4, CueKind::TimeSigPreview);
    ASSERT_NE (threeFour, nullptr);
    EXPECT_EQ (threeFour->spokenText, "three four time");
    EXPECT_EQ (threeFour->label, "3/4");
    EXPECT_EQ (threeFour->atomKeys, (juce::StringArray { "atom/en/timesig/3", "atom/en/timesig/4", "atom/en/timesig/beat" }));
    EXPECT_EQ (threeFour->priority, 1);
    EXPECT_EQ (findCue (english, 6, CueKind::TimeSigPreview), nullptr);
    EXPECT_EQ (findCue (english, 8, CueKind::TimeSigPreview)->atomKeys[0], "atom/en/timesig/12");
    EXPECT_EQ (findCue (english, 8, CueKind::TimeSigPreview)->spokenText, "twelve eight time");

    const auto chinese = generate (t, AnnouncementLanguage::Chinese);
    EXPECT_EQ (findCue (chinese, 4, CueKind::TimeSigPreview)->spokenText, u ("四三拍"));
    EXPECT_EQ (findCue (chinese, 4, CueKind::TimeSigPreview)->atomKeys,
               (juce::StringArray { "atom/timesig/4", "atom/timesig/3", "atom/timesig/beat" }));
    EXPECT_EQ (findCue (chinese, 8, CueKind::TimeSigPreview)->spokenText, u ("八十二拍"));
}

TEST (CueGenerator, SlowDownsWinTheAnnouncementForABar)
{
    struct Case
    {
        const char* name;
        std::vector<TempoChange> changes;
        const char* expected;
    };
    const Case cases[] = {
        // bar-start slow-down offered first, then a mid-bar speed-up for the same bar
        { "slow stays", { { 1, 1.0, 120, 0 }, { 9, 1.0, 100, 0 }, { 9, 3.0, 130, 0 } }, "slow" },
        // bar-start speed-up offered first, then a mid-bar slow-down replaces it
        { "slow replaces", { { 1, 1.0, 120, 0 }, { 9, 1.0, 140, 0 }, { 9, 3.0, 110, 0 } }, "slow" },
        // two speed-ups: the larger wins
        { "larger wins", { { 1, 1.0, 120, 0 }, { 9, 1.0, 130, 0 }, { 9, 3.0, 160, 0 } }, "fast" },
    };
    for (const auto& c : cases)
    {
        auto t = steadyTimeline (16);
        t.tempoChanges = c.changes;
        const auto cues = generate (t);
        EXPECT_EQ (countKind (cues, CueKind::TempoPreview), 1) << c.name;
        const auto* preview = findCue (cues, 8, CueKind::TempoPreview);
        ASSERT_NE (preview, nullptr) << c.name;
        EXPECT_EQ (preview->spokenText, c.expected) << c.name;
    }

    // The return to tempo after a slow-down inside the previous bar is not announced.
    auto t = steadyTimeline (16);
    t.tempoChanges = { { 1, 1.0, 120, 0 }, { 8, 3.0, 90, 0 }, { 9, 1.0, 120, 0 } };
    const auto cues = generate (t);
    EXPECT_EQ (findCue (cues, 8, CueKind::TempoPreview), nullptr);
    ASSERT_NE (findCue (cues, 7, CueKind::TempoPreview), nullptr); // the slow-down itself
    EXPECT_EQ (findCue (cues, 7, CueKind::TempoPreview)->spokenText, "slow");
}

TEST (CueGenerator, AnnouncedTempoDecidesTheDirection)
{
    auto t = steadyTimeline (16);
    t.tempoChanges.push_back ({ 9, 1.0, 140.0, 100.0 }); // announced as a slow-down
    const auto cues = generate (t);
    const auto* preview = findCue (cues, 8, CueKind::TempoPreview);
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->spokenText, "slow");
}

TEST (CueGenerator, CustomEndBarSuppressesLaterPreviews)
{
    auto t = steadyTimeline (16);
    t.tempoChanges.push_back ({ 9, 1.0, 140.0, 0.0 });
    t.timeSigChanges.push_back ({ 10, 3, 4 });
    BarCueOptions endAtEight;
    endAtEight.useCustomEndBar = true;
    endAtEight.customEndBar = 8;
    const auto cues = generate (t, AnnouncementLanguage::English, BarReadingMode::Standard, endAtEight);
    EXPECT_EQ (countKind (cues, CueKind::TempoPreview), 0);
    EXPECT_EQ (countKind (cues, CueKind::TimeSigPreview), 0);
    EXPECT_EQ (countKind (cues, CueKind::BarNumber), 8);
}

TEST (CueGenerator, PreviewSwitchesOnlyMuteAndOrderIsStable)
{
    auto t = steadyTimeline (16);
    t.tempoChanges.push_back ({ 9, 1.0, 140.0, 0.0 });
    t.timeSigChanges.push_back ({ 9, 3, 4 });
    PreviewCueOptions off { false, false };
    const auto cues = generate (t, AnnouncementLanguage::English, BarReadingMode::Standard, {}, off);

    std::vector<CueKind> atBar8;
    for (const auto& c : cues)
        if (c.bar == 8)
        {
            atBar8.push_back (c.kind);
            EXPECT_EQ (c.audible, c.kind == CueKind::BarNumber);
        }
    EXPECT_EQ (atBar8, (std::vector<CueKind> { CueKind::BarNumber, CueKind::TimeSigPreview, CueKind::TempoPreview }));
    EXPECT_TRUE (std::is_sorted (cues.begin(), cues.end(),
                                 [] (const GeneratedCue& a, const GeneratedCue& b)
                                 { return std::tie (a.samplePosition, a.bar, a.priority) < std::tie (b.samplePosition, b.bar, b.priority); }));
}

TEST (CueGenerator, NumberWords)
{
    EXPECT_EQ (englishNumberWord (1), "one");
    EXPECT_EQ (englishNumberWord (16), "sixteen");
    EXPECT_EQ (englishNumberWord (17), "17");
    EXPECT_EQ (englishNumberWord (-2), "-2");
    EXPECT_EQ (chineseNumber (10), u ("十"));
    EXPECT_EQ (chineseNumber (16), u ("十六"));
    EXPECT_EQ (chineseNumber (32), "32");
    EXPECT_EQ (tempoPreviewAtomKeys (120, 120.01, AnnouncementLanguage::English), juce::StringArray());
    EXPECT_EQ (tempoPreviewAtomKeys (120, 119, AnnouncementLanguage::Chinese), juce::StringArray ("atom/tempo/slow"));
    EXPECT_EQ (timeSigAtomKey (64, AnnouncementLanguage::English), "atom/timesig/64");
}

namespace
{
// A measured timeline of `bars` bars in one signature and tempo, with a pickup bar 0 of
// `pickupBeats` beats before bar 1 when that is above 0.
ProjectTimeline withPickup (int32_t bars, TimeSignature sig, double bpm, int pickupBeats)
{
    auto t = steadyTimeline (bars, bpm, sig);
    if (pickupBeats <= 0)
        return t;
    const auto beat = static_cast<int64_t> (secondsPerBeat (sig.den, bpm) * t.sampleRate);
    const auto pickup = pickupBeats * beat;
    for (auto& entry : t.barSampleMap)
        entry.sample += pickup;
    t.barSampleMap.insert (t.barSampleMap.begin(), { 0, 0 });
    t.tempoChanges.front().bar = 0;
    t.totalSamples += pickup;
    return t;
}

RenderSettings sectionSettings (bool countIn, AnnouncementLanguage language = AnnouncementLanguage::English, BarCueOptions bars = {})
{
    RenderSettings s;
    s.bars = bars;
    s.sections = { true, countIn };
    s.language = language;
    return s;
}

std::vector<const GeneratedCue*> cuesOfKind (const std::vector<GeneratedCue>& cues, CueKind kind)
{
    std::vector<const GeneratedCue*> found;
    for (const auto& c : cues)
        if (c.kind == kind)
            found.push_back (&c);
    return found;
}

BarCueOptions startingAt (int32_t bar)
{
    BarCueOptions bars;
    bars.useCustomStartBar = true;
    bars.customStartBar = bar;
    return bars;
}
} // namespace

// The count-in counts the beats of the bar before the first counted bar, each on the
// sample the timeline maps that beat to: a whole bar before a custom start bar in 4/4, 3/4,
// 6/8 and 7/8, and a pickup's beats counted as the bar's last ones.
TEST (CueGenerator, TheCountInSpeaksEachBeatOfTheBarBeforeTheFirstCountedBarOnItsSample)
{
    struct Case
    {
        const char* what;
        ProjectTimeline timeline;
        BarCueOptions bars;
        int32_t countBar;
        std::vector<int32_t> numbers;
    };
    const Case cases[] = {
        { "4/4 before a custom start", withPickup (8, { 4, 4 }, 120.0, 0), startingAt (3), 2, { 1, 2, 3, 4 } },
        { "3/4 before a custom start", withPickup (8, { 3, 4 }, 96.0, 0), startingAt (5), 4, { 1, 2, 3 } },
        { "6/8 before a custom start", withPickup (8, { 6, 8 }, 120.0, 0), startingAt (2), 1, { 1, 2, 3, 4, 5, 6 } },
        { "7/8 before a custom start", withPickup (8, { 7, 8 }, 150.0, 0), startingAt (4), 3, { 1, 2, 3, 4, 5, 6, 7 } },
        { "a two-beat pickup of 4/4", withPickup (8, { 4, 4 }, 120.0, 2), {}, 0, { 3, 4 } },
        { "a one-beat pickup of 3/4", withPickup (8, { 3, 4 }, 90.0, 1), {}, 0, { 3 } },
        { "a whole pickup bar of 6/8", withPickup (8, { 6, 8 }, 120.0, 6), {}, 0, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (countInBarOf (c.timeline, c.bars), c.countBar);
        for (const auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
        {
            const auto cues = generateCues (c.timeline, sectionSettings (true, language, c.bars));
            const auto counts = cuesOfKind (cues, CueKind::CountIn);
            ASSERT_EQ (counts.size(), c.numbers.size());
            const auto sig = c.timeline.timeSigChanges.front().signature();
            const auto beat = secondsPerBeat (sig.den, c.timeline.tempoChanges.front().bpm) * c.timeline.sampleRate;
            const auto nextBar = c.timeline.barBeatToSample (c.countBar + 1, 1.0);
            for (size_t i = 0; i < counts.size(); ++i)
            {
                const auto number = c.numbers[i];
                EXPECT_EQ (counts[i]->bar, c.countBar);
                EXPECT_EQ (counts[i]->beat, number);
                // On the timeline's own beat, which lies a whole number of beats before the next bar.
                const auto expected = c.numbers.size() == static_cast<size_t> (sig.num) && c.countBar >= 1
                                          ? c.timeline.barBeatToSample (c.countBar, number)
                                          : nextBar - roundToInt64 (static_cast<double> (sig.num - number + 1) * beat);
                EXPECT_EQ (counts[i]->samplePosition, expected) << "beat " << number;
                EXPECT_NEAR (static_cast<double> (nextBar - counts[i]->samplePosition), static_cast<double> (sig.num - number + 1) * beat, 1.0);
                EXPECT_TRUE (counts[i]->audible);
                EXPECT_EQ (counts[i]->atomKeys,
                           juce::StringArray (language == AnnouncementLanguage::English ? "atom/en/timesig/" + juce::String (number)
                                                                                        : "atom/timesig/" + juce::String (number)));
                EXPECT_EQ (counts[i]->spokenText, language == AnnouncementLanguage::English ? englishNumberWord (number) : chineseNumber (number));
            }
        }
    }
}

// Across a tempo and signature change at the first counted bar, the count keeps the count
// bar's own tempo and signature.
TEST (CueGenerator, TheCountInKeepsItsOwnBarsTempoAcrossAChangeAtTheFirstCountedBar)
{
    const auto song = songOf (12, { { 1, 4, 4, 120.0 }, { 5, 3, 4, 80.0 } });
    const auto cues = generateCues (song, sectionSettings (true, AnnouncementLanguage::English, startingAt (5)));
    const auto counts = cuesOfKind (cues, CueKind::CountIn);
    ASSERT_EQ (counts.size(), 4u);
    for (size_t i = 0; i < counts.size(); ++i)
    {
        EXPECT_EQ (counts[i]->samplePosition, song.barBeatToSample (4, static_cast<double> (i + 1)));
        EXPECT_EQ (counts[i]->samplePosition, song.barBeatToSample (4, 1.0) + static_cast<int64_t> (i) * 24000); // 120 bpm quarters
    }
    EXPECT_EQ (song.barBeatToSample (5, 1.0) - counts.back()->samplePosition, 24000);
}

// Without a bar before the first counted bar nothing is counted: a song that starts on
// bar 1, a custom start on bar 1, a custom start after the custom end.
TEST (CueGenerator, NothingIsCountedWithoutABarBeforeTheFirstCountedBar)
{
    BarCueOptions startAfterEnd = startingAt (6);
    startAfterEnd.useCustomEndBar = true;
    startAfterEnd.customEndBar = 4;
    for (const auto& bars : { BarCueOptions {}, startingAt (1), startAfterEnd })
    {
        const auto t = withPickup (8, { 4, 4 }, 120.0, 0);
        EXPECT_FALSE (countInBarOf (t, bars).has_value());
        EXPECT_TRUE (cuesOfKind (generateCues (t, sectionSettings (true, AnnouncementLanguage::English, bars)), CueKind::CountIn).empty());
    }
    // Off, the pickup is not counted.
    EXPECT_TRUE (cuesOfKind (generateCues (withPickup (8, { 4, 4 }, 120.0, 2), sectionSettings (false)), CueKind::CountIn).empty());
}

// The calls a marker gives are cues of their own in the bar before it, after its section's
// name, in the render's language; kept silent (listed) when calls are off; a marker with a
// call and no section is no longer "names no section".
TEST (CueGenerator, CallsAreSpokenAfterTheSectionInTheBarBefore)
{
    auto t = steadyTimeline (16);
    t.markers = { { 5, "Chorus - All In" }, { 9, "Drums Out" }, { 12, "Build" }, { 14, u ("副歌（全体进）") } };
    struct Case
    {
        AnnouncementLanguage language;
        bool calls;
        std::vector<std::tuple<int32_t, const char*, const char*>> expected; // bar, words, atom
    };
    const Case cases[] = {
        { AnnouncementLanguage::English,
          true,
          { { 4, "all in", "atom/en/call/allin" }, { 8, "drums out", "atom/en/call/drumsout" }, { 13, "all in", "atom/en/call/allin" } } },
        { AnnouncementLanguage::Chinese,
          true,
          { { 4, "全体进", "atom/call/allin" }, { 8, "鼓停", "atom/call/drumsout" }, { 13, "全体进", "atom/call/allin" } } },
        { AnnouncementLanguage::English,
          false,
          { { 4, "all in", "atom/en/call/allin" }, { 8, "drums out", "atom/en/call/drumsout" }, { 13, "all in", "atom/en/call/allin" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.language == AnnouncementLanguage::English ? "en" : "zh") + (c.calls ? " calls on" : " calls off"));
        auto settings = sectionSettings (false, c.language);
        settings.sections.announceCalls = c.calls;
        const auto cues = generateCues (t, settings);
        const auto calls = cuesOfKind (cues, CueKind::Call);
        ASSERT_EQ (calls.size(), c.expected.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const auto& [bar, words, atom] = c.expected[i];
            EXPECT_EQ (calls[i]->bar, bar);
            EXPECT_EQ (calls[i]->spokenText, u (words));
            EXPECT_EQ (calls[i]->atomKeys, juce::StringArray { atom });
            EXPECT_EQ (calls[i]->audible, c.calls);
        }
        // "chorus, all in": the call after the section, after the bar's number.
        std::vector<CueKind> atBar4;
        for (const auto& cue : cues)
            if (cue.bar == 4)
                atBar4.push_back (cue.kind);
        EXPECT_EQ (atBar4, (std::vector<CueKind> { CueKind::BarNumber, CueKind::Section, CueKind::Call }));
        // "Drums Out" names no section and is not listed as naming none; "Build" is a section.
        for (const auto* section : cuesOfKind (cues, CueKind::Section))
            EXPECT_NE (section->notSpoken, NotSpoken::namesNoSection) << section->label;
        EXPECT_EQ (cuesOfKind (cues, CueKind::Section).size(), 3u);
    }
}

// A call alone inside a bar (on a beat or between two) is a cue of the bar it lies in whose
// words must end before its marker's sample, after that bar's warnings in its order; a
// marker that names a section off a bar line still names the bar (the later of two
// standing), and a call off the line stands beside the section of its bar.
TEST (CueGenerator, ACallInsideABarEndsBeforeItsMarker)
{
    auto t = steadyTimeline (16);                                        // 4/4 at 120: beats of 24000, bars of 96000
    t.markers = { { 5, "Chorus" },           { 5, "Drums Out", 5, 3.0 }, // on beat 3 of bar 5
                  { 8, "Hits", 7, 3.5 },                                 // between beats 3 and 4 of bar 7 (it names bar 8)
                  { 10, "Verse 2", 9, 4.0 },                             // a section off the line names its bar
                  { 10, "Bridge" },                                      // and the later of two naming bar 10 stands
                  { 12, "Bass In", 12, 1.5 } };                          // a call just after the bar line
    struct Expected
    {
        int32_t bar, beat;
        int64_t endsBefore;
        const char* words;
    };
    const Expected expected[] = { { 5, 3, 4 * 96000 + 2 * 24000, "drums out" },
                                  { 7, 3, 6 * 96000 + 60000, "hits" },
                                  { 12, 1, 11 * 96000 + 12000, "bass in" } };
    for (const bool calls : { true, false })
    {
        SCOPED_TRACE (calls ? "calls on" : "calls off");
        auto settings = sectionSettings (false);
        settings.sections.announceCalls = calls;
        const auto cues = generateCues (t, settings);
        const auto found = cuesOfKind (cues, CueKind::Call);
        ASSERT_EQ (found.size(), std::size (expected));
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ (found[i]->bar, expected[i].bar);
            EXPECT_EQ (found[i]->beat, expected[i].beat);
            EXPECT_EQ (found[i]->endsBefore, expected[i].endsBefore);
            EXPECT_EQ (found[i]->samplePosition, expected[i].endsBefore);
            EXPECT_EQ (found[i]->spokenText, expected[i].words);
            EXPECT_EQ (found[i]->audible, calls);
        }
        std::vector<juce::String> sections;
        for (const auto* section : cuesOfKind (cues, CueKind::Section))
            sections.push_back (juce::String (section->bar) + " " + section->spokenText);
        EXPECT_EQ (sections, (std::vector<juce::String> { "4 chorus", "9 bridge" }));
        // In its bar's order: the number, the warnings, then the call, then the sections.
        EXPECT_EQ (found[0]->priority, static_cast<int32_t> (CueKind::TempoPreview));
    }

    // A call inside a bar that gets no cues is listed with the reason.
    auto settings = sectionSettings (false);
    settings.bars.useCustomEndBar = true;
    settings.bars.customEndBar = 10;
    const auto late = cuesOfKind (generateCues (t, settings), CueKind::Call);
    ASSERT_EQ (late.size(), 3u);
    EXPECT_EQ (late[2]->notSpoken, NotSpoken::outsideCuedBars);
    EXPECT_FALSE (late[2]->audible);
}

// Counted into, each section's bar before is counted on its beats as the count-in is, its
// own number giving way (listed), and the section's name and calls go a bar earlier; a
// section whose bar before is already a count (the section before it is one bar long) has no
// room for its name; off, nothing changes.
TEST (CueGenerator, ACountIntoEverySection)
{
    auto t = steadyTimeline (16); // 4/4 at 120: beats of 24000
    t.tempoChanges.push_back ({ 9, 1.0, 140.0, 0.0 });
    t.markers = { { 5, "Verse" }, { 9, "Chorus - All In" }, { 10, "Break" } };
    auto settings = sectionSettings (false);
    settings.sections.countSections = true;
    const auto cues = generateCues (t, settings);

    std::map<int32_t, std::vector<int32_t>> counted; // bar -> the numbers on its beats
    for (const auto* count : cuesOfKind (cues, CueKind::CountIn))
    {
        counted[count->bar].push_back (count->beat);
        EXPECT_EQ (count->samplePosition, t.barBeatToSample (count->bar, count->beat));
    }
    EXPECT_EQ (counted, (std::map<int32_t, std::vector<int32_t>> { { 4, { 1, 2, 3, 4 } }, { 8, { 1, 2, 3, 4 } }, { 9, { 1, 2, 3, 4 } } }));
    for (const auto* number : cuesOfKind (cues, CueKind::BarNumber))
    {
        const bool countBar = counted.count (number->bar) != 0;
        EXPECT_EQ (number->audible, ! countBar) << number->bar;
        EXPECT_EQ (number->yielded, countBar) << number->bar;
    }
    const auto sections = cuesOfKind (cues, CueKind::Section);
    ASSERT_EQ (sections.size(), 3u);
    EXPECT_EQ (sections[0]->bar, 3);
    EXPECT_TRUE (sections[0]->audible);
    EXPECT_EQ (sections[1]->bar, 7);
    EXPECT_TRUE (sections[1]->audible);
    EXPECT_EQ (sections[2]->notSpoken, NotSpoken::countInFillsBar); // bar 8 is the chorus's count
    const auto calls = cuesOfKind (cues, CueKind::Call);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0]->bar, 7);
    // The tempo warning for bar 9 stays the count bar's (the render begins it a bar early).
    ASSERT_EQ (cuesOfKind (cues, CueKind::TempoPreview).size(), 1u);
    EXPECT_EQ (cuesOfKind (cues, CueKind::TempoPreview)[0]->bar, 8);

    // In 3/4, three numbers; off, the sections as before and no count.
    auto waltz = steadyTimeline (8, 120.0, { 3, 4 });
    waltz.markers = { { 5, "Chorus" } };
    auto waltzSettings = sectionSettings (false);
    waltzSettings.sections.countSections = true;
    EXPECT_EQ (cuesOfKind (generateCues (waltz, waltzSettings), CueKind::CountIn).size(), 3u);
    // In 6/8 with the click on the dotted quarter, the count is too: "one, two" on the first
    // and fourth eighths; without it, six.
    auto jig = steadyTimeline (8, 120.0, { 6, 8 });
    jig.markers = { { 5, "Chorus" } };
    auto jigSettings = sectionSettings (false);
    jigSettings.sections.countSections = true;
    EXPECT_EQ (cuesOfKind (generateCues (jig, jigSettings), CueKind::CountIn).size(), 6u);
    jigSettings.click.enabled = true;
    jigSettings.click.dottedCompound = true;
    const auto dotted = cuesOfKind (generateCues (jig, jigSettings), CueKind::CountIn);
    ASSERT_EQ (dotted.size(), 2u);
    EXPECT_EQ (dotted[0]->beat, 1);
    EXPECT_EQ (dotted[0]->samplePosition, jig.barBeatToSample (4, 1.0));
    EXPECT_EQ (dotted[1]->beat, 2);
    EXPECT_EQ (dotted[1]->samplePosition, jig.barBeatToSample (4, 4.0));
    EXPECT_EQ (dotted[1]->spokenText, "two");

    // A section after a pickup: its bar before is not whole, so it is not counted into (the
    // count-in is what counts a pickup); the next section is.
    auto pickup = withPickup (8, { 4, 4 }, 120.0, 2);
    pickup.markers = { { 1, "Verse" }, { 5, "Chorus" } };
    std::set<int32_t> countedAfterPickup;
    for (const auto* count : cuesOfKind (generateCues (pickup, settings), CueKind::CountIn))
        countedAfterPickup.insert (count->bar);
    EXPECT_EQ (countedAfterPickup, std::set<int32_t> { 4 });

    const auto off = generateCues (t, sectionSettings (false));
    EXPECT_TRUE (cuesOfKind (off, CueKind::CountIn).empty());
    EXPECT_EQ (cuesOfKind (off, CueKind::Section)[0]->bar, 4);
}

// A marker that names a section is spoken in the bar before it, after that bar's number and
// warnings, in the render's language; one at the first bar only in a count-in bar; texts
// that name none, and sections whose bar before has no cues, are listed unspoken with why.
TEST (CueGenerator, SectionsAreSpokenInTheBarBeforeTheirMarker)
{
    auto t = withPickup (16, { 4, 4 }, 120.0, 2);
    t.tempoChanges.push_back ({ 9, 1.0, 140.0, 0.0 });
    t.timeSigChanges.push_back ({ 9, 3, 4 });
    t.markers = { { 1, "Intro" }, { 5, "Verse 1/(Moderato)" }, { 9, u ("副歌") }, { 12, "Setup" }, { 16, "Outro" } };
    BarCueOptions endAtFourteen;
    endAtFourteen.useCustomEndBar = true;
    endAtFourteen.customEndBar = 14;

    struct Expected
    {
        int32_t bar;
        const char* text;
        std::vector<const char*> keys;
        NotSpoken notSpoken;
    };
    struct Case
    {
        const char* what;
        AnnouncementLanguage language;
        bool countIn;
        std::vector<Expected> sections;
    };
    const Case cases[] = {
        { "English, no count-in",
          AnnouncementLanguage::English,
          false,
          { { 1, "intro", {}, NotSpoken::noBarBefore },
            { 4, "verse one", { "atom/en/section/verse", "atom/en/concise/1" }, NotSpoken::no },
            { 8, "chorus", { "atom/en/section/chorus" }, NotSpoken::no },
            { 12, "", {}, NotSpoken::namesNoSection },
            { 16, "outro", {}, NotSpoken::outsideCuedBars } } },
        { "Chinese, with the count-in",
          AnnouncementLanguage::Chinese,
          true,
          { { 1, "前奏", {}, NotSpoken::countInFillsBar }, // every beat of the count-in bar is counted
            { 4, "主歌一", { "atom/section/verse", "atom/concise/1" }, NotSpoken::no },
            { 8, "副歌", { "atom/section/chorus" }, NotSpoken::no },
            { 12, "", {}, NotSpoken::namesNoSection },
            { 16, "尾奏", {}, NotSpoken::outsideCuedBars } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto cues = generateCues (t, sectionSettings (c.countIn, c.language, endAtFourteen));
        const auto sections = cuesOfKind (cues, CueKind::Section);
        ASSERT_EQ (sections.size(), c.sections.size());
        for (size_t i = 0; i < sections.size(); ++i)
        {
            const auto& e = c.sections[i];
            SCOPED_TRACE (t.markers[i].text);
            EXPECT_EQ (sections[i]->bar, e.bar);
            EXPECT_EQ (sections[i]->spokenText, u (e.text));
            EXPECT_EQ (sections[i]->label, t.markers[i].text);
            juce::StringArray keys;
            for (const auto* k : e.keys)
                keys.add (k);
            EXPECT_EQ (sections[i]->atomKeys, keys);
            EXPECT_EQ (sections[i]->notSpoken, e.notSpoken);
            EXPECT_EQ (sections[i]->audible, e.notSpoken == NotSpoken::no);
        }

        // In bar 8 the section comes after the bar's number and its warnings.
        std::vector<CueKind> atBar8;
        for (const auto& cue : cues)
            if (cue.bar == 8)
                atBar8.push_back (cue.kind);
        EXPECT_EQ (atBar8, (std::vector<CueKind> { CueKind::BarNumber, CueKind::TimeSigPreview, CueKind::TempoPreview, CueKind::Section }));
    }

    // A section's number is said whole: its own number word up to 32 and for whole tens,
    // else its tens and its digit in English; 十二, 四十二 in Chinese.
    auto numbered = t;
    numbered.markers = { { 5, "Chorus 12" }, { 9, "Verse 42" } };
    const std::pair<AnnouncementLanguage, std::vector<juce::StringArray>> numberCases[] = {
        { AnnouncementLanguage::English,
          { { "atom/en/section/chorus", "atom/en/timesig/12" }, { "atom/en/section/verse", "atom/en/timesig/40", "atom/en/concise/2" } } },
        { AnnouncementLanguage::Chinese, { { "atom/section/chorus", "atom/timesig/12" }, { "atom/section/verse", "atom/timesig/42" } } },
    };
    for (const auto& [language, keys] : numberCases)
    {
        const auto numberedCues = generateCues (numbered, sectionSettings (false, language));
        const auto sections = cuesOfKind (numberedCues, CueKind::Section);
        ASSERT_EQ (sections.size(), 2u);
        EXPECT_EQ (sections[0]->atomKeys, keys[0]);
        EXPECT_EQ (sections[1]->atomKeys, keys[1]);
        EXPECT_EQ (sections[1]->spokenText, language == AnnouncementLanguage::English ? juce::String ("verse forty two") : u ("主歌四十二"));
    }

    // Sections off: the cues stay, silent; the form without markers makes none.
    for (const auto& cue : cuesOfKind (generateCues (t, RenderSettings { {}, {}, {}, { false, false } }), CueKind::Section))
        EXPECT_FALSE (cue->audible);
    EXPECT_TRUE (cuesOfKind (generate (t), CueKind::Section).empty());
}
