/*
 * Tests for TimelineRecorder, from single polls up to whole simulated passes. The unit tests
 * follow the recorder's call order: beginPass, then observe or the record calls, then endPass,
 * then finalizeTimeline. They check what each step stores. The simulator tests send a
 * TransportSimulator project through recordPass. They compare the finished ProjectTimeline's bar
 * starts, tempo changes and signature changes with what the simulator knows to be true, and most
 * of them allow an error of one block.
 */
#include "timeline/TimelineRecorder.h"
#include "support/AllocationCounter.h"
#include "support/DiagnosticLog.h"
#include "support/TransportSimulator.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;
using Position = juce::AudioPlayHead::PositionInfo;

namespace
{
// Builds a playing host position from a quarter-note position, the position of the last bar start,
// a tempo and a signature. Fields not set here stay unset.
Position at (double ppq, double barStart, double bpm = 120.0, int num = 4, int den = 4)
{
    Position p;
    p.setIsPlaying (true);
    p.setPpqPosition (ppq);
    p.setPpqPositionOfLastBarStart (barStart);
    p.setBpm (bpm);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { num, den });
    return p;
}

// Puts the same bar-start position into both of the boundary's position members, at the given
// sample, tempo and signature.
RecordedBarBoundary boundary (int64_t sample, double barStartPpq, double bpm = 120.0, int num = 4, int den = 4)
{
    return { sample, barStartPpq, barStartPpq, bpm, num, den };
}

TimelineRecorder fixedClockRecorder()
{
    return TimelineRecorder ([] { return 0u; }); // no wall-clock extension
}

// Bar starts of a timeline, for comparing with the simulated project.
std::vector<int64_t> barStarts (const ProjectTimeline& t)
{
    std::vector<int64_t> starts;
    for (const auto& e : t.barSampleMap)
        starts.push_back (e.sample);
    return starts;
}

// The count is checked with ASSERT, so a short timeline stops the test before the loop indexes
// past its end. The simulator must hold at least `bars` true starts.
void expectBarStartsWithinOneBlock (const ProjectTimeline& t, const TransportSimulator& sim, int bars, int block)
{
    const auto starts = barStarts (t);
    ASSERT_EQ (static_cast<int> (starts.size()), bars);
    for (int b = 0; b < bars; ++b)
        EXPECT_NEAR (static_cast<double> (starts[static_cast<size_t> (b)]), static_cast<double> (sim.trueBarStarts()[static_cast<size_t> (b)]), block)
            << "bar " << b + 1;
}
} // namespace

TEST (TimelineRecorder, IdleValues)
{
    TimelineRecorder r;
    // A pass is started before the reset, so the checks below show that resetToIdle clears a live
    // pass, not only a new recorder.
    r.beginPass (at (0, 0), 0, 48000.0);
    r.resetToIdle();
    EXPECT_FALSE (r.isActive());
    EXPECT_FALSE (r.hasEnded());
    EXPECT_EQ (r.polls(), 0);
    EXPECT_TRUE (r.recordedBoundaries().empty());
    EXPECT_TRUE (r.recordedTempi().empty());
    // After a reset the tracker is left flagged to resync from the host.
    EXPECT_TRUE (r.tracker().resyncFromHost);
    EXPECT_GE (r.recordedBoundaries().capacity(), 1024u);    // kept, so passes do not allocate
    EXPECT_FALSE (r.finalizeTimeline (48000.0).has_value()); // nothing of the dropped pass is left
}

TEST (TimelineRecorder, PerPollObservations)
{
    auto r = fixedClockRecorder();
    r.beginPass (at (0, 0), 0, 48000.0);
    // beginPass alone stores one boundary, the anchor at the pass's start.
    ASSERT_EQ (r.recordedBoundaries().size(), 1u);

    // A bar start reported in two blocks is stored once.
    r.recordBoundary (at (4.0, 4.0), 96000);
    // This is 512 samples later, but the last bar start is still 4.0, so it is the same bar. The
    // count is the anchor plus bar 2.
    r.recordBoundary (at (4.02, 4.0), 96512);
    EXPECT_EQ (r.recordedBoundaries().size(), 2u);

    // Tempo: 120.3 is within the tolerance of 120.0, 120.6 is not.
    r.tryRecordMeterChange (at (4.1, 4.0, 120.3), 97000);
    r.tryRecordMeterChange (at (4.2, 4.0, 120.6), 98000);
    // The two entries are the pass's starting 120 and 120.6. The 120.3 report adds nothing.
    ASSERT_EQ (r.recordedTempi().size(), 2u);
    EXPECT_EQ (r.recordedTempi()[1].bpm, 120.6);

    // A signature reported 1000 samples after a bar start belongs to it; 3000 after does not.
    r.recordBoundary (at (8.0, 8.0), 192000);
    r.recordTimeSignature (at (8.0, 8.0, 120, 3, 4), 193000);
    EXPECT_EQ (r.recordedBoundaries().back().num, 3);
    r.recordBoundary (at (11.0, 11.0, 120, 3, 4), 264000);
    r.recordTimeSignature (at (11.0, 11.0, 120, 6, 8), 267000);
    EXPECT_EQ (r.recordedBoundaries().back().num, 3);
    // Every reported signature is listed, attributed or not: 4/4 from the start, then 3/4, then
    // 6/8.
    EXPECT_EQ (r.recordedSignatures().size(), 3u);
}

TEST (TimelineRecorder, PerPollOperationsDoNotAllocate)
{
    auto r = fixedClockRecorder();
    r.beginPass (at (0, 0), 0, 48000.0);
    // The counter starts after beginPass, so only the per-poll observe calls are counted.
    test::ScopedAllocationCounter allocations;
    for (int bar = 1; bar < 500; ++bar)
        r.observe (at (bar * 4.0, bar * 4.0, bar % 2 ? 120.0 : 130.0, bar % 3 ? 4 : 3, 4), bar * 96000LL, 48000.0);
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (r.recordedBoundaries().size(), 500u);
}

TEST (TimelineRecorder, DedupeKeepsTheLaterReportAndDropsEarlyJumps)
{
    // Both reports at 96000 and 96512 name bar start 4, and the later sample is the one kept.
    const auto twice = TimelineRecorder::dedupeBarBoundaries ({ boundary (0, 0), boundary (96000, 4), boundary (96512, 4) }, 48000.0);
    ASSERT_EQ (twice.size(), 2u);
    EXPECT_EQ (twice[1].sample, 96512);

    // Reaching bar start 4 takes 96000 samples at 120 bpm, but this report comes 30000 samples
    // after the anchor. It is dropped as a jump.
    const auto early = TimelineRecorder::dedupeBarBoundaries ({ boundary (0, 0), boundary (30000, 4) }, 48000.0);
    ASSERT_EQ (early.size(), 1u);
    EXPECT_EQ (early[0].sample, 0);

    EXPECT_TRUE (TimelineRecorder::dedupeBarBoundaries ({}, 48000.0).empty());
}

TEST (TimelineRecorder, GapClassification)
{
    struct Case
    {
        int64_t gap;
        double bpm;
        int quarters;
    };
    // One quarter is 24000 samples at 120 bpm and 48 kHz. So 48000, 96000 and 144000 samples give
    // 2, 4 and 6 quarters. 105000 (4.375) rounds to 4 and 120000 (5) to 6, while 115000 (about
    // 4.8) and 72000 (3) give 0. A zero gap or a zero tempo also gives 0.
    const Case cases[] = { { 48000, 120, 2 },  { 96000, 120, 4 }, { 144000, 120, 6 }, { 105000, 120, 4 }, { 120000, 120, 6 },
                           { 115000, 120, 0 }, { 0, 120, 0 },     { 96000, 0, 0 },    { 72000, 120, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (TimelineRecorder::classifyGap (c.gap, c.bpm, 48000.0), c.quarters) << c.gap;
}

TEST (TimelineRecorder, MissedBarIsRestored)
{
    auto r = fixedClockRecorder();
    // The host is set before beginPass.
    r.setHost (HostTraits::of (HostKind::Cubase));
    r.beginPass (at (0, 0), 0, 48000.0);
    // This is the first report after the anchor, 192000 samples (two bars) later. The bar start at
    // 96000 was never reported and has to be restored.
    r.observe (at (8.0, 8.0), 192000, 48000.0);
    // Still inside bar 3, since the bar start stays at 8.0, so no boundary is added.
    r.observe (at (10.0, 8.0), 240000, 48000.0);
    r.endPass (48000.0);

    const auto t = r.finalizeTimeline (48000.0);
    ASSERT_TRUE (t.has_value());
    EXPECT_EQ (barStarts (*t), (std::vector<int64_t> { 0, 96000, 192000 }));
    EXPECT_EQ (t->totalBars, 3);
    EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 } }));
}

TEST (TimelineRecorder, PassWithoutBarStartsHasOneBar)
{
    // The clock here returns 1000, not 0. The positions carry only a tempo: no quarter position
    // and no bar start.
    TimelineRecorder r ([] { return 1000u; });
    Position noBars;
    noBars.setIsPlaying (true);
    noBars.setBpm (100.0);
    r.beginPass (noBars, 0, 48000.0);
    r.observe (noBars, 24000, 48000.0);
    r.observe (noBars, 48000, 48000.0);
    r.endPass (48000.0);
    EXPECT_EQ (r.recordedBoundaries().size(), 1u); // the anchor at the pass's start
    EXPECT_TRUE (r.recordedBarEvents().empty());
    // The reached sample is that of the last observe, and polls counts only the observe calls, not
    // beginPass.
    EXPECT_EQ (r.reachedSample(), 48000);
    EXPECT_EQ (r.polls(), 2);

    const auto t = r.finalizeTimeline (48000.0);
    ASSERT_TRUE (t.has_value());
    EXPECT_EQ (t->totalBars, 1);
    EXPECT_EQ (barStarts (*t), (std::vector<int64_t> { 0 }));
    EXPECT_EQ (t->totalSamples, 48000);
    EXPECT_EQ (t->tempoChanges.front().bpm, 100.0);

    // This pass is begun and ended with no observe in between, so it never moves past its first
    // sample.
    auto stuck = fixedClockRecorder();
    stuck.beginPass (noBars, 0, 48000.0);
    stuck.endPass (48000.0);
    EXPECT_FALSE (stuck.finalizeTimeline (48000.0).has_value()); // never advanced
}

TEST (TimelineRecorder, PassStartWindow)
{
    // A position near zero counts as a pass start up to sample 2048 and not at 2049. A position
    // inside bar 3 never counts. A position with no fields set counts at any sample.
    EXPECT_TRUE (TimelineRecorder::isPassStartPosition (at (0.0, 0.0), 0));
    EXPECT_TRUE (TimelineRecorder::isPassStartPosition (at (0.01, 0.0), 2048));
    EXPECT_FALSE (TimelineRecorder::isPassStartPosition (at (0.01, 0.0), 2049));
    EXPECT_FALSE (TimelineRecorder::isPassStartPosition (at (10.0, 8.0), 500000));
    EXPECT_TRUE (TimelineRecorder::isPassStartPosition (Position {}, 100));
}

// Whole passes through the transport simulator.

TEST (TimelineRecorder, SteadySongFromStartToStop)
{
    SimulatedProject project;
    project.bars = 12;
    const TransportSimulator sim (project, 512);
    // Records from sample 0 to the project's end.
    const auto t = recordPass (sim, 0, sim.projectEndSample());
    ASSERT_TRUE (t.has_value());
    expectBarStartsWithinOneBlock (*t, sim, 12, 512);
    EXPECT_EQ (t->tempoChanges.size(), 1u);
    EXPECT_EQ (t->tempoChanges[0].bpm, 120.0);
    EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 } }));
    EXPECT_NEAR (static_cast<double> (t->totalSamples), static_cast<double> (sim.projectEndSample()), 512);
}

TEST (TimelineRecorder, StoppedInsideBarFiveHoldsFiveBars)
{
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);
    // Index 4 is bar 5's true start, and the stop falls 30000 samples into that bar.
    const auto stop = sim.trueBarStarts()[4] + 30000; // inside bar 5
    const auto t = recordPass (sim, 0, stop);
    ASSERT_TRUE (t.has_value());
    EXPECT_EQ (t->totalBars, 5);
    EXPECT_NEAR (static_cast<double> (t->totalSamples), static_cast<double> (stop), 512);
}

namespace
{
// 4/4 -> 3/4 -> 6/8 -> 4/4 with tempo changes on bar lines and one inside a bar.
SimulatedProject changingSong()
{
    SimulatedProject p;
    p.bars = 20;
    // Each entry is bar, numerator, denominator.
    p.signatures = { { 1, 4, 4 }, { 6, 3, 4 }, { 10, 6, 8 }, { 14, 4, 4 } };
    // bar starts in quarters: bars 1-5 x4 = 0..20, bars 6-9 x3 = 20..32, bars 10-13 x3 = 32..44, then x4
    p.tempi = { { 0.0, 120.0 }, { 12.0, 140.0 }, { 26.0, 100.0 }, { 50.0, 128.0 } }; // 12 = bar 4, 26 = bar 8, 50 = inside bar 15
    return p;
}
} // namespace

TEST (TimelineRecorder, SongWithTempoAndSignatureChanges)
{
    const TransportSimulator sim (changingSong(), 512);
    const auto t = recordPass (sim, 0, sim.projectEndSample());
    ASSERT_TRUE (t.has_value());
    expectBarStartsWithinOneBlock (*t, sim, 20, 512);

    EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 }, { 6, 3, 4 }, { 10, 6, 8 }, { 14, 4, 4 } }));
    ASSERT_EQ (t->tempoChanges.size(), 4u);
    const std::vector<std::pair<int32_t, double>> expected { { 1, 120.0 }, { 4, 140.0 }, { 8, 100.0 }, { 15, 128.0 } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (t->tempoChanges[i].bar, expected[i].first) << i;
        EXPECT_NEAR (t->tempoChanges[i].bpm, expected[i].second, 0.01) << i;
    }
}

// A bar start is seen at the first block after it, and the host's position there says how far
// past the line that block starts: every reported bar is put back on its line (within a
// sample), whatever the block size and through tempo and metre changes. A bar the repairs
// restore has no such report and stays where they put it.
TEST (TimelineRecorder, AReportedBarStartIsPutBackOnItsLine)
{
    struct Case
    {
        const char* name;
        SimulatedProject project;
        int block;
        TransportSimulator::Quirks quirks;
        // The number of bars the pass must produce, all compared with the simulator's true starts.
        int exactBars;
    };
    SimulatedProject steady;
    steady.bars = 12;
    TransportSimulator::Quirks jitter, noCount, missed;
    jitter.tempoJitter = 0.2;
    noCount.noBarCount = true;
    // Bar 2's start is never reported in this quirk.
    missed.missedBar = 2;
    const Case cases[] = {
        { "steady, 512", steady, 512, {}, 12 },
        { "changes, 512", changingSong(), 512, {}, 20 },
        { "changes, 1024", changingSong(), 1024, {}, 20 },
        { "changes, 333", changingSong(), 333, {}, 20 },
        { "tempo jitter", changingSong(), 512, jitter, 20 },
        { "no bar count", changingSong(), 512, noCount, 20 },
        { "missed bar start", changingSong(), 512, missed, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const TransportSimulator sim (c.project, c.block, c.quirks);
        const auto t = recordPass (sim, 0, sim.projectEndSample());
        ASSERT_TRUE (t.has_value());
        const auto starts = barStarts (*t);
        ASSERT_EQ (static_cast<int> (starts.size()), c.exactBars);
        for (int b = 0; b < c.exactBars; ++b)
        {
            const auto error = starts[static_cast<size_t> (b)] - sim.trueBarStarts()[static_cast<size_t> (b)];
            // missedBar is counted from 1, so it is compared with b + 1. Only that bar may be off
            // by a block, and every other bar must be within one sample.
            if (b + 1 == c.quirks.missedBar)
                EXPECT_NEAR (static_cast<double> (error), 0.0, c.block) << "restored bar " << b + 1;
            else
                EXPECT_LE (std::abs (error), 1) << "bar " << b + 1;
        }
    }
}

TEST (TimelineRecorder, SongSurvivesEachHostQuirk)
{
    struct Case
    {
        const char* name;
        TransportSimulator::Quirks quirks;
    };
    // Each case sets one quirk on the same changing song and expects the same bars, signatures and
    // tempo bars as a clean pass.
    std::vector<Case> cases;
    cases.push_back ({ "bar start in two blocks", {} });
    cases.back().quirks.barStartOneBlockEarly = true;
    cases.push_back ({ "missed bar start", {} });
    cases.back().quirks.missedBar = 2;
    cases.push_back ({ "late signature", {} });
    cases.back().quirks.lateSignatureSamples = 1000;
    cases.push_back ({ "tempo jitter", {} });
    cases.back().quirks.tempoJitter = 0.2;
    cases.push_back ({ "no bar count", {} });
    cases.back().quirks.noBarCount = true;
    cases.push_back ({ "seconds only", {} });
    cases.back().quirks.secondsOnly = true;
    cases.push_back ({ "no sample position", {} });
    cases.back().quirks.noSamplePosition = true;
    cases.push_back ({ "jump backwards", {} });
    cases.back().quirks.jumpBackAt = 800000; // inside bar 10, back to bar 3
    cases.back().quirks.jumpBackTo = 200000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const TransportSimulator sim (changingSong(), 512, c.quirks);
        const auto t = recordPass (sim, 0, sim.projectEndSample());
        ASSERT_TRUE (t.has_value());
        expectBarStartsWithinOneBlock (*t, sim, 20, 512);
        EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 }, { 6, 3, 4 }, { 10, 6, 8 }, { 14, 4, 4 } }));
        std::vector<int32_t> tempoBars;
        for (const auto& change : t->tempoChanges)
            tempoBars.push_back (change.bar);
        EXPECT_EQ (tempoBars, (std::vector<int32_t> { 1, 4, 8, 15 }));
    }
}

TEST (TimelineRecorder, SignatureReportedBeyondTheAttributionTolerance)
{
    // 3000 samples (62 ms) late: bar starts and tempi still come out right, and a change of
    // bar length is found from the bar starts; a change that keeps the length (3/4 to 6/8)
    // has no such evidence and lands on the bar after the late report.
    TransportQuirks late;
    late.lateSignatureSamples = 3000;
    const TransportSimulator sim (changingSong(), 512, late);
    const auto t = recordPass (sim, 0, sim.projectEndSample());
    ASSERT_TRUE (t.has_value());
    expectBarStartsWithinOneBlock (*t, sim, 20, 512);
    // Bar 10's 6/8 is reported on bar 11. The 4/4 to 3/4 and 6/8 to 4/4 changes alter the bar
    // length and stay on bars 6 and 14.
    EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 }, { 6, 3, 4 }, { 11, 6, 8 }, { 14, 4, 4 } }));
    EXPECT_EQ (t->tempoChanges.size(), 4u);
}

namespace
{
SimulatedProject steadySong (int bars, int num, int den, double bpm = 120.0)
{
    SimulatedProject p;
    p.bars = bars;
    p.signatures = { { 1, num, den } };
    p.tempi = { { 0.0, bpm } };
    return p;
}

std::vector<int32_t> tempoChangeBars (const ProjectTimeline& t)
{
    std::vector<int32_t> bars;
    for (const auto& change : t.tempoChanges)
        bars.push_back (change.bar);
    return bars;
}
} // namespace

TEST (TimelineRecorder, AMissedBarStartMidSongIsRestored)
{
    // Bar 7's start is missed in both metres. The restored timeline must still show one signature
    // and one tempo, both at bar 1.
    for (const auto& [num, den] : { std::pair { 4, 4 }, std::pair { 3, 4 } })
    {
        SCOPED_TRACE (std::to_string (num) + "/" + std::to_string (den));
        TransportQuirks missed;
        missed.missedBar = 7;
        const TransportSimulator sim (steadySong (12, num, den), 512, missed);
        const auto t = recordPass (sim, 0, sim.projectEndSample());
        ASSERT_TRUE (t.has_value());
        expectBarStartsWithinOneBlock (*t, sim, 12, 512);
        EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, num, den } }));
        EXPECT_EQ (tempoChangeBars (*t), (std::vector<int32_t> { 1 }));
    }
}

TEST (TimelineRecorder, MetersThatAreNotQuarterMultiplesKeepTheirLabel)
{
    // 2/2 and 12/8 have the same bar lengths as 4/4 and 6/4 (4 and 6 quarters), and 7/8 and 9/8
    // are 3.5 and 4.5 quarters. The label must come from the host's report, not from the length.
    for (const auto& [num, den] : { std::pair { 2, 2 }, std::pair { 12, 8 }, std::pair { 7, 8 }, std::pair { 9, 8 } })
    {
        SCOPED_TRACE (std::to_string (num) + "/" + std::to_string (den));
        const TransportSimulator sim (steadySong (12, num, den), 512);
        const auto t = recordPass (sim, 0, sim.projectEndSample());
        ASSERT_TRUE (t.has_value());
        expectBarStartsWithinOneBlock (*t, sim, 12, 512);
        EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, num, den } }));
        ASSERT_EQ (t->tempoChanges.size(), 1u);
        EXPECT_NEAR (t->tempoChanges[0].bpm, 120.0, 0.01);
    }
}

TEST (TimelineRecorder, BlockRoundedBarStartsMakeNoTempoChange)
{
    // At 160 bpm a quarter is 18000 samples, so a 3/4 bar is 54000 samples, about 52.7 blocks of
    // 1024. The seen bar starts land on block edges and the measured bar lengths differ by up to a
    // block. Those differences must not show up as tempo changes.
    const TransportSimulator sim (steadySong (24, 3, 4, 160.0), 1024);
    const auto t = recordPass (sim, 0, sim.projectEndSample());
    ASSERT_TRUE (t.has_value());
    expectBarStartsWithinOneBlock (*t, sim, 24, 1024);
    ASSERT_EQ (t->tempoChanges.size(), 1u);
    EXPECT_NEAR (t->tempoChanges[0].bpm, 160.0, 0.01);
}

TEST (TimelineRecorder, ATempoRiseInsideABarKeepsEveryLaterBar)
{
    SimulatedProject p = steadySong (10, 4, 4, 60.0);
    // Quarter 17 is beat 2 of bar 5, which starts at 16. A quarter shrinks from 48000 to 12000
    // samples there, so that bar and all later ones are much shorter.
    p.tempi = { { 0.0, 60.0 }, { 17.0, 240.0 } }; // beat 2 of bar 5
    const TransportSimulator sim (p, 512);
    const auto t = recordPass (sim, 0, sim.projectEndSample());
    ASSERT_TRUE (t.has_value());
    expectBarStartsWithinOneBlock (*t, sim, 10, 512);
    EXPECT_EQ (t->timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 } }));
    ASSERT_FALSE (t->tempoChanges.empty());
    EXPECT_NEAR (t->tempoChanges.back().bpm, 240.0, 0.01);
}
