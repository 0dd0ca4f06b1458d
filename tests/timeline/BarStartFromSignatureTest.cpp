#include "timeline/BarStartFromSignature.h"
#include "support/AllocationCounter.h"
#include "timeline/QuarterNotesFromSamples.h"

#include <gtest/gtest.h>

#include <map>

using namespace tollbell;

namespace
{
juce::AudioPlayHead::PositionInfo at (double ppq, int num, int den, double reportedLastBar = -1.0)
{
    juce::AudioPlayHead::PositionInfo p;
    p.setPpqPosition (ppq);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { num, den });
    if (reportedLastBar >= 0.0)
        p.setPpqPositionOfLastBarStart (reportedLastBar);
    return p;
}
} // namespace

// The bar starts of 4/4 (bars 1-4), 3/4 (5-8), 7/8 (9-): 0, 4, 8, 12, 16, 19, 22, 25, 28,
// 31.5, 35 quarter notes, whatever the host reports as the last bar start: blocks that
// straddle a bar start, a signature reported from the first block of its bar, a jump back
// into the bars played (found again), a negative position (passed over), a jump ahead
// beyond them (unknown) and a new start at the project start.
TEST (BarStartFromSignature, FollowsTheBarsFromTheProjectStartThroughMetreChanges)
{
    struct Step
    {
        double ppq;
        int num, den;
        double expected; // -1: no bar start
    };
    const Step steps[] = {
        { 0.0, 4, 4, 0.0 },    { 3.9, 4, 4, 0.0 },   { 4.1, 4, 4, 4.0 },   { 9.0, 4, 4, 8.0 },   { 13.0, 4, 4, 12.0 }, { 15.99, 4, 4, 12.0 },
        { 16.02, 3, 4, 16.0 }, { 18.9, 3, 4, 16.0 }, { 19.0, 3, 4, 19.0 }, { 24.0, 3, 4, 22.0 }, { 27.5, 3, 4, 25.0 }, { 28.3, 7, 8, 28.0 },
        { 31.4, 7, 8, 28.0 },  { 31.6, 7, 8, 31.5 }, { 36.0, 7, 8, 35.0 }, { 20.5, 3, 4, 19.0 }, // a jump back: the bars played are known
        { 23.0, 3, 4, 22.0 },  { -3.0, 3, 4, -1.0 }, { 25.5, 3, 4, 25.0 }, { 29.0, 7, 8, 28.0 }, { 60.0, 7, 8, -1.0 }, // a jump ahead beyond them: unknown
        { 60.5, 7, 8, -1.0 },  { 0.01, 4, 4, 0.0 },  { 4.0, 4, 4, 4.0 },
    };
    BarStartFromSignature follow;
    for (const auto& step : steps)
    {
        const auto repaired = follow.repair (at (step.ppq, step.num, step.den, 4.0 * (1 + step.ppq / 4.0)));
        if (step.expected < 0.0)
            EXPECT_FALSE (repaired.getPpqPositionOfLastBarStart().hasValue()) << "at " << step.ppq;
        else
            EXPECT_DOUBLE_EQ (repaired.getPpqPositionOfLastBarStart().orFallback (-1.0), step.expected) << "at " << step.ppq;
        EXPECT_EQ (repaired.getPpqPosition(), juce::Optional<double> (step.ppq)); // the rest is as reported
    }

    // Without a usable position or signature there is nothing to follow.
    BarStartFromSignature fresh;
    EXPECT_FALSE (fresh.repair (at (std::numeric_limits<double>::quiet_NaN(), 4, 4)).getPpqPositionOfLastBarStart().hasValue());
    EXPECT_FALSE (fresh.repair (juce::AudioPlayHead::PositionInfo {}).getPpqPositionOfLastBarStart().hasValue());
    EXPECT_FALSE (fresh.repair (at (0.0, 0, 4, 4.0)).getPpqPositionOfLastBarStart().hasValue());
}

// Blocks that cover more than two bars (1/128 at 2,048 samples and 120 bpm; 1/16 at 8,192
// samples and 200 bpm) are playing on, not jumps ahead: every block knows its bar start.
// A jump further than a block can cover at the tempo still leaves the bar unknown.
TEST (BarStartFromSignature, BlocksThatCoverSeveralShortBarsKeepTheBarsKnown)
{
    struct Case
    {
        int num, den, blockSamples;
        double bpm;
    };
    for (const auto& c : { Case { 1, 128, 2048, 120.0 }, Case { 1, 16, 8192, 200.0 }, Case { 1, 32, 4096, 176.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.num << "/" << c.den << " at " << c.blockSamples << " samples, " << c.bpm << " bpm");
        BarStartFromSignature follow;
        const double barQuarters = 4.0 * c.num / c.den;
        const double blockQuarters = c.blockSamples / 48000.0 * c.bpm / 60.0;
        ASSERT_GT (blockQuarters, 2.0 * barQuarters); // each block covers more than two bars
        for (int block = 0; block < 200; ++block)
        {
            auto p = at (block * blockQuarters, c.num, c.den);
            p.setBpm (c.bpm);
            const auto repaired = follow.repair (p);
            ASSERT_TRUE (repaired.getPpqPositionOfLastBarStart().hasValue()) << "block " << block;
            const auto expected = std::floor (block * blockQuarters / barQuarters + 1.0e-9) * barQuarters;
            EXPECT_NEAR (*repaired.getPpqPositionOfLastBarStart(), expected, 1.0e-6) << "block " << block;
        }
        auto jump = at (200 * blockQuarters + 50.0, c.num, c.den);
        jump.setBpm (c.bpm);
        EXPECT_FALSE (follow.repair (jump).getPpqPositionOfLastBarStart().hasValue());
    }
}

// The position of a transport that reports none, integrated from its samples and tempo:
// 120 bpm, then 96 from the block after the one holding sample 672000 (28 quarter notes),
// so 0.032 quarter notes late there at most; the bar counted from 0 becomes 1-based; a jump
// back leaves it unknown until the project start; a reported position is kept.
TEST (BarStartFromSignature, QuarterNotesFromSamplesIntegrateTheReportedTempo)
{
    auto block = [] (int64_t sample, double bpm, int64_t barFromZero)
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setTimeInSamples (sample);
        p.setBpm (bpm);
        p.setBarCount (barFromZero);
        return p;
    };
    QuarterNotesFromSamples integrate;
    // Block by block (1024 samples); the block that holds sample 672000 still reports 120.
    std::map<int64_t, double> expected { { 0, 0.0 },         { 1024, 0.0426667 }, { 96256, 4.0106667 }, { 671744, 27.989333 },
                                         { 672768, 28.032 }, { 777216, 31.5136 } };
    for (int64_t sample = 0; sample <= 777216; sample += 1024)
    {
        const auto repaired = integrate.repair (block (sample, sample <= 671744 ? 120.0 : 96.0, 3), 48000.0);
        ASSERT_TRUE (repaired.getPpqPosition().hasValue()) << sample;
        EXPECT_EQ (repaired.getBarCount(), juce::Optional<int64_t> (4)) << sample;
        if (const auto e = expected.find (sample); e != expected.end())
        {
            EXPECT_NEAR (*repaired.getPpqPosition(), e->second, 1.0e-5) << sample;
        }
    }
    // A jump back: unknown until the project start.
    EXPECT_FALSE (integrate.repair (block (500000, 96.0, 3), 48000.0).getPpqPosition().hasValue());
    EXPECT_FALSE (integrate.repair (block (501024, 96.0, 3), 48000.0).getPpqPosition().hasValue());
    EXPECT_NEAR (integrate.repair (block (0, 120.0, 0), 48000.0).getPpqPosition().orFallback (-1.0), 0.0, 1.0e-9);

    auto reported = block (96000, 120.0, 1);
    reported.setPpqPosition (7.5);
    EXPECT_EQ (integrate.repair (reported, 48000.0).getPpqPosition(), juce::Optional<double> (7.5));
    EXPECT_FALSE (QuarterNotesFromSamples().repair (block (0, 0.0, 0), 48000.0).getPpqPosition().hasValue()); // no tempo

    // A bar number no project has is no bar: left out, never counted past the largest number.
    for (const int64_t nonsense : { std::numeric_limits<int64_t>::max(), int64_t { -1 } })
        EXPECT_FALSE (QuarterNotesFromSamples().repair (block (0, 120.0, nonsense), 48000.0).getBarCount().hasValue()) << nonsense;
}

// A host that says how far into its bar each block is (Ardour's LV2 host) has the position
// put there, whatever the tempo it reports: 6/8 at 96 quarter notes a minute (reported as 90),
// 44.1 kHz, a bar of 82,687.5 samples. Without it, the first block of a bar starts the bar.
TEST (BarStartFromSignature, QuarterNotesFromSamplesTakeTheHostsPlaceInTheBar)
{
    auto block = [] (int64_t sample, int64_t barFromZero)
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setTimeInSamples (sample);
        p.setBpm (90.0);
        p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 6, 8 });
        p.setBarCount (barFromZero);
        return p;
    };
    QuarterNotesFromSamples told, alone;
    for (int64_t sample = 0; sample <= 250000; sample += 1024)
    {
        const double truth = static_cast<double> (sample) * 96.0 / 60.0 / 44100.0;
        const auto bar = static_cast<int64_t> (std::floor (truth / 3.0));
        const auto repaired = told.repair (block (sample, bar), 44100.0, truth - 3.0 * static_cast<double> (bar));
        EXPECT_NEAR (repaired.getPpqPosition().orFallback (-1.0), truth, 1.0e-9) << sample;
        const auto guessed = alone.repair (block (sample, bar), 44100.0);
        if (sample == 82944) // the first block of the second bar
            EXPECT_EQ (guessed.getPpqPosition(), juce::Optional<double> (3.0));
    }
}

// Both repairs run on the audio thread: following a whole song allocates nothing.
TEST (BarStartFromSignature, TheRepairsDoNotAllocate)
{
    BarStartFromSignature follow;
    QuarterNotesFromSamples integrate;
    size_t allocations = 1;
    bool followedToTheEnd = false;
    {
        test::ScopedAllocationCounter counter;
        for (int64_t sample = 0; sample < 48000 * 60; sample += 1024)
        {
            juce::AudioPlayHead::PositionInfo p;
            p.setTimeInSamples (sample);
            p.setBpm (sample < 48000 * 20 ? 120.0 : 96.0);
            p.setTimeSignature (juce::AudioPlayHead::TimeSignature { sample < 48000 * 30 ? 4 : 7, sample < 48000 * 30 ? 4 : 8 });
            p.setBarCount (0);
            followedToTheEnd = follow.repair (integrate.repair (p, 48000.0)).getPpqPositionOfLastBarStart().hasValue();
        }
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (followedToTheEnd);
}
