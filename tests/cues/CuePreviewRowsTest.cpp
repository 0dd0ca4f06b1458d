/*
 * Tests buildCuePreviewRows, which turns generated cues, a timeline and optional click options
 * into one row per bar: its number, a tempo and meter text, and a text joining that bar's cues.
 * With no cues, rows cover a 128-bar window. Any bar with a cue past that window adds its own row.
 * The cue text marks muted, yielded and early cues, labels sections, calls and count-ins, and
 * follows the UI language set by ScopedUiLanguage.
 */
#include "cues/CuePreviewRows.h"
#include "support/TimelineFixtures.h"
#include "timeline/MidiTimelineImporter.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::EnglishUi;
using test::steadyTimeline;
using test::u;

namespace
{

// One cue on each bar from 1 to `bars`, spoken as its bar number, so every bar in the project has
// a cue.
std::vector<GeneratedCue> cuesOnEveryBar (int32_t bars)
{
    std::vector<GeneratedCue> cues;
    for (int32_t b = 1; b <= bars; ++b)
    {
        GeneratedCue c;
        c.bar = b;
        c.spokenText = juce::String (b);
        cues.push_back (c);
    }
    return cues;
}
} // namespace

TEST (CuePreviewRows, WindowOf128BarsPlusEveryBarWithACue)
{
    // No cues and a default timeline give no rows at all.
    EXPECT_TRUE (buildCuePreviewRows ({}, ProjectTimeline {}).empty());

    const auto t = steadyTimeline (300);
    const auto plain = buildCuePreviewRows ({}, t);
    // The timeline has 300 bars, but with no cues only the first 128 are listed.
    ASSERT_EQ (plain.size(), 128u);
    EXPECT_EQ (plain.front().bar, 1);
    EXPECT_EQ (plain.back().bar, 128);
    EXPECT_EQ (plain.front().tempoMeter, u ("120 · 4/4"));
    EXPECT_TRUE (plain.front().cueText.isEmpty());

    const auto full = buildCuePreviewRows (cuesOnEveryBar (300), t);
    // With a cue on every bar, all 300 bars are listed, not just the 128-bar window.
    ASSERT_EQ (full.size(), 300u);
    EXPECT_EQ (full[299].bar, 300);
    EXPECT_EQ (full[299].cueText, "300");

    // A cue on an invalid timeline still lists its bar, without tempo.
    const auto orphan = buildCuePreviewRows (cuesOnEveryBar (1), ProjectTimeline {});
    ASSERT_EQ (orphan.size(), 1u);
    EXPECT_TRUE (orphan[0].tempoMeter.isEmpty());
}

TEST (CuePreviewRows, CuesOfABarAreJoinedAndMutedOnesMarked)
{
    const auto t = steadyTimeline (16);
    GeneratedCue number;
    number.bar = 12;
    number.spokenText = u ("一二");
    number.audible = false;
    GeneratedCue tempo = number;
    tempo.spokenText = u ("快");
    tempo.kind = CueKind::TempoPreview;
    tempo.audible = true;

    // The window starts at bar 1 here, so row index is bar minus 1: rows[11] is bar 12.
    const auto rows = buildCuePreviewRows ({ number, tempo }, t);
    EXPECT_EQ (rows[11].bar, 12);
    // Two cues of one bar are joined with " · ". The muted one carries the full-width mute mark
    // even when it is the first.
    EXPECT_EQ (rows[11].cueText, u ("一二（静音） · 快"));

    // A preview that gave way for room in the render says so, in the UI language.
    tempo.yielded = true;
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
    {
        test::ScopedUiLanguage guard (language);
        EXPECT_EQ (buildCuePreviewRows ({ number, tempo }, t)[11].cueText,
                   language == UiLanguagePreference::English ? u ("一二（静音） · 快 (no room)") : u ("一二（静音） · 快（无空位）"));
    }
    // One begun in the bar before its own says that.
    tempo.yielded = false;
    tempo.beganEarly = true;
    {
        test::ScopedUiLanguage guard (UiLanguagePreference::English);
        EXPECT_EQ (buildCuePreviewRows ({ number, tempo }, t)[11].cueText, u ("一二（静音） · 快 (begun a bar early)"));
    }
}

TEST (CuePreviewRows, TempoAndSignatureTexts)
{
    struct Case
    {
        double bpm;
        const char* text;
    };
    // 119.996 shows as "120" but 119.98 as "120.0", so a tempo just off a whole number reads
    // differently from one close enough to it.
    const Case cases[] = { { 97.5, "97.5 · 4/4" }, { 119.996, "120 · 4/4" }, { 119.98, "120.0 · 4/4" }, { 120.3, "120.3 · 4/4" } };
    for (const auto& c : cases)
    {
        auto t = steadyTimeline (4);
        // Replaces the fixture's tempo changes with a single one at bar 1 carrying the case's bpm.
        t.tempoChanges = { { 1, 1.0, c.bpm, 0.0 } };
        EXPECT_EQ (buildCuePreviewRows ({}, t)[0].tempoMeter, u (c.text)) << c.bpm;
    }

    auto t = steadyTimeline (8);
    t.tempoChanges.push_back ({ 3, 2.5, 90.0, 0.0 }); // inside bar 3: shows from bar 4
    t.timeSigChanges = { { 2, 6, 8 } };               // none at bar 1: 4/4 there
    const auto rows = buildCuePreviewRows ({}, t);
    EXPECT_EQ (rows[0].tempoMeter, u ("120 · 4/4"));
    // Bar 3 already shows the 6/8 from bar 2, but still 120, since the tempo change inside it only
    // shows from bar 4.
    EXPECT_EQ (rows[2].tempoMeter, u ("120 · 6/8"));
    EXPECT_EQ (rows[3].tempoMeter, u ("90 · 6/8"));
}

TEST (CuePreviewRows, BarZeroHasNoTempoText)
{
    auto t = steadyTimeline (4);
    t.analysisStartBar = 0;
    // Starting the analysis at bar 0 adds a row for it, so a 4-bar timeline gives 5 rows, and only
    // bar 0 has no tempo text.
    const auto rows = buildCuePreviewRows ({}, t);
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_EQ (rows[0].bar, 0);
    EXPECT_TRUE (rows[0].tempoMeter.isEmpty());
    EXPECT_FALSE (rows[1].tempoMeter.isEmpty());
}

// Section cues carry their own label, an unspoken marker says why, and a count-in's beats
// read as one entry, in the UI language.
TEST (CuePreviewRows, SectionsAndTheCountInHaveTheirOwnLabels)
{
    const auto t = steadyTimeline (16);
    auto cueOf = [] (int32_t bar, CueKind kind, const char* text, const char* label, NotSpoken notSpoken = NotSpoken::no)
    {
        GeneratedCue c;
        c.bar = bar;
        c.kind = kind;
        c.spokenText = u (text);
        c.label = u (label);
        c.notSpoken = notSpoken;
        // A cue is audible only when it is spoken, unless a case overrides it afterwards, as
        // `muted` does.
        c.audible = notSpoken == NotSpoken::no;
        return c;
    };
    auto yielded = cueOf (6, CueKind::CountIn, "three", "3");
    yielded.yielded = true;
    auto muted = cueOf (8, CueKind::Section, "chorus", "Chorus");
    muted.audible = false;
    auto inside = cueOf (10, CueKind::Call, "hits", "Hits"); // a call on beat 3 of bar 10
    inside.beat = 3;
    // Nine 96000-sample bars plus half a bar puts the call at the middle of bar 10, its beat 3 in
    // 4/4.
    inside.endsBefore = inside.samplePosition = 9 * 96000 + 48000;
    inside.beganEarly = true;
    auto insideLate = cueOf (16, CueKind::Call, "stop", "Stop", NotSpoken::outsideCuedBars);
    // Fifteen bars plus 12000 samples is an eighth into bar 16.
    insideLate.endsBefore = 15 * 96000 + 12000;
    // Bars 4, 6 and 16 hold several cues each, to check how one bar's cues are joined and
    // labelled.
    const std::vector<GeneratedCue> cues {
        cueOf (1, CueKind::Section, "", "Setup", NotSpoken::namesNoSection),
        cueOf (2, CueKind::Section, "intro", "Intro", NotSpoken::noBarBefore),
        cueOf (4, CueKind::BarNumber, "four", "4"),
        cueOf (4, CueKind::Section, "verse one", "Verse 1/(Moderato) - All In"),
        cueOf (4, CueKind::Call, "all in", "Verse 1/(Moderato) - All In"),
        cueOf (6, CueKind::CountIn, "one", "1"),
        cueOf (6, CueKind::CountIn, "two", "2"),
        yielded,
        cueOf (6, CueKind::CountIn, "four", "4"),
        muted,
        inside,
        cueOf (16, CueKind::Section, "outro", "Outro", NotSpoken::outsideCuedBars),
        insideLate,
    };
    struct Case
    {
        UiLanguagePreference language;
        std::vector<std::pair<int32_t, const char*>> rows; // bar, text
    };
    const Case cases[] = {
        { UiLanguagePreference::English,
          { { 1, "marker \"Setup\": not spoken (names no section and gives no call)" },
            { 2, "marker \"Intro\": not spoken (no bar before it to speak it in)" },
            { 4, "four · section: verse one · call: all in" },
            { 6, "count-in: one two three (no room) four" },
            { 8, "section: chorus（静音）" },
            { 10, "call, beat 3: hits (begun a bar early)" },
            { 16, "marker \"Outro\": not spoken (the bar before it has no cues) · marker \"Stop\": not spoken (its bar has no cues)" } } },
        { UiLanguagePreference::Chinese,
          { { 1, "标记“Setup”：不朗读（不是段落名，也不是提示）" },
            { 2, "标记“Intro”：不朗读（之前没有可朗读的小节）" },
            { 4, "four · 段落：verse one · 提示：all in" },
            { 6, "预备拍：one two three（无空位） four" },
            { 8, "段落：chorus（静音）" },
            { 10, "提示（第3拍）：hits（提前一小节）" },
            { 16, "标记“Outro”：不朗读（前一小节不报号） · 标记“Stop”：不朗读（所在小节不报号）" } } },
    };
    for (const auto& c : cases)
    {
        test::ScopedUiLanguage guard (c.language);
        const auto rows = buildCuePreviewRows (cues, t);
        // Only the listed bars are checked. A count-in's four beats, one of them yielded, read as
        // a single "count-in:" entry.
        for (const auto& [bar, text] : c.rows)
            EXPECT_EQ (rows[static_cast<size_t> (bar - 1)].cueText, u (text)) << "bar " << bar;
    }
}

// With the click on, a count-in's entry names the beats the click sounds on in its bar: a
// whole bar's, or a pickup's last beats (where its count is spoken); without the click, none.
TEST (CuePreviewRows, TheCountInShowsTheBeatsItsClickSoundsOn)
{
    EnglishUi english;
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    const auto imported = MidiTimelineImporter::buildFromFile (song, 48000.0);
    ASSERT_TRUE (imported.timeline.has_value());
    RenderSettings settings;
    settings.language = AnnouncementLanguage::English;
    settings.sections.countIn = true;
    // With count-in on, the example song's pickup gets count-in cues; their row is found by its
    // "count-in: " text.
    const auto cues = generateCues (*imported.timeline, settings);

    // Returns the first row with a count-in entry, or an empty string, which then fails the
    // endsWith check below.
    auto countInRow = [] (const std::vector<CuePreviewRow>& rows)
    {
        for (const auto& row : rows)
            if (row.cueText.contains ("count-in: "))
                return row.cueText;
        return juce::String();
    };
    struct Case
    {
        bool enabled;
        int subdivision;
        const char* ends; // the count-in entry's end
    };
    // Without the click, no click part is shown. With sixteenth subdivision the pickup still lists
    // only beats 3 and 4, so only beats are named.
    for (const auto& c : { Case { false, 1, "count-in: three four" }, Case { true, 1, "count-in: three four · click: 3 4" },
                           Case { true, 4, "count-in: three four · click: 3 4" } })
    {
        ClickTrack::Options click;
        click.enabled = c.enabled;
        click.subdivision = c.subdivision;
        // The click options are the third argument; the two-argument calls above build rows with
        // no click part.
        const auto text = countInRow (buildCuePreviewRows (cues, *imported.timeline, click));
        EXPECT_TRUE (text.endsWith (u (c.ends))) << text;
    }

    // A whole bar counted in (the steady song's bar 6), in Chinese.
    test::ScopedUiLanguage chinese (UiLanguagePreference::Chinese);
    // Four count-in words on bar 6 of the steady 16-bar song count in a whole bar.
    std::vector<GeneratedCue> count;
    for (const char* word : { "one", "two", "three", "four" })
    {
        GeneratedCue cue;
        cue.bar = 6;
        cue.kind = CueKind::CountIn;
        cue.spokenText = word;
        count.push_back (cue);
    }
    ClickTrack::Options click;
    click.enabled = true;
    const auto rows = buildCuePreviewRows (count, steadyTimeline (16), click);
    // A whole bar counted in lists every beat, 1 to 4, labelled in Chinese.
    EXPECT_EQ (rows[5].cueText, u ("预备拍：one two three four · 节拍器：1 2 3 4"));
}
