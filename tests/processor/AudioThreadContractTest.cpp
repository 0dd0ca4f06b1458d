// Threads: each case plays a recording pass through processBlock on an audio thread of its
// own, block by block, while the message thread runs its loop (the pass's hand-over) and,
// where the case says so, copies the editor's snapshots as fast as it can. No GUI.
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/RecordingRig.h"
#include "support/TransportSimulator.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
long voluntarySwitchesOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// What the audio thread did in its blocks, each measured on its own.
struct AudioFigures
{
    size_t blocks = 0;
    size_t allocations = 0;
    long voluntarySwitches = 0;
    double longestBlockMs = 0.0;
    double longestBlockAfterStopMs = 0.0;
    std::vector<size_t> allocatingBlocks; // the first few that allocated, by index
};

// Plays `sim` from its start to its end, stops, and goes on sending stopped blocks until the
// pass is finished (and a few more), measuring every processBlock call. The message thread
// meanwhile runs its loop and, with `editorReads`, copies both snapshots in a tight loop.
// With `detail`, each block also carries the beat within the bar an LV2 host sends
// (`barBeats`, one a block), as the LV2 entry point writes it before the block.
AudioFigures playWholePass (Rig& rig, const TransportSimulator& sim, int blockSize, bool editorReads, HostPositionDetail* detail = nullptr,
                            const std::vector<double>& barBeats = {})
{
    AudioFigures figures;
    std::atomic<bool> audioDone { false };
    std::atomic<bool> finished { false };
    const auto blocks = sim.play (0, sim.projectEndSample());

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;
            auto measure = [&] (bool afterStop)
            {
                const auto switchesBefore = voluntarySwitchesOfThisThread();
                const auto started = juce::Time::getMillisecondCounterHiRes();
                size_t allocations = 0;
                {
                    ScopedAllocationCounter counter;
                    rig.processor.processBlock (buffer, midi);
                    allocations = counter.count();
                }
                const auto ms = juce::Time::getMillisecondCounterHiRes() - started;
                figures.voluntarySwitches += voluntarySwitchesOfThisThread() - switchesBefore;
                figures.longestBlockMs = std::max (figures.longestBlockMs, ms);
                if (afterStop)
                    figures.longestBlockAfterStopMs = std::max (figures.longestBlockAfterStopMs, ms);
                if (allocations > 0 && figures.allocatingBlocks.size() < 8)
                    figures.allocatingBlocks.push_back (figures.blocks);
                figures.allocations += allocations;
                ++figures.blocks;
            };
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                rig.now = blocks[i].sample;
                rig.head.position = blocks[i].position;
                if (detail != nullptr && i < barBeats.size())
                {
                    detail->hasBarBeat = true;
                    detail->barBeat = barBeats[i];
                }
                measure (false);
                if (i % 16 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (50)); // let the message thread in
            }
            rig.now = sim.projectEndSample();
            rig.head.position = sim.positionAt (sim.projectEndSample(), false);
            for (int extra = 0; extra < 100 || ! finished.load(); ++extra)
            {
                measure (true);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                if (extra > 200000)
                    break; // the finish never came: the test fails below
            }
            audioDone = true;
        });

    while (! audioDone.load())
    {
        if (editorReads)
            for (int i = 0; i < 50; ++i)
            {
                [[maybe_unused]] const auto w = rig.processor.getWorkflowSnapshot();
                [[maybe_unused]] const auto d = rig.processor.getDisplaySnapshot();
            }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        if (rig.processor.getAnalysis().timeline.isValid())
            finished = true;
    }
    audio.join();
    return figures;
}

// 4/4 -> 3/4 -> 7/8 -> 6/8 -> 5/4, with a tempo change every few bars.
SimulatedProject changingProject (int bars)
{
    SimulatedProject project;
    project.bars = bars;
    project.signatures = { { 1, 4, 4 }, { 5, 3, 4 }, { 9, 7, 8 }, { 13, 6, 8 }, { 17, 5, 4 } };
    project.tempi = { { 0.0, 120.0 }, { 10.0, 132.0 }, { 22.0, 96.0 }, { 37.5, 150.0 }, { 52.0, 84.0 }, { 70.0, 110.0 } };
    return project;
}

struct HostCase
{
    const char* name;
    HostTraits host;
    TransportQuirks quirks;
    bool sendsBarBeat = false; // the LV2 entry point passes on the host's beat within the bar
};

// The beat within the bar Ardour's LV2 host sends with each block's position: the
// signature's beats in its whole part, quarter notes in its fraction.
std::vector<double> ardourBarBeats (const SimulatedProject& project, int blockSize)
{
    const TransportSimulator plain (project, blockSize);
    std::vector<double> beats;
    for (const auto& block : plain.play (0, plain.projectEndSample()))
    {
        const auto& p = block.position;
        const double quarters = p.getPpqPosition().orFallback (0.0) - p.getPpqPositionOfLastBarStart().orFallback (0.0);
        const auto sig = p.getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});
        const double whole = std::floor (quarters * sig.denominator / 4.0);
        beats.push_back (whole + (quarters - whole * 4.0 / sig.denominator));
    }
    return beats;
}

std::vector<HostCase> hostsThatRecord()
{
    TransportQuirks ardourVst3;
    ardourVst3.barNumberAsLastBarStart = true;
    ardourVst3.noBarCount = true;
    TransportQuirks ardourLv2;
    ardourLv2.barCountFromZeroOnly = true;
    const juce::String ardour = "/usr/lib/ardour7/ardour-7.3.0~ds0";
    return { { "Steinberg", HostTraits::of (HostKind::Cubase), {} },
             { "Ardour VST3", linuxHostFor (ardour, "VST3").value(), ardourVst3 },
             { "Ardour LV2", linuxHostFor (ardour, "LV2").value(), ardourLv2 },
             { "Ardour LV2, with its beat within the bar", linuxHostFor (ardour, "LV2").value(), ardourLv2, true } };
}
} // namespace

// Every block of a pass, its first block, the tempo and metre changes, the stop and the
// blocks while the message thread finishes it, in each host profile that records, with and
// without the editor copying snapshots meanwhile, and with the click's own output in use:
// no allocation, and the audio thread never gives up the processor to wait (voluntary
// context switches inside processBlock).
TEST (AudioThreadContract, EveryBlockOfAPassAllocatesNothingAndNeverWaits)
{
    for (const auto& host : hostsThatRecord())
        for (const auto& [editorReads, clickOutput] : { std::pair { false, false }, std::pair { true, false }, std::pair { false, true } })
        {
            SCOPED_TRACE (std::string (host.name) + (editorReads ? ", editor reading" : "") + (clickOutput ? ", the click's own output" : ""));
            HostPositionDetail detail;
            if (host.sendsBarBeat)
                offerHostPositionDetail (&detail); // as the LV2 entry point does for the instance it makes
            Rig rig (host.host);
            if (clickOutput)
            {
                auto layout = rig.processor.getBusesLayout();
                layout.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
                ASSERT_TRUE (rig.processor.setBusesLayout (layout));
                rig.processor.setClickOutputChosen (true);
                ASSERT_TRUE (rig.processor.isClickOutputInUse());
            }
            ASSERT_TRUE (rig.processor.hostRecordsPasses());
            if (host.sendsBarBeat)
                ASSERT_EQ (detail.owner, &rig.processor); // the instance took the record
            const TransportSimulator sim (changingProject (24), 512, host.quirks);
            const auto figures = playWholePass (rig, sim, 512, editorReads, host.sendsBarBeat ? &detail : nullptr,
                                                host.sendsBarBeat ? ardourBarBeats (changingProject (24), 512) : std::vector<double> {});

            ASSERT_TRUE (rig.processor.getAnalysis().timeline.isValid()) << "the pass was not finished";
            EXPECT_EQ (rig.processor.getAnalysis().timeline.totalBars, 24);
            EXPECT_GT (figures.blocks, sim.play (0, sim.projectEndSample()).size());
            EXPECT_EQ (figures.allocations, 0u) << "first allocating blocks: " << ::testing::PrintToString (figures.allocatingBlocks);
            EXPECT_EQ (figures.voluntarySwitches, 0);
            settle (rig.processor);
        }
}

// A 3,000-bar pass with a tempo change in every bar, in 1,024-sample blocks: the stop hands
// a large recorder to the message thread. The audio thread keeps returning at once while
// the message thread finishes it (it never waits for the finish); the longest block is
// reported, not asserted.
TEST (AudioThreadContract, ALongPassFinishesWithoutHoldingUpTheAudioThread)
{
    SimulatedProject project;
    project.bars = 3000;
    project.tempi.clear();
    for (int bar = 0; bar < project.bars; ++bar)
        project.tempi.push_back ({ bar * 4.0, bar % 2 == 0 ? 120.0 : 126.0 });
    const TransportSimulator sim (project, 1024);

    Rig rig (HostKind::Cubase);
    const auto figures = playWholePass (rig, sim, 1024, true);

    ASSERT_TRUE (rig.processor.getAnalysis().timeline.isValid()) << "the pass was not finished";
    EXPECT_EQ (rig.processor.getAnalysis().timeline.totalBars, 3000);
    EXPECT_EQ (figures.allocations, 0u) << "first allocating blocks: " << ::testing::PrintToString (figures.allocatingBlocks);
    EXPECT_EQ (figures.voluntarySwitches, 0);
    RecordProperty ("longestBlockMs", juce::String (figures.longestBlockMs, 3).toStdString());
    RecordProperty ("longestBlockAfterStopMs", juce::String (figures.longestBlockAfterStopMs, 3).toStdString());
    std::printf ("3000-bar pass: %zu blocks, longest processBlock %.3f ms, after the stop %.3f ms, voluntary switches %ld\n", figures.blocks,
                 figures.longestBlockMs, figures.longestBlockAfterStopMs, figures.voluntarySwitches);
    settle (rig.processor);
}
