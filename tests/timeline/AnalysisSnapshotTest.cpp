/*
 * Tests for AnalysisSnapshot: its JSON form through toVar and fromVar, how the reader treats gaps
 * and malformed elements, tempo text formatting, and the summary and debug-log texts with their
 * list limits. Every test builds its snapshot in code and compares exact strings or fields.
 * makeAnalysis supplies a steady 120 bpm 4/4 project at 48 kHz, which each test then edits. jsonOf
 * turns a var into one-line text so that key-value substrings can be matched exactly.
 */
#include "timeline/AnalysisSnapshot.h"
#include "support/ScopedEnvironment.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::EnglishUi;
using test::u;

namespace
{

// JUCE's toString with allOnOneLine true and 15 decimal places gives a single line, so doubles
// such as 133.333333333333 are written in full.
juce::String jsonOf (const juce::var& v) { return juce::JSON::toString (v, true, 15); }

// At 48 kHz and 120 bpm a 4/4 bar lasts 4 × 0.5 s = 96000 samples. The bar map stops after bar 3,
// so listings see at most three recorded bars.
AnalysisSnapshot makeAnalysis (int32_t bars)
{
    AnalysisSnapshot a;
    auto& t = a.timeline;
    t.sampleRate = 48000.0;
    t.totalBars = bars;
    // The bar count is widened before multiplying, so 100000 bars give 9.6e9 samples without
    // 32-bit overflow.
    t.totalSamples = static_cast<int64_t> (bars) * 96000;
    t.tempoChanges = { { 1, 1.0, 120.0, 0.0 } };
    t.timeSigChanges = { { 1, 4, 4 } };
    for (int32_t b = 1; b <= std::min (bars, 3); ++b)
        t.barSampleMap.push_back ({ b, (b - 1) * 96000LL });
    a.barEventCount = 3;
    return a;
}
} // namespace

// A default snapshot still writes every key, with sampleRate 44100 and analysisStartBar 1, while
// the summary is empty and the debug log holds only its placeholder line.
TEST (AnalysisSnapshot, DefaultAnalysisHasEmptyTextsAndEmptyArrays)
{
    const AnalysisSnapshot a;
    EXPECT_EQ (a.buildSummaryText(), juce::String());
    EXPECT_EQ (a.buildDebugLogText(), u ("（尚无录制数据）"));
    EXPECT_EQ (jsonOf (a.toVar()), R"({"version": 1, "sampleRate": 44100.0, "totalSamples": 0, "analysisStartSample": 0, )"
                                   R"("analysisStartBar": 1, "totalBars": 0, "barEventCount": 0, "recordedAtMs": 0, )"
                                   R"("tempoChanges": [], "timeSigChanges": [], "barSampleMap": []})");
}

TEST (AnalysisSnapshot, TempoChangesWriteOptionalKeysOnlyWhenSet)
{
    AnalysisSnapshot a = makeAnalysis (8);
    // Bar 6's beat 1.0005 and announce -1.0 are both left out of the JSON, as is bar 1's announce
    // 0.0. Bar 5's 2.5 and 96.0 are written.
    a.timeline.tempoChanges = { { 1, 1.0, 120.0, 0.0 }, { 5, 2.5, 96.5, 96.0 }, { 6, 1.0005, 90.0, -1.0 } };
    a.timeline.totalSamples = 5000000000LL; // beyond 32 bits
    a.recordedAtMs = 1796000000000LL;

    const auto json = jsonOf (a.toVar());
    EXPECT_TRUE (json.contains (
        R"("tempoChanges": [{"bar": 1, "bpm": 120.0}, {"bar": 5, "beatInBar": 2.5, "bpm": 96.5, "announceBpm": 96.0}, {"bar": 6, "bpm": 90.0}])"))
        << json;
    EXPECT_TRUE (json.contains (R"("timeSigChanges": [{"bar": 1, "num": 4, "den": 4}])"));
    EXPECT_TRUE (json.contains (R"("barSampleMap": [[1, 0], [2, 96000], [3, 192000]])"));
    EXPECT_TRUE (json.contains (R"("totalSamples": 5000000000)"));
    EXPECT_TRUE (json.contains (R"("recordedAtMs": 1796000000000)"));
}

// Values the defaults would not restore are used here: start bar 0, a 7/8 change, a sample beyond
// 32 bits and a 15-digit tempo. Equality after parsing shows none of them is lost.
TEST (AnalysisSnapshot, JsonTextReadsBackToTheSameAnalysis)
{
    AnalysisSnapshot a = makeAnalysis (40);
    a.timeline.analysisStartSample = 1234;
    a.timeline.analysisStartBar = 0;
    a.timeline.tempoChanges.push_back ({ 9, 3.25, 133.333333333333, 133.0 });
    a.timeline.timeSigChanges.push_back ({ 12, 7, 8 });
    a.timeline.barSampleMap.push_back ({ 4, 6000000000LL });
    a.recordedAtMs = 1796000000123LL;

    const auto parsed = juce::JSON::parse (jsonOf (a.toVar()));
    EXPECT_EQ (AnalysisSnapshot::fromVar (parsed), a);
}

// The reader skips tempo elements that are not objects, skips time-signature elements that are not
// objects, and skips map entries that are not arrays of at least two numbers. An extra third
// number, as in [3, 300, 9], is ignored.
TEST (AnalysisSnapshot, ReaderFillsGapsAndSkipsMalformedElements)
{
    const auto parsed = juce::JSON::parse (
        R"({"sampleRate": 44100, "totalBars": 2,
            "tempoChanges": [{"bar": 1, "bpm": 100}, {"bar": 2, "beatInBar": 0, "bpm": 90}, {"bar": 2, "beatInBar": -3, "bpm": 80}, 5, "x", [1, 2]],
            "timeSigChanges": [{"bar": 1, "num": 3, "den": 4}, 7, {"bar": 2}],
            "barSampleMap": [[1, 0], [2], "bar", {"bar": 2}, [3, 300, 9]]})");
    const auto a = AnalysisSnapshot::fromVar (parsed);
    const auto& t = a.timeline;

    EXPECT_EQ (t.sampleRate, 44100.0);
    EXPECT_EQ (t.totalSamples, 0);
    EXPECT_EQ (t.analysisStartBar, 0); // absent reads as 0 here
    EXPECT_EQ (a.recordedAtMs, 0);
    ASSERT_EQ (t.tempoChanges.size(), 3u);
    // Beat 0 and beat -3 are both read as 1.0, the start of the bar.
    EXPECT_EQ (t.tempoChanges[0].beatInBar, 1.0);
    EXPECT_EQ (t.tempoChanges[1].beatInBar, 1.0);
    EXPECT_EQ (t.tempoChanges[2].beatInBar, 1.0);
    EXPECT_EQ (t.tempoChanges[0].announceBpm, 0.0);
    ASSERT_EQ (t.timeSigChanges.size(), 2u);
    EXPECT_EQ (t.timeSigChanges[1], (TimeSigChange { 2, 0, 0 }));
    ASSERT_EQ (t.barSampleMap.size(), 2u);
    EXPECT_EQ (t.barSampleMap[1], (BarSample { 3, 300 }));

    // An absent sampleRate reads as 0.0, not the default 44100, so an empty or non-object var
    // never gives a valid timeline.
    const auto empty = AnalysisSnapshot::fromVar (juce::var());
    EXPECT_EQ (empty.timeline.sampleRate, 0.0);
    EXPECT_EQ (empty.timeline.analysisStartBar, 0);
    EXPECT_FALSE (empty.timeline.isValid());
    EXPECT_FALSE (AnalysisSnapshot::fromVar (juce::var ("text")).timeline.isValid());
}

TEST (AnalysisSnapshot, TempoText)
{
    struct Case
    {
        double bpm;
        const char* text;
    };
    // Values as near whole as 119.996 or 120.004 print as integers. Others round to one decimal,
    // which can end in .0 (120.04 → 120.0, 60.96 → 61.0).
    const Case cases[] = {
        { 120.0, "120" },     { 119.996, "120" }, { 120.004, "120" }, { 97.5, "97.5" }, { 120.04, "120.0" },
        { 133.333, "133.3" }, { 97.25, "97.3" },  { -3.0, "-3" },     { 0.004, "0" },   { 60.96, "61.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTempoText (c.bpm), juce::String (c.text)) << c.bpm;
    EXPECT_EQ (formatTimeSig ({ 6, 8 }), "6/8");
}

TEST (AnalysisSnapshot, SummaryListsChangesAndTheLocalRecordingTime)
{
    test::ScopedEnvironment env;
    env.set ("TZ", "TBT-8"); // a fixed zone eight hours east of UTC, no tz database needed

    AnalysisSnapshot a = makeAnalysis (64);
    a.timeline.tempoChanges.push_back ({ 17, 1.0, 97.5, 0.0 });
    a.timeline.timeSigChanges.push_back ({ 33, 3, 4 });
    // JUCE months count from 0, so 11 is December. 9:05 local at eight hours east is 01:05 UTC.
    a.recordedAtMs = juce::Time (2026, 11, 12, 9, 5, 0, 0, true).toMilliseconds();
    EXPECT_EQ (a.recordedAtMs, 1797037500000LL); // 01:05 UTC

    EXPECT_EQ (a.buildSummaryText(), u ("录制完成\n"
                                        "工程 1 至 64 小节（64 小节）\n"
                                        "48000 Hz\n"
                                        "起始：120 BPM  4/4\n"
                                        "速度 第 17 小节 → 97.5 BPM\n"
                                        "拍号 第 33 小节 → 3/4\n"
                                        "录制时间：12 Dec 2026 9:05"));

    // Clearing every tempo change drops the start line too, and a zero recordedAtMs drops the time
    // line. The time-signature change is still listed.
    a.recordedAtMs = 0;
    a.timeline.tempoChanges.clear();
    EXPECT_EQ (a.buildSummaryText(), u ("录制完成\n工程 1 至 64 小节（64 小节）\n48000 Hz\n拍号 第 33 小节 → 3/4"));
}

// A project with a change at every bar (a crafted state, a generated file): the summary
// lists the first 64 changes of each kind and says how many there are.
TEST (AnalysisSnapshot, SummaryListsAtMost64ChangesOfEachKind)
{
    // Time-signature changes cover bars 2 to 100000 (99999 of them) and tempo changes cover bars 2
    // to 66 (65). The first element of each list is the initial one from makeAnalysis.
    AnalysisSnapshot a = makeAnalysis (100000);
    for (int32_t bar = 2; bar <= 100000; ++bar)
    {
        a.timeline.timeSigChanges.push_back ({ bar, 2 + bar % 3, 4 });
        if (bar <= 66)
            a.timeline.tempoChanges.push_back ({ bar, 1.0, 60.0 + bar, 0.0 });
    }

    juce::StringArray lines;
    lines.addLines (a.buildSummaryText());
    EXPECT_EQ (lines.size(), 4 + 65 + 65);
    EXPECT_EQ (lines[4], u ("速度 第 2 小节 → 62 BPM"));
    EXPECT_EQ (lines[67], u ("速度 第 65 小节 → 125 BPM"));
    EXPECT_EQ (lines[68], u ("… 共 65 处，仅列前 64条"));
    EXPECT_EQ (lines[69], u ("拍号 第 2 小节 → 4/4"));
    EXPECT_EQ (lines[133], u ("… 共 99999 处，仅列前 64条"));

    // Exactly 64 after the first: all listed, no count line.
    a.timeline.timeSigChanges.resize (65);
    a.timeline.tempoChanges.resize (1);
    EXPECT_FALSE (a.buildSummaryText().contains (u ("拍号 第 66 小节")));
    EXPECT_TRUE (a.buildSummaryText().contains (u ("拍号 第 65 小节")));
    EXPECT_FALSE (a.buildSummaryText().contains (u ("处，仅列前")));
}

// Change lists are read back in bar order, whatever order a state holds them in (every
// producer writes them so; the walks over bars rely on it).
TEST (AnalysisSnapshot, ChangeListsAreReadBackInBarOrder)
{
    AnalysisSnapshot a = makeAnalysis (16);
    // Bar 9 appears twice, so the sort must be stable for 90 to stay ahead of 100.
    a.timeline.tempoChanges = { { 9, 1.0, 90.0, 0.0 }, { 1, 1.0, 120.0, 0.0 }, { 9, 3.0, 100.0, 0.0 }, { 4, 1.0, 80.0, 0.0 } };
    a.timeline.timeSigChanges = { { 5, 3, 4 }, { 1, 4, 4 } };
    const auto back = AnalysisSnapshot::fromVar (a.toVar()).timeline;
    ASSERT_EQ (back.tempoChanges.size(), 4u);
    EXPECT_EQ (back.tempoChanges[0].bar, 1);
    EXPECT_EQ (back.tempoChanges[1].bar, 4);
    EXPECT_EQ (back.tempoChanges[2].bpm, 90.0); // equal bars keep their order
    EXPECT_EQ (back.tempoChanges[3].bpm, 100.0);
    EXPECT_EQ (back.timeSigChanges.front().bar, 1);
    EXPECT_TRUE (isOrderedByBar (back.timeSigChanges));
}

TEST (AnalysisSnapshot, DebugListingStopsAfter128Bars)
{
    AnalysisSnapshot a = makeAnalysis (200);
    a.timeline.tempoChanges.push_back ({ 5, 2.5, 90.0, 0.0 }); // inside bar 5: counts from bar 6
    a.timeline.timeSigChanges.push_back ({ 7, 6, 8 });

    const auto text = a.buildDebugLogText();
    juce::StringArray lines;
    lines.addLines (text);

    EXPECT_EQ (lines[0], u ("小节 | BPM | 拍号"));
    EXPECT_EQ (lines[1], "1 | 120 | 4/4");
    EXPECT_EQ (lines[5], "5 | 120 | 4/4");
    EXPECT_EQ (lines[6], "6 | 90 | 4/4");
    EXPECT_EQ (lines[7], "7 | 90 | 6/8");
    EXPECT_EQ (lines[128], "128 | 90 | 6/8");
    EXPECT_EQ (lines[129], u ("… 共 200 小节，仅列前 128条"));
    EXPECT_FALSE (text.contains ("\n129 | "));
    // After the table come the recorded bar map (three entries from makeAnalysis) and then the
    // changes after the initial ones, each with the bar as stored.
    EXPECT_TRUE (text.contains (u ("\n\n录制到的小节（样本位置）\nbar 1 @ 0\nbar 2 @ 96000\nbar 3 @ 192000\n")));
    EXPECT_TRUE (text.endsWith (u ("\n\n变化点\n速度 bar 5 -> 90\n拍号 bar 7 -> 6/8\n")));

    // A project of exactly 128 bars has no truncation line, and with only initial changes it has
    // no change section.
    const auto shortText = makeAnalysis (128).buildDebugLogText();
    EXPECT_FALSE (shortText.contains (u ("仅列前")));
    EXPECT_FALSE (shortText.contains (u ("变化点")));
}
