#include "cues/CueGenerator.h"
#include "support/TimelineFixtures.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::EnglishUi;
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
        { 19, BarReadingMode::Tactical, AnnouncementLanguage::Chinese, "庫勾", { "atom/military/1", "atom/military/9" } },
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
