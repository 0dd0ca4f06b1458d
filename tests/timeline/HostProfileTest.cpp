#include "timeline/HostProfile.h"
#include "support/AllocationCounter.h"
#include "support/TimelineFixtures.h"
#include "timeline/HostKind.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace tollbell;
using Position = juce::AudioPlayHead::PositionInfo;

namespace
{
Position steady (double ppq, double barStart, std::optional<int64_t> barCount = std::nullopt, bool playing = true)
{
    Position p;
    p.setIsPlaying (playing);
    p.setPpqPosition (ppq);
    p.setPpqPositionOfLastBarStart (barStart);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    p.setBpm (120.0);
    if (barCount)
        p.setBarCount (*barCount);
    return p;
}

// A timeline whose analysis starts at sample 96000, with the map starting at `firstBar`.
ProjectTimeline offsetTimeline (int32_t firstBar)
{
    auto t = test::steadyTimeline (8);
    t.analysisStartSample = 96000;
    t.barSampleMap.clear();
    for (int32_t b = firstBar; b <= 8; ++b)
        t.barSampleMap.push_back ({ b, 96000 + (b - firstBar) * 96000LL });
    return t;
}
} // namespace

TEST (BarTracker, FirstBarStartArmsThenCounts)
{
    BarTracker tracker;
    tracker.reset (false);
    std::vector<int32_t> bars;
    for (int bar = 0; bar < 5; ++bar)
        for (double offset : { 0.0, 1.0, 2.0, 3.0 })
            if (const auto r = tracker.update (steady (bar * 4.0 + offset, bar * 4.0)))
                if (r->atBarStart)
                    bars.push_back (r->bar);
    EXPECT_EQ (bars, (std::vector<int32_t> { 1, 2, 3, 4 })); // the first bar start only arms it

    const auto r = tracker.update (steady (20.0, 20.0));
    ASSERT_TRUE (r.has_value());
    EXPECT_EQ (r->barLengthQuarters, 4.0);

    Position incomplete;
    incomplete.setPpqPosition (1.0);
    EXPECT_FALSE (tracker.update (incomplete).has_value());
}

TEST (BarTracker, BackwardJumpResyncsFromTheHostCount)
{
    struct Case
    {
        int64_t hostCount;
        int32_t bar;
    };
    for (const auto& c : { Case { 0, 1 }, Case { 5, 5 } })
    {
        BarTracker tracker;
        tracker.reset (false);
        for (int bar = 0; bar < 8; ++bar)
            tracker.update (steady (bar * 4.0, bar * 4.0));
        ASSERT_FALSE (tracker.resyncFromHost);

        const auto r = tracker.update (steady (16.0, 16.0, c.hostCount)); // from 28 back to 16
        EXPECT_TRUE (tracker.resyncFromHost);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->bar, c.bar);
    }

    BarTracker small;
    small.reset (false);
    small.update (steady (8.0, 8.0));
    small.update (steady (7.8, 4.0)); // a fall of a sixteenth or less is no jump
    EXPECT_FALSE (small.resyncFromHost);
}

TEST (HostProfile, StartOffsetAndPreviewIndex)
{
    struct Case
    {
        int32_t firstMapBar;
        int64_t host;
        int64_t expected;
    };
    const Case cases[] = { { 1, 1000, 97000 }, { 1, 96000, 96000 }, { 1, 200000, 200000 }, { 0, 1000, 1000 } };
    for (const auto& c : cases)
    {
        const auto t = offsetTimeline (c.firstMapBar);
        EXPECT_EQ (HostProfile::Preview::mapSampleToPreviewIndex (HostKind::Logic, c.host, &t), c.expected);
        EXPECT_EQ (HostProfile::Preview::mapSampleToPreviewIndex (HostKind::Cubase, c.host, &t), c.expected);
    }
    const auto t = offsetTimeline (1);
    EXPECT_EQ (HostProfile::Preview::mapSampleToPreviewIndex (static_cast<HostKind> (7), 1000, &t), 1000);
    EXPECT_EQ (HostProfile::Preview::mapSampleToPreviewIndex (HostKind::Logic, 1000, nullptr), 1000);
    const ProjectTimeline invalid;
    EXPECT_EQ (HostProfile::Preview::mapSampleToPreviewIndex (HostKind::Logic, 1000, &invalid), 1000);
}

TEST (HostProfile, DisplayBarByHostKind)
{
    const auto t = test::steadyTimeline (8); // bar b starts at (b - 1) * 96000
    BarTracker tracker;

    // Steinberg and other hosts: the timeline first, then the host's count.
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::Cubase, steady (9.0, 8.0, 9), &t, 96000 * 2 + 100, true, tracker), 3);
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::Generic, steady (9.0, 8.0, 9), nullptr, 0, false, tracker), 9);
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::Cubase, steady (9.0, 8.0, 6, false), &t, 96000 * 2, true, tracker), 6);

    // Logic: a count-in before bar 1 shows as the host's own count.
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::Logic, steady (1.0, 0.0, 0), &t, 100, true, tracker), 0);
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::Logic, steady (1.0, 0.0, 1), &t, 100, true, tracker), 1);

    // Pro Tools: the host's count while playing; the timeline when it gives none.
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::ProTools, steady (9.0, 8.0, 12), &t, 96000 * 2, true, tracker), 12);
    EXPECT_EQ (HostProfile::resolveDisplayBar (HostKind::ProTools, steady (9.0, 8.0), &t, 96000 * 4, true, tracker), 5);
}

TEST (HostProfile, MusicalPlaybackGate)
{
    auto t = test::steadyTimeline (8);
    Position atStart;
    atStart.setIsPlaying (true);
    atStart.setPpqPosition (0.05);
    atStart.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });

    // At bar 1 with a position just past zero: only within one second of bar 1's start.
    EXPECT_TRUE (isMusicalPlaybackStarted (HostKind::Cubase, 48000.0, &t, atStart, 48000));
    EXPECT_FALSE (isMusicalPlaybackStarted (HostKind::Cubase, 48000.0, &t, atStart, 48001));
    atStart.setPpqPosition (0.2);
    EXPECT_TRUE (isMusicalPlaybackStarted (HostKind::Cubase, 48000.0, &t, atStart, 48001));

    // A generic host reporting bar count 0: not yet in the project.
    auto countIn = steady (1.0, 0.0, 0);
    EXPECT_FALSE (isMusicalPlaybackStarted (HostKind::Generic, 48000.0, &t, countIn, 1000));
    EXPECT_FALSE (isMusicalPlaybackStarted (HostKind::Generic, 48000.0, nullptr, countIn, 1000));

    // Ardour's LV2 counts bars from 0 and gives no position in quarter notes: its bar count 0
    // is the project's first bar, which sounds from its first sample (it was silent through
    // bar 1 in Ardour); its count 1 is bar 2.
    const auto ardourLv2 = linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", "LV2");
    ASSERT_TRUE (ardourLv2.has_value());
    Position ardourAtStart;
    ardourAtStart.setIsPlaying (true);
    ardourAtStart.setBarCount (0);
    ardourAtStart.setTimeInSamples (0);
    EXPECT_TRUE (isMusicalPlaybackStarted (*ardourLv2, 48000.0, &t, ardourAtStart, 0));
    ardourAtStart.setBarCount (1);
    EXPECT_TRUE (isMusicalPlaybackStarted (*ardourLv2, 48000.0, &t, ardourAtStart, 96000));
    ardourAtStart.setBarCount (-1); // before its first bar
    EXPECT_FALSE (isMusicalPlaybackStarted (*ardourLv2, 48000.0, &t, ardourAtStart, 0));

    // Past the project's end; an unknown kind; Logic with and without a timeline.
    EXPECT_FALSE (isMusicalPlaybackStarted (HostKind::Generic, 48000.0, &t, steady (40.0, 40.0, 11), t.totalSamples));
    EXPECT_FALSE (isMusicalPlaybackStarted (static_cast<HostKind> (9), 48000.0, &t, steady (5.0, 4.0, 2), 96000));
    EXPECT_TRUE (isMusicalPlaybackStarted (HostKind::Logic, 48000.0, &t, countIn, 1000));
    EXPECT_FALSE (isMusicalPlaybackStarted (HostKind::Logic, 48000.0, &t, countIn, t.totalSamples));
    EXPECT_TRUE (isMusicalPlaybackStarted (HostKind::Logic, 48000.0, nullptr, countIn, t.totalSamples));

    // A negative position without a bar count is before the project.
    Position preRoll;
    preRoll.setPpqPosition (-2.0);
    EXPECT_FALSE (isMusicalPlaybackStarted (HostKind::ProTools, 48000.0, &t, preRoll, 0));
    EXPECT_TRUE (isMusicalPlaybackStarted (HostKind::ProTools, 48000.0, &t, steady (5.0, 4.0, 2), 96000 + 24000));
}

TEST (HostProfile, MapLookupEdgesAndNoAllocation)
{
    const auto t = test::steadyTimeline (4);
    EXPECT_FALSE (HostProfile::barAtSample (t, -1).has_value());
    EXPECT_EQ (HostProfile::barAtSample (t, 0), 1);
    EXPECT_EQ (HostProfile::barAtSample (t, 95999), 1);
    EXPECT_EQ (HostProfile::barAtSample (t, 96000), 2);
    EXPECT_EQ (HostProfile::barAtSample (t, 10000000), 4);

    // Everything here runs on the audio thread.
    const auto position = steady (9.0, 8.0, 3);
    BarTracker tracker;
    int64_t sum = 0;
    {
        test::ScopedAllocationCounter allocations;
        for (auto kind : { HostKind::Logic, HostKind::Cubase, HostKind::ProTools, HostKind::Generic })
        {
            sum += HostProfile::resolveDisplayBar (kind, position, &t, 200000, true, tracker).value_or (0);
            sum += HostProfile::Preview::mapSampleToPreviewIndex (kind, 200000, &t);
            sum += isMusicalPlaybackStarted (kind, 48000.0, &t, position, 200000) ? 1 : 0;
            sum += tracker.update (position).has_value() ? 1 : 0;
        }
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_GT (sum, 0);
}

// Hosts by the path of their program and the plug-in's format.
TEST (HostProfile, LinuxHostsAreKnownByTheirProgramAndTheFormat)
{
    struct Case
    {
        const char* path;
        const char* format;
        const char* name; // nullptr: not a known Linux host
        bool recordsPasses;
    };
    const Case cases[] = {
        { "/usr/lib/ardour7/ardour-7.3.0~ds0", "VST3", "ardour", true },
        { "/usr/lib/ardour7/luasession", "VST3", "ardour", true },
        { "/opt/Ardour-8.4.0/bin/ardour8", "VST3", "ardour", true },
        { "/usr/lib/ardour7/ardour-7.3.0~ds0", "LV2", "ardour", true },
        { "/opt/REAPER/reaper", "VST3", "reaper", false },
        { "/opt/bitwig-studio/bitwig-studio", "VST3", "bitwig", false },
        { "/usr/bin/qtractor", "LV2", "qtractor", false },
        { "/usr/bin/jalv.gtk3", "LV2", nullptr, false },
        { "/home/ardour-fan/daws/REAPER/reaper", "VST3", "reaper", false }, // the program, not the rest of its path
        { "/home/ardour-fan/bin/jalv", "LV2", nullptr, false },
        { "/usr/lib/steinberg/Cubase", "VST3", nullptr, false },
        { "/usr/bin/ardour7-lua", "VST3", "ardour", true },
        { "/opt/Ardour-8.4.0/bin/hardour-8.4.0", "LV2", "ardour", true },
        { "/home/u/ardour-sessions/myhost", "VST3", nullptr, false }, // a user's folder named like a host
        { "/home/u/myardour/tool", "LV2", nullptr, false },
        { "/home/u/reaper-projects/jalv", "LV2", nullptr, false },
    };
    for (const auto& c : cases)
    {
        const auto host = linuxHostFor (c.path, c.format);
        ASSERT_EQ (host.has_value(), c.name != nullptr) << c.path;
        if (host)
        {
            EXPECT_STREQ (host->linuxName, c.name);
            EXPECT_EQ (host->recordsPasses, c.recordsPasses) << c.path << " " << c.format;
        }
    }
}

// How far into its bar a block is, from the beat within the bar a host sends: in the
// signature's beats, or (Ardour's LV2 host, measured) beats in the whole part and quarter
// notes in the fraction, which reads one way only where a beat is at most a quarter, or in
// the bar's first quarter.
TEST (HostProfile, QuartersIntoBarFromTheHostsBeatWithinTheBar)
{
    const auto plain = HostTraits::of (HostKind::Generic);
    const auto ardourLv2 = linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", "LV2");
    ASSERT_TRUE (ardourLv2 && ardourLv2->barBeatFractionInQuarters);
    EXPECT_FALSE (linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", "VST3")->barBeatFractionInQuarters);

    struct Case
    {
        bool ardour;
        double barBeat;
        int num, den;
        std::optional<double> quarters;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case
        cases[] = {
            { false, 1.5, 4, 4, 1.5 }, { false, 2.5, 6, 8, 1.25 },     { false, 1.5, 3, 2, 3.0 },
            { false, 3.0, 3, 4, {} },  { false, -0.25, 4, 4, {} },     { false, nan, 4, 4, {} },
            { true, 2.5, 4, 4, 2.5 },  { true, 4.25, 6, 8, 2.25 },     { true, 4.5, 6, 8, {} }, // an eighth has half a quarter
            { true, 2.1, 7, 16, 0.6 }, { true, 0.0087, 6, 8, 0.0087 }, { true, 0.75, 3, 2, 0.75 },
            { true, 1.5, 3, 2, {} }, // the first half's third quarter, or the second half's first
            { true, 6.0, 6, 8, {} },
        };
    for (const auto& c : cases)
    {
        const auto got = HostProfile::quartersIntoBar (c.ardour ? *ardourLv2 : plain, c.barBeat, juce::AudioPlayHead::TimeSignature { c.num, c.den });
        ASSERT_EQ (got.has_value(), c.quarters.has_value()) << c.barBeat << " in " << c.num << "/" << c.den;
        if (got)
            EXPECT_NEAR (*got, *c.quarters, 1.0e-12) << c.barBeat << " in " << c.num << "/" << c.den;
    }
    EXPECT_FALSE (HostProfile::quartersIntoBar (plain, 1.0, {}).has_value()); // no signature
}
