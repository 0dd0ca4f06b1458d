#include "processor/PluginProcessor.h"
#include "support/DiagnosticLog.h"
#include "support/ProcessorHarness.h"
#include "support/RecordingRig.h"
#include "support/ScopedUiLanguage.h"
#include "support/TimelineFixtures.h"
#include "support/TransportSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tollbell;
using namespace tollbell::test;

TEST (RecordingPass, SteinbergPassFromTheStartEndsInAnAnalysisAndGeneration)
{
    EnglishUi english;
    DiagnosticLog::getInstance().clear();
    Rig rig (HostKind::Cubase);
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);

    const auto stopAt = sim.trueBarStarts()[4] + 20000; // inside bar 5
    play (rig.processor, rig.head, sim, 0, sim.trueBarStarts()[1], &rig.now);
    EXPECT_TRUE (rig.processor.isRecordingPassActive());
    // The audio thread hands the pass over; the message thread sets the state and logs.
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getWorkflowSnapshot().state == WorkflowState::RecordingActive; }));
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().statusMessage(), "Recording");
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("[record] pass start engine=cubase-rec-deferred-v5 sample=0 bar=1 rate=48000.0"));
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("[state] RecordPass active engine=cubase-rec-deferred-v5 startSample=0 events=1"));

    play (rig.processor, rig.head, sim, sim.trueBarStarts()[1], stopAt, &rig.now);
    rig.now = stopAt;
    stop (rig.processor, rig.head, sim, stopAt);

    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAnalysis().timeline.isValid(); }));
    const auto analysis = rig.processor.getAnalysis();
    EXPECT_EQ (analysis.timeline.totalBars, 5);
    EXPECT_NEAR (static_cast<double> (analysis.timeline.totalSamples), static_cast<double> (stopAt), 512);
    EXPECT_EQ (analysis.barEventCount, 5);
    EXPECT_GT (analysis.recordedAtMs, 0);
    EXPECT_TRUE (rig.processor.getWorkflowSnapshot().hasCachedRecording);
    EXPECT_GE (rig.processor.getGenerationStartedCount(), 1);
    const auto log = DiagnosticLog::getInstance().getText();
    // The audio thread's lines reach the log in the order they happened, before the finish's.
    const auto passEnd = log.indexOf ("[record] pass end engine=cubase-rec-deferred-v5 boundaries=5 events=0 maxSample=");
    EXPECT_GT (passEnd, log.indexOf ("[state] RecordPass active engine=cubase-rec-deferred-v5 startSample=0 events=1"));
    EXPECT_GT (log.indexOf ("[record] pass ok engine=cubase-rec-deferred-v5 events=5 samples="), passEnd);
    EXPECT_TRUE (log.contains (juce::String (juce::CharPointer_UTF8 ("[record] 录制完成 | 工程 1 至 5 小节"))));
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getGenerationFinishedCount() >= 1; }));
}

TEST (RecordingPass, APassStartsOnlyAtTheProjectStart)
{
    Rig rig (HostKind::Cubase);
    SimulatedProject project;
    project.bars = 12;
    const TransportSimulator sim (project, 512);

    play (rig.processor, rig.head, sim, 500000, 600000, &rig.now);
    EXPECT_FALSE (rig.processor.isRecordingPassActive());
    play (rig.processor, rig.head, sim, 0, 20000, &rig.now); // rewound while playing: still nothing
    EXPECT_FALSE (rig.processor.isRecordingPassActive());

    stop (rig.processor, rig.head, sim, 20000);
    play (rig.processor, rig.head, sim, 0, 20000, &rig.now);
    EXPECT_TRUE (rig.processor.isRecordingPassActive());
}

// An editor reading the analysis all the time (two readers here, so its lock is held most of
// the time): the pass still starts on the project's first block, every time. Whether a pass
// may start is never decided by winning a lock.
TEST (RecordingPass, APassStartsWhileTheEditorReadsTheAnalysis)
{
    SimulatedProject project;
    project.bars = 4;
    const TransportSimulator sim (project, 512);
    int started = 0;
    constexpr int runs = 100;
    for (int run = 0; run < runs; ++run)
    {
        Rig rig (HostKind::Cubase);
        std::atomic<bool> reading { true };
        auto reader = [&]
        {
            while (reading)
            {
                const auto analysis = rig.processor.getAnalysis();
                juce::ignoreUnused (analysis);
                juce::ignoreUnused (rig.processor.getDisplaySnapshot());
            }
        };
        std::thread first (reader), second (reader);
        play (rig.processor, rig.head, sim, 0, 2048, &rig.now);
        started += rig.processor.isRecordingPassActive() ? 1 : 0;
        reading = false;
        first.join();
        second.join();
    }
    EXPECT_EQ (started, runs);
}

TEST (RecordingPass, OtherHostsNeverRecordButShowTheTransport)
{
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);
    for (auto kind : { HostKind::Logic, HostKind::ProTools, HostKind::Generic })
    {
        Rig rig (kind);
        play (rig.processor, rig.head, sim, 0, 300000, &rig.now);
        EXPECT_FALSE (rig.processor.isRecordingPassActive());
        auto d = rig.processor.getDisplaySnapshot();
        EXPECT_TRUE (d.isPlaying);
        EXPECT_EQ (displayTempoText (d), "120");
        EXPECT_EQ (displayTimeSigText (d), "4/4");
        EXPECT_EQ (d.displayBar, 0); // no analysis yet

        rig.processor.applyRecordingSnapshot (steadyAnalysis (8));
        play (rig.processor, rig.head, sim, 300000, 300512, &rig.now);
        d = rig.processor.getDisplaySnapshot();
        EXPECT_EQ (d.projectBar, 4) << static_cast<int> (kind);
        EXPECT_EQ (d.displayBar, 4);
        EXPECT_TRUE (d.displayBarValid);
    }
}

TEST (RecordingPass, DisplayCountsFromTheCustomStartBar)
{
    Rig rig (HostKind::Generic);
    rig.processor.applyRecordingSnapshot (steadyAnalysis (12));
    BarCueOptions bars;
    bars.useCustomStartBar = true;
    bars.customStartBar = 5;
    rig.processor.setBarCueOptions (bars);
    // The poll only tries the analysis lock: let the cue preview job finish copying it.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.processor.isCuePreviewBusy(); }));

    playBlock (rig.processor, rig.head, playingAt (6 * 96000 + 100));
    auto d = rig.processor.getDisplaySnapshot();
    EXPECT_EQ (d.projectBar, 7);
    EXPECT_EQ (d.displayBar, 3);
    EXPECT_TRUE (d.displayBarIsRelative);
    EXPECT_TRUE (d.displayBarValid);

    playBlock (rig.processor, rig.head, playingAt (3 * 96000 + 100));
    d = rig.processor.getDisplaySnapshot();
    EXPECT_EQ (d.projectBar, 4);
    EXPECT_EQ (d.displayBar, 0);
    EXPECT_FALSE (d.displayBarValid);

    playBlock (rig.processor, rig.head, playingAt (20 * 96000)); // beyond the analysis
    EXPECT_TRUE (rig.processor.getDisplaySnapshot().barOutsideAnalysis);
}

TEST (RecordingPass, TempoAndSignatureTexts)
{
    Rig rig (HostKind::Generic);
    struct Case
    {
        double bpm;
        const char* text;
    };
    for (const auto& c : { Case { 120.004, "120" }, Case { 119.996, "120.0" }, Case { 97.5, "97.5" } })
    {
        auto p = playingAt (1000);
        p.setBpm (c.bpm);
        playBlock (rig.processor, rig.head, p);
        EXPECT_EQ (displayTempoText (rig.processor.getDisplaySnapshot()), c.text);
        EXPECT_EQ (rig.processor.getDisplaySnapshot().bpmValue, c.bpm);
    }

    juce::AudioPlayHead::PositionInfo bare;
    bare.setIsPlaying (false);
    playBlock (rig.processor, rig.head, bare);
    const auto d = rig.processor.getDisplaySnapshot();
    EXPECT_EQ (displayTempoText (d), "--");
    EXPECT_EQ (displayTimeSigText (d), "--/--");
    EXPECT_FALSE (d.bpmValid);
    EXPECT_EQ (d.bpmValue, 97.5); // keeps its old value
}

TEST (RecordingPass, APassThatNeverAdvancedFailsBackToTheExportHint)
{
    EnglishUi english;
    DiagnosticLog::getInstance().clear();
    Rig rig (HostKind::Cubase);
    rig.processor.getRecordingPass().setRecorderClock ([] { return 0u; }); // no wall clock either
    SimulatedProject project;
    const TransportSimulator sim (project, 512);

    onAudioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            rig.head.position = sim.positionAt (0);
            rig.processor.processBlock (buffer, midi);
            rig.processor.processBlock (buffer, midi); // the host stands still
            rig.head.position = sim.positionAt (0, false);
            rig.processor.processBlock (buffer, midi);
        });
    ASSERT_TRUE (pumpUntil ([&] { return DiagnosticLog::getInstance().getText().contains ("finalizeTimeline failed"); }));
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().state, WorkflowState::Idle);
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().statusMessage(), "Export the required MIDI file from your DAW's export menu");
}

TEST (RecordingPass, AnOfflineBounceNeverStartsAPass)
{
    Rig rig (HostKind::Cubase);
    rig.processor.setNonRealtime (true);
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);

    play (rig.processor, rig.head, sim, 0, sim.trueBarStarts()[3], &rig.now);
    EXPECT_FALSE (rig.processor.isRecordingPassActive());
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().state, WorkflowState::Idle);

    rig.processor.setNonRealtime (false);
    stop (rig.processor, rig.head, sim, sim.trueBarStarts()[3]);
    play (rig.processor, rig.head, sim, 0, 4096, &rig.now);
    EXPECT_TRUE (rig.processor.isRecordingPassActive()); // real playback from the start does
}

TEST (RecordingPass, AMidiImportEndsARunningPassAndInstallsItsTimeline)
{
    EnglishUi english;
    DiagnosticLog::getInstance().clear();
    Rig rig (HostKind::Cubase);
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);

    play (rig.processor, rig.head, sim, 0, sim.trueBarStarts()[1], &rig.now);
    ASSERT_TRUE (rig.processor.isRecordingPassActive());
    rig.processor.abortRecordingPassForImport();
    EXPECT_FALSE (rig.processor.isRecordingPassActive());
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().state, WorkflowState::Idle);
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("[import] Aborting active recording pass for MIDI import"));

    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    const auto parsed = MidiTimelineImporter::buildFromFile (song, 48000.0);
    ASSERT_TRUE (parsed.timeline.has_value());
    rig.processor.completeMidiImport (song, *parsed.timeline);

    const auto w = rig.processor.getWorkflowSnapshot();
    EXPECT_TRUE (w.state == WorkflowState::Generating || w.state == WorkflowState::Recorded);
    EXPECT_EQ (rig.processor.getAnalysis().timeline, *parsed.timeline);
    EXPECT_EQ (rig.processor.getAnalysis().barEventCount, static_cast<int32_t> (parsed.timeline->barSampleMap.size()));
    const auto log = DiagnosticLog::getInstance().getText();
    EXPECT_TRUE (log.contains ("[state] Recorded: Timeline imported from MIDI"));
    EXPECT_TRUE (log.contains ("[import] MIDI example-song.mid | bars=21 | tempoChanges="));
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getWorkflowSnapshot().state == WorkflowState::Ready; }));
}

// The pass on its own, with a session and no plug-in instance: it drives the session's
// record, hands the recorded timeline over on the message thread, and is dropped whole
// when abandoned.
TEST (RecordingPass, ThePassOnItsOwnFeedsTheSessionAndGivesBackItsRecordWhenAbandoned)
{
    Session session;
    BackgroundJobs jobs;
    std::atomic<double> rate { 48000.0 };
    RecordingPass pass (session, jobs, HostTraits::of (HostKind::Cubase), rate);
    int64_t now = 0;
    pass.setRecorderClock ([&now] { return static_cast<uint32_t> (1 + now * 1000 / 48000); });
    int recorded = 0;
    pass.onTimelineRecorded = [&recorded] { ++recorded; };

    SimulatedProject project;
    project.bars = 6;
    const TransportSimulator sim (project, 512);
    auto poll = [&] (int64_t from, int64_t to)
    {
        onAudioThread (
            [&]
            {
                for (const auto& block : sim.play (from, to))
                {
                    now = block.sample;
                    pass.poll (block.position, false, false);
                }
            });
    };
    auto stopAt = [&] (int64_t at)
    {
        now = at;
        onAudioThread ([&] { pass.poll (sim.positionAt (at, false), false, false); });
    };

    session.setState (WorkflowState::Idle, UiMessage::verbatim ("before the pass"));
    poll (0, sim.trueBarStarts()[1]);
    EXPECT_TRUE (pass.isActive());
    pass.handOver();
    EXPECT_EQ (session.state(), WorkflowState::RecordingActive);
    EXPECT_TRUE (pass.display().isPlaying);
    pass.abandon();
    EXPECT_FALSE (pass.isActive());
    EXPECT_EQ (session.record().statusMessage(), "before the pass");

    stopAt (sim.trueBarStarts()[1]);
    poll (0, sim.trueBarStarts()[3] + 1000);
    stopAt (sim.trueBarStarts()[3] + 1000);
    ASSERT_TRUE (pumpUntil ([&] { return recorded == 1; }));
    EXPECT_EQ (session.timeline().totalBars, 4);
    EXPECT_FALSE (pass.isActive());
    EXPECT_TRUE (pass.isIdleNow());

    // With an analysis in the session nothing more is recorded.
    stopAt (0);
    poll (0, sim.trueBarStarts()[2]);
    EXPECT_FALSE (pass.isActive());
}

namespace
{
// 12 bars: 4/4 at 120 bpm, 3/4 from bar 5, 7/8 at 96 bpm from bar 9.
SimulatedProject metreAndTempoChanges()
{
    SimulatedProject project;
    project.bars = 12;
    project.signatures = { { 1, 4, 4 }, { 5, 3, 4 }, { 9, 7, 8 } };
    project.tempi = { { 0.0, 120.0 }, { 28.0, 96.0 } };
    return project;
}

// Ardour 7.3's VST3 host: the bar's number times four as the last bar start, no bar count.
TransportQuirks ardourQuirks()
{
    TransportQuirks quirks;
    quirks.barNumberAsLastBarStart = true;
    quirks.noBarCount = true;
    return quirks;
}

// Every recorded bar starts in the block where the host starts it: never before the true bar
// line, and less than a block after it.
void expectEachBarInTheBlockItBeginsIn (const ProjectTimeline& t, const TransportSimulator& sim, int64_t blockSize)
{
    for (int32_t bar = 1; bar <= t.totalBars; ++bar)
    {
        const auto truth = sim.trueBarStarts()[static_cast<size_t> (bar - 1)];
        const auto recorded = t.barBeatToSample (bar, 1.0);
        EXPECT_GE (recorded, truth) << "bar " << bar << " recorded before the host starts it";
        EXPECT_LT (recorded - truth, blockSize) << "bar " << bar;
    }
}
} // namespace

// In Ardour (its VST3 host reports the bar's number times four as the last bar start, and
// no bar count) the pass follows the bar starts from the signature: a song with a tempo
// and metre change (4/4 -> 3/4 -> 7/8, 120 -> 96 bpm) records every bar on the block where
// it begins, as in a Steinberg host; so does its LV2 host (no position in quarter notes,
// the bar counted from 0), its position integrated from the samples. In the Linux hosts
// not measured no pass starts.
TEST (RecordingPass, InArdourThePassFollowsTheBarStartsFromTheSignature)
{
    EnglishUi english;
    auto lv2Quirks = TransportQuirks {};
    lv2Quirks.barCountFromZeroOnly = true;
    for (const auto& [format, quirks, engine] :
         { std::tuple { "VST3", ardourQuirks(), "ardour-vst3-v1" }, std::tuple { "LV2", lv2Quirks, "ardour-lv2-v1" } })
    {
        SCOPED_TRACE (format);
        DiagnosticLog::getInstance().clear();
        const TransportSimulator sim (metreAndTempoChanges(), 1024, quirks);
        const auto host = linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", format);
        ASSERT_TRUE (host.has_value());
        Rig rig (*host);
        EXPECT_TRUE (rig.processor.hostRecordsPasses());
        play (rig.processor, rig.head, sim, 0, sim.projectEndSample(), &rig.now);
        rig.now = sim.projectEndSample();
        stop (rig.processor, rig.head, sim, sim.projectEndSample());
        ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAnalysis().timeline.isValid(); }));

        const auto t = rig.processor.getAnalysis().timeline;
        ASSERT_EQ (t.totalBars, 12);
        expectEachBarInTheBlockItBeginsIn (t, sim, 1024);
        EXPECT_EQ (t.timeSignatureAtBar (5), (TimeSignature { 3, 4 }));
        EXPECT_EQ (t.timeSignatureAtBar (9), (TimeSignature { 7, 8 }));
        EXPECT_NEAR (t.tempoAtBar (9), 96.0, 0.01);
        EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("pass start engine=" + juce::String (engine) + " sample=0 bar=1 rate=48000.0"));
        ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getGenerationFinishedCount() >= 1; }));
    }

    const TransportSimulator sim (metreAndTempoChanges(), 1024, ardourQuirks());
    for (const auto& [path, format] : { std::pair { "/opt/REAPER/reaper", "VST3" }, std::pair { "/usr/bin/qtractor", "VST3" } })
    {
        Rig other (linuxHostFor (path, format).value());
        EXPECT_FALSE (other.processor.hostRecordsPasses()) << path << " " << format;
        play (other.processor, other.head, sim, 0, sim.trueBarStarts()[2], &other.now);
        EXPECT_FALSE (other.processor.isRecordingPassActive()) << path << " " << format;
    }
}

// Ardour's LV2 host gives no position, only the sample, the tempo at the block's start and
// the bar number: a tempo change inside a block must not pull the next bar lines earlier.
// The map Ardour was measured with (5/4 at 132 -> 6/8 at 96 -> 2/4 at 150 -> 7/8 at 110 ->
// 4/4 at 84, every change inside a 1,024-sample block) at 44.1 and 48 kHz: each bar
// recorded on the block the host starts it in, never before.
TEST (RecordingPass, InArdoursLv2HostNoBarIsRecordedBeforeTheHostStartsIt)
{
    SimulatedProject project;
    project.bars = 32;
    project.signatures = { { 1, 5, 4 }, { 7, 6, 8 }, { 13, 2, 4 }, { 19, 7, 8 }, { 25, 4, 4 } };
    project.tempi = { { 0.0, 132.0 }, { 30.0, 96.0 }, { 48.0, 150.0 }, { 60.0, 110.0 }, { 81.0, 84.0 } };
    TransportQuirks lv2;
    lv2.barCountFromZeroOnly = true;
    const auto host = linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", "LV2");
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        project.sampleRate = rate;
        const TransportSimulator sim (project, 1024, lv2);
        Rig rig (*host);
        rig.processor.prepareToPlay (rate, 1024);
        rig.processor.getRecordingPass().setRecorderClock ([&rig, rate]
                                                           { return static_cast<uint32_t> (1 + rig.now * 1000 / static_cast<int64_t> (rate)); });
        onAudioThread (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 1024);
                juce::MidiBuffer midi;
                for (const auto& block : sim.play (0, sim.projectEndSample()))
                {
                    rig.now = block.sample;
                    rig.head.position = block.position;
                    rig.processor.processBlock (buffer, midi);
                }
            });
        rig.now = sim.projectEndSample();
        stop (rig.processor, rig.head, sim, sim.projectEndSample());
        ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAnalysis().timeline.isValid(); }));

        const auto t = rig.processor.getAnalysis().timeline;
        ASSERT_EQ (t.totalBars, 32);
        expectEachBarInTheBlockItBeginsIn (t, sim, 1024);
        settle (rig.processor);
    }
}

// Nonsense from a host during an Ardour pass (a tempo of 0, 1e308 or 1e-300, a 0/0 or a
// huge signature, negative and non-finite positions, for a few blocks inside bar 6; a jump
// back from bar 6 to bar 3)
// never crashes the pass, and what it records is either the whole project, each bar
// within the block it begins in, or nothing, with the failure said in the status.
TEST (RecordingPass, NonsenseFromTheHostNeverRecordsAWrongBar)
{
    EnglishUi english;
    const auto project = metreAndTempoChanges();

    struct Case
    {
        const char* what;
        std::function<void (juce::AudioPlayHead::PositionInfo&)> spoil; // applied to a few blocks in bar 6
        int64_t jumpBackTo = -1;
    };
    const Case cases[] = {
        { "tempo 0", [] (auto& p) { p.setBpm (0.0); } },
        { "signature 0/0",
          [] (auto& p) {
              p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 0 });
          } },
        { "a negative position",
          [] (auto& p)
          {
              p.setPpqPosition (-3.0);
              p.setTimeInSamples (-100000);
          } },
        { "a position that is no number", [] (auto& p) { p.setPpqPosition (std::numeric_limits<double>::quiet_NaN()); } },
        { "a tempo of 1e308 bpm", [] (auto& p) { p.setBpm (1e308); } },
        { "a tempo of 1e-300 bpm", [] (auto& p) { p.setBpm (1e-300); } },
        { "a signature of 2^31-1 over 2^31-1",
          [] (auto& p) {
              p.setTimeSignature (juce::AudioPlayHead::TimeSignature { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() });
          } },
        { "a jump back to bar 3", {}, 200000 },
    };
    const auto host = linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", "VST3");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto quirks = ardourQuirks();
        TransportSimulator plain (project, 1024, quirks);
        if (c.jumpBackTo >= 0)
        {
            quirks.jumpBackAt = plain.trueBarStarts()[5] + 5000;
            quirks.jumpBackTo = c.jumpBackTo;
        }
        const TransportSimulator sim (project, 1024, quirks);
        Rig rig (*host);
        auto blocks = sim.play (0, sim.projectEndSample());
        if (c.spoil)
            for (auto& block : blocks)
                if (block.sample > sim.trueBarStarts()[5] + 2048 && block.sample < sim.trueBarStarts()[5] + 8192)
                    c.spoil (block.position);
        onAudioThread (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 1024);
                juce::MidiBuffer midi;
                for (const auto& block : blocks)
                {
                    rig.now = block.sample;
                    rig.head.position = block.position;
                    rig.processor.processBlock (buffer, midi);
                }
            });
        rig.now = sim.projectEndSample() + 100000;
        stop (rig.processor, rig.head, sim, sim.projectEndSample());
        ASSERT_TRUE (pumpUntil (
            [&] { return ! rig.processor.isRecordingPassActive() && rig.processor.getWorkflowSnapshot().state != WorkflowState::RecordingActive; }));
        settle (rig.processor);

        const auto t = rig.processor.getAnalysis().timeline;
        if (! t.isValid())
        {
            EXPECT_EQ (rig.processor.getWorkflowSnapshot().statusMessage(), "Export the required MIDI file from your DAW's export menu");
            continue;
        }
        EXPECT_TRUE (t.isWithinLimits()); // what a pass records obeys the limits a file or a state does
        for (int32_t bar = 1; bar <= t.totalBars && bar <= 12; ++bar)
        {
            const auto late = t.barBeatToSample (bar, 1.0) - sim.trueBarStarts()[static_cast<size_t> (bar - 1)];
            EXPECT_TRUE (late >= 0 && late < 1024) << "bar " << bar << " recorded " << late << " samples from its start";
        }
        EXPECT_EQ (t.totalBars, 12);
    }
}

// A pass recorded from the host gives the click the MIDI file of the same project gives,
// through tempo and metre changes (6/8 on the dotted quarter): the same ticks on the same
// samples, within one. A bar start is seen in the first block after it; the host's position
// there puts the bar line back where it lies inside the block before (without that, ticks
// were up to 384 samples late).
TEST (RecordingPass, TheClickOfARecordedPassIsTheClickOfTheSongsMidiFile)
{
    Rig rig (HostKind::Cubase);
    SimulatedProject project;
    project.bars = 12;
    project.signatures = { { 1, 4, 4 }, { 5, 3, 4 }, { 8, 6, 8 } };
    project.tempi = { { 0.0, 120.0 }, { 16.0, 100.0 }, { 25.0, 140.0 } }; // bars 5 and 8 start at quarters 16 and 25
    const TransportSimulator sim (project, 512);
    const auto end = sim.trueBarStarts()[11] + 10000; // inside bar 12
    play (rig.processor, rig.head, sim, 0, end, &rig.now);
    rig.now = end;
    stop (rig.processor, rig.head, sim, end);
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAnalysis().timeline.isValid(); }));
    const auto recorded = rig.processor.getAnalysis().timeline;

    const auto imported = songOf (12, { { 1, 4, 4, 120.0 }, { 5, 3, 4, 100.0 }, { 8, 6, 8, 140.0 } });
    ClickTrack::Options click;
    click.enabled = true;
    click.dottedCompound = true;
    click.subdivision = 2;
    const auto fromPass = ClickTrack::ticks (recorded, click), fromFile = ClickTrack::ticks (imported, click);
    ASSERT_GT (fromPass.size(), 40u);
    ASSERT_LE (fromPass.size(), fromFile.size()); // the pass stopped inside bar 12
    int64_t worst = 0;
    for (size_t i = 0; i < fromPass.size(); ++i)
    {
        EXPECT_EQ (std::make_pair (fromPass[i].bar, fromPass[i].beat), std::make_pair (fromFile[i].bar, fromFile[i].beat)) << i;
        worst = std::max (worst, std::abs (fromPass[i].sample - fromFile[i].sample));
    }
    EXPECT_LE (worst, 1);
}
