/*
 * Tests for ProjectTimeline, which turns a (bar, beat) position into a sample index in one of two
 * ways. When barSampleMap holds a usable entry for a bar, the sample comes from that measured bar
 * start, with the beat placed proportionally inside the bar. Otherwise it is built up from the
 * tempo and time-signature change lists. The tests also cover the validity rules, the per-bar
 * lookups and the batch walks (barStartSamples, SignatureAtBar), which must agree with the
 * single-bar lookups. They also check that lookups do not allocate, stay finite on degenerate
 * values, and that tempos outside the accepted range are refused.
 */
#include "timeline/ProjectTimeline.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tollbell;

namespace
{
// Builds a timeline with an empty barSampleMap, so every lookup goes through the tempo map: one
// 120 bpm change and 4/4 from bar 1. totalSamples is set to 1 because the validity test shows that
// 0 makes the timeline invalid.
ProjectTimeline tempoMapTimeline (double rate, int32_t bars)
{
    ProjectTimeline t;
    t.sampleRate = rate;
    t.totalBars = bars;
    t.totalSamples = 1;
    t.tempoChanges = { { 1, 1.0, 120.0, 120.0 } };
    t.timeSigChanges = { { 1, 4, 4 } };
    return t;
}

// Three measured 4/4 bars of 96000 samples each.
ProjectTimeline measuredTimeline()
{
    auto t = tempoMapTimeline (48000.0, 3);
    t.totalSamples = 288000;
    t.barSampleMap = { { 1, 0 }, { 2, 96000 }, { 3, 192000 } };
    return t;
}
} // namespace

TEST (ProjectTimeline, DefaultIsNotValidAndValidityNeedsAllThree)
{
    ProjectTimeline t;
    EXPECT_FALSE (t.isValid());
    EXPECT_EQ (t.sampleRate, 44100.0);
    EXPECT_EQ (t.analysisStartBar, 1);

    t = tempoMapTimeline (48000.0, 1);
    EXPECT_TRUE (t.isValid());
    t.sampleRate = 0.0;
    EXPECT_FALSE (t.isValid());
    t = tempoMapTimeline (48000.0, 0);
    EXPECT_FALSE (t.isValid());
    t = tempoMapTimeline (48000.0, 1);
    t.totalSamples = 0;
    EXPECT_FALSE (t.isValid());
}

TEST (ProjectTimeline, MeasuredBarsInterpolateBeatsInsideTheBar)
{
    const auto t = measuredTimeline();
    struct Case
    {
        int32_t bar;
        double beat;
        int64_t expected;
    };
    // Each bar is 96000 samples, so one beat is 24000. Bar 2, beat 3 is 96000 + 2 × 24000 =
    // 144000. Beat 9 is clamped to beat 4, giving 96000 + 3 × 24000 = 168000. The last bar runs
    // from 192000 up to totalSamples (288000).
    const Case cases[] = {
        { 2, 1.0, 96000 },    { 2, 3.0, 144000 }, // half way to the next bar
        { 2, 9.0, 168000 },                       // clamped to beat 4
        { 2, 0.25, 96000 },                       // below 1 reads as 1
        { 2, 2.5, 132000 },   { 3, 4.0, 264000 }, // the last bar ends at totalSamples
        { 3, 100.0, 264000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (t.barBeatToSample (c.bar, c.beat), c.expected) << "bar " << c.bar << " beat " << c.beat;
}

TEST (ProjectTimeline, MeasuredResultNeverPassesTheEnd)
{
    auto t = tempoMapTimeline (48000.0, 2);
    t.totalSamples = 11;
    // Bar 2 here is a single sample long (10 up to totalSamples 11). Even a huge beat must not
    // land past the last sample, index 10.
    t.barSampleMap = { { 1, 0 }, { 2, 10 } };
    EXPECT_EQ (t.barBeatToSample (2, 4.0), 10);
    EXPECT_LE (t.barBeatToSample (2, 1000.0), t.totalSamples - 1);

    // A one-beat signature keeps every beat on the bar start.
    auto oneBeat = measuredTimeline();
    // With a one-beat signature the beat is clamped to beat 1, so beat 3 stays on the bar start at
    // 96000.
    oneBeat.timeSigChanges = { { 1, 1, 4 } };
    EXPECT_EQ (oneBeat.barBeatToSample (2, 3.0), 96000);
}

TEST (ProjectTimeline, NegativeMeasuredSampleFallsBackToTheTempoMap)
{
    auto t = measuredTimeline();
    // A negative measured start is not trusted, so the tempo map answers: bar 2 follows four beats
    // of 0.5 s, which is 2 s × 48000 = 96000.
    t.barSampleMap[1].sample = -5;
    EXPECT_EQ (t.barBeatToSample (2, 1.0), 96000); // 2 s at 120 bpm in 4/4
    EXPECT_EQ (t.barBeatToSample (2, 2.0), 120000);
}

TEST (ProjectTimeline, TempoMapPath)
{
    // At 120 bpm and 48000 Hz a quarter note is 24000 samples. Bar 3 starts after 8 quarters,
    // which is 192000. On this path a beat past the bar's end is not clamped, and bars beyond
    // totalBars read as 0.
    auto steady = tempoMapTimeline (48000.0, 10);
    EXPECT_EQ (steady.barBeatToSample (3, 1.0), 192000);
    EXPECT_EQ (steady.barBeatToSample (1, 9.0), 8 * 24000); // the beat is not clamped here
    EXPECT_EQ (steady.barBeatToSample (20, 1.0), 0);        // outside every segment

    auto slower = tempoMapTimeline (48000.0, 10);
    // Bars 1 to 4 take 2 s each (8 s in all). From bar 5 on, a beat lasts 1 s, so bar 6 starts at
    // 8 + 4 = 12 s, and beat 2 of bar 5 falls at 9 s.
    slower.tempoChanges.push_back ({ 5, 1.0, 60.0, 0.0 });
    EXPECT_EQ (slower.barBeatToSample (6, 1.0), 12 * 48000);
    EXPECT_EQ (slower.barBeatToSample (5, 2.0), 9 * 48000);

    auto waltz = tempoMapTimeline (48000.0, 10);
    // Bar 1 has 4 quarters and bar 2 has 3, so beat 2 of bar 3 comes after 8 quarters.
    waltz.timeSigChanges.push_back ({ 2, 3, 4 });
    EXPECT_EQ (waltz.barBeatToSample (3, 2.0), (4 + 3 + 1) * 24000);

    auto eighths = tempoMapTimeline (48000.0, 10);
    // In 6/8 an eighth note is half a quarter, 12000 samples. Bar 4 therefore starts after two 4/4
    // bars plus six eighths.
    eighths.timeSigChanges.push_back ({ 3, 6, 8 });
    EXPECT_EQ (eighths.barBeatToSample (4, 1.0), 2 * 96000 + 6 * 12000);

    auto noTempo = tempoMapTimeline (48000.0, 4);
    noTempo.tempoChanges.clear();
    EXPECT_EQ (noTempo.barBeatToSample (2, 1.0), 96000); // 120 bpm when no tempo is known
}

namespace
{
// The tempo-map rule written out literally, with its boundary and segment lists, as the
// reference for the allocation-free walk.
int64_t literalTempoMapSample (const ProjectTimeline& t, int32_t bar, double beat)
{
    // Segment boundaries are every change bar above 1, sorted and deduplicated, with bar 1 put in
    // front and totalBars + 1 at the end.
    std::vector<int64_t> bounds;
    for (const auto& c : t.tempoChanges)
        if (c.bar > 1)
            bounds.push_back (c.bar);
    for (const auto& c : t.timeSigChanges)
        if (c.bar > 1)
            bounds.push_back (c.bar);
    std::sort (bounds.begin(), bounds.end());
    bounds.erase (std::unique (bounds.begin(), bounds.end()), bounds.end());
    bounds.insert (bounds.begin(), 1);
    bounds.push_back (static_cast<int64_t> (t.totalBars) + 1);

    // running adds up the seconds of the earlier segments. Within a segment, a beat lasts (4 /
    // den) × (60 / bpm) seconds, using the tempo and signature in force at the segment's first
    // bar.
    double running = 0.0;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
    {
        const auto from = bounds[i], to = bounds[i + 1];
        const double bpm = t.tempoAtBar (static_cast<int32_t> (from));
        const auto sig = t.timeSignatureAtBar (static_cast<int32_t> (from));
        const double spb = (4.0 / sig.den) * (60.0 / bpm);
        if (from <= bar && bar <= to - 1)
            return std::llround (((std::max (beat, 1.0) - 1.0) * spb + static_cast<double> (bar - from) * sig.num * spb + running) * t.sampleRate);
        running += spb * sig.num * static_cast<double> (to - from);
    }
    return 0;
}
} // namespace

TEST (ProjectTimeline, TempoMapWalkMatchesTheLiteralRuleForOrderedAndUnorderedLists)
{
    auto ordered = tempoMapTimeline (44100.0, 64);
    for (int32_t bar = 3; bar <= 60; bar += 3)
        ordered.tempoChanges.push_back ({ bar, 1.0, 80.0 + bar, 0.0 });
    // A second tempo change inside bar 30 tests how changes within one bar are resolved.
    ordered.tempoChanges.push_back ({ 30, 2.5, 71.0, 0.0 }); // two changes in one bar
    for (int32_t bar = 4; bar <= 60; bar += 7)
        ordered.timeSigChanges.push_back ({ bar, 2 + bar % 5, bar % 2 == 0 ? 4 : 8 });
    ordered.timeSigChanges.push_back ({ 80, 5, 4 }); // beyond the last bar

    auto shuffled = ordered;
    // The fixed seed makes the shuffle repeatable, while still checking that the lookups do not
    // depend on list order.
    std::mt19937 rng (7);
    std::shuffle (shuffled.tempoChanges.begin(), shuffled.tempoChanges.end(), rng);
    std::shuffle (shuffled.timeSigChanges.begin(), shuffled.timeSigChanges.end(), rng);

    // Bars −1 to 82 reach before bar 1 and past the 64th bar, the last one.
    for (const auto* t : { &ordered, &shuffled })
        for (int32_t bar = -1; bar <= 82; ++bar)
            for (double beat : { 1.0, 2.5, 7.0 })
                EXPECT_EQ (t->barBeatToSample (bar, beat), literalTempoMapSample (*t, bar, beat)) << bar << " " << beat;

    // The walks for many bars at once answer as the lookups for one: every bar start in one
    // pass (a sparse measured map among them), the signature by a search.
    for (auto* t : { &ordered, &shuffled })
    {
        // The sparse map mixes measured bars, a negative entry (bar 11) and tempo-map bars, so one
        // pass has to switch between both paths.
        t->barSampleMap = { { 10, 400000 }, { 11, -5 }, { 40, 2000000 } };
        const auto starts = t->barStartSamples (-1, 82);
        const SignatureAtBar signatureAt (t->timeSigChanges);
        for (int32_t bar = -1; bar <= 82; ++bar)
        {
            // barStartSamples(-1, 82) holds bar b at index b + 1.
            EXPECT_EQ (starts[static_cast<size_t> (bar + 1)], t->barBeatToSample (bar, 1.0)) << bar;
            EXPECT_EQ (signatureAt.at (bar), t->timeSignatureAtBar (bar)) << bar;
        }
    }
}

TEST (ProjectTimeline, LookupsByBar)
{
    auto t = tempoMapTimeline (48000.0, 10);
    t.tempoChanges = { { 3, 1.0, 100.0, 0.0 }, { 6, 1.0, 140.0, 0.0 } };
    t.timeSigChanges = { { 4, 3, 4 } };
    // Bar 1 lies before the first change at bar 3, so the first change's 100 bpm applies.
    EXPECT_EQ (t.tempoAtBar (1), 100.0); // before the first change: the first change
    EXPECT_EQ (t.tempoAtBar (6), 140.0);
    EXPECT_EQ (t.timeSignatureAtBar (2), (TimeSignature { 4, 4 }));
    EXPECT_EQ (t.timeSignatureAtBar (9), (TimeSignature { 3, 4 }));
    // An announce value of 0 falls back to bpm; otherwise the announce value is returned.
    EXPECT_EQ ((TempoChange { 1, 1.0, 97.0, 0.0 }).announcedBpm(), 97.0);
    EXPECT_EQ ((TempoChange { 1, 1.0, 97.0, 96.0 }).announcedBpm(), 96.0);
}

TEST (ProjectTimeline, CopiesAreIndependent)
{
    const auto source = measuredTimeline();
    auto copy = source;
    copy.tempoChanges.push_back ({ 2, 1.0, 90.0, 0.0 });
    copy.timeSigChanges[0].num = 7;
    copy.barSampleMap.clear();
    EXPECT_EQ (source.tempoChanges.size(), 1u);
    EXPECT_EQ (source.timeSigChanges[0].num, 4);
    EXPECT_EQ (source.barSampleMap.size(), 3u);
}

TEST (ProjectTimeline, BarBeatToSampleDoesNotAllocate)
{
    auto t = tempoMapTimeline (48000.0, 500);
    for (int32_t bar = 2; bar <= 500; bar += 2)
        t.tempoChanges.push_back ({ bar, 1.0, 100.0 + bar % 40, 0.0 });
    t.timeSigChanges.push_back ({ 100, 7, 8 });
    t.barSampleMap = { { 1, 0 }, { 2, 96000 } };
    t.totalSamples = 100000000;

    // Swapping two entries makes the tempo list unordered. The allocation count must stay at zero
    // on that path as well.
    std::swap (t.tempoChanges[3], t.tempoChanges[4]); // the unordered path too
    int64_t sum = 0;
    {
        test::ScopedAllocationCounter allocations;
        for (int32_t bar = 1; bar <= 500; bar += 7)
            sum += t.barBeatToSample (bar, 1.5);
        EXPECT_EQ (allocations.count(), 0u);
    }
    // Checking the sum keeps the lookup results in use inside the counted scope.
    EXPECT_GT (sum, 0);
}

TEST (ProjectTimeline, HostileValuesGiveFiniteAnswers)
{
    auto t = tempoMapTimeline (48000.0, 4);
    // A 0 bpm tempo and a denominator of 0 make the seconds per beat non-finite. The lookup must
    // then return 0.
    t.tempoChanges = { { 1, 1.0, 0.0, 0.0 } };
    t.timeSigChanges = { { 1, 4, 0 } };
    EXPECT_EQ (t.barBeatToSample (3, 1.0), 0); // non-finite time reads as 0, never undefined
    // roundToInt64 saturates values that are too large and rounds halves away from zero: −2.5
    // gives −3 and 2.5 gives 3.
    EXPECT_EQ (roundToInt64 (1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ (roundToInt64 (-2.5), -3);
    EXPECT_EQ (roundToInt64 (2.5), 3);
}

// A tempo is within limits from 1 bpm (every tempo a MIDI file can hold is above 3.5) to
// ten million: a state or a host that says 1e-300 or 1e308 is refused where it enters.
TEST (ProjectTimeline, TemposOutsideTheirRangeAreOutsideTheLimits)
{
    auto t = tempoMapTimeline (48000.0, 4);
    for (const auto& [bpm, within] : { std::pair { 1e-300, false }, std::pair { 0.5, false }, std::pair { 1.0, true }, std::pair { 3.58, true },
                                       std::pair { 1.0e7, true }, std::pair { 1e308, false } })
    {
        // A single change at bar 1 means only this tempo decides whether isWithinLimits holds.
        t.tempoChanges = { { 1, 1.0, bpm, 0.0 } };
        EXPECT_EQ (t.isWithinLimits(), within) << bpm;
    }
}
