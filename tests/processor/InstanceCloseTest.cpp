// An instance closed at any point of any of its background jobs: the destructor returns
// only once no job runs (a job may read the instance to its last line), and no answer is
// delivered after. Run it in the AddressSanitizer build or under valgrind to see that no
// job touches freed memory.
#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// The mail client the report opens, slow to answer.
struct SlowMailOpener
{
    SlowMailOpener()
    {
        bin.getFile().createDirectory();
        const auto script = bin.getFile().getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nsleep 0.2\nexit 0\n", false, false, "\n");
        script.setExecutePermission (true);
        env.set ("PATH", (bin.getFile().getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})).toStdString());
    }
    ~SlowMailOpener() { bin.getFile().deleteRecursively(); }

    juce::TemporaryFile bin;
    ScopedEnvironment env;
};
} // namespace

TEST (InstanceClose, AtAnyPointOfAnyJobNothingOutlivesTheInstance)
{
    SpeechPackReader::shared(); // read once beforehand: the jobs are the subject
    const SlowMailOpener opener;
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");

    // A cue WAV rendered once, for a restored state to load as its preview.
    const auto restoredState = stateWithARenderedOutput (600);
    ASSERT_FALSE (restoredState.isEmpty());

    int answers = 0;
    struct Job
    {
        const char* name;
        std::function<void (TollbellAudioProcessor&)> start;
    };
    const Job jobs[] = {
        { "render, then its preview and cue list",
          [] (TollbellAudioProcessor& p)
          {
              p.applyRecordingSnapshot (steadyAnalysis (600));
              p.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("imported"));
              p.startSpeechGeneration();
          } },
        { "MIDI import", [&] (TollbellAudioProcessor& p) { p.requestMidiImportParse (song, [&answers] (MidiImportResult) { ++answers; }); } },
        { "restored state's preview",
          [&] (TollbellAudioProcessor& p) { p.setStateInformation (restoredState.getData(), static_cast<int> (restoredState.getSize())); } },
        { "cue list", [] (TollbellAudioProcessor& p) { p.applyRecordingSnapshot (steadyAnalysis (2000)); } },
        { "issue report",
          [&] (TollbellAudioProcessor& p) { p.requestFeedbackSubmit ("It stopped", [&answers] (const FeedbackSubmitResult&) { ++answers; }); } },
        { "release check", [&] (TollbellAudioProcessor& p) { p.requestUpdateCheck ([&answers] (const UpdateCheckResult&) { ++answers; }); } },
    };

    juce::Random random (20261214);
    for (const auto& job : jobs)
        for (int round = 0; round < 6; ++round)
        {
            // Closed at once, or after a random part of the job's first 300 ms.
            const int closeAfterMs = round == 0 ? 0 : random.nextInt (300);
            std::shared_ptr<const std::atomic<int32_t>> running, unowned;
            {
                auto p = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
                p->prepareToPlay (48000.0, 512);
                running = p->getBackgroundJobs().runningCount();
                unowned = p->getBackgroundJobs().unownedRunningCount();
                job.start (*p);
                pumpFor (closeAfterMs);
                answers = 0;
            }
            EXPECT_EQ (running->load(), 0) << job.name << ", closed after " << closeAfterMs << " ms";
            // A job that holds nothing of the instance (the import) may end after it.
            for (int waited = 0; unowned->load() > 0 && waited < 5000; waited += 5)
                juce::Thread::sleep (5);
            EXPECT_EQ (unowned->load(), 0) << job.name;
            pumpFor (50); // any answer still queued must find the instance gone
            EXPECT_EQ (answers, 0) << job.name << ", closed after " << closeAfterMs << " ms";
        }
}

namespace
{
// A read that blocks as one of a file on a stalled network mount does: nothing the instance
// does can end it, only the test's release (or 30 s).
struct StalledRead
{
    static MidiImportResult read (const juce::File& file, double rate)
    {
        entered = true;
        released.wait (30000);
        return MidiTimelineImporter::buildFromFile (file, rate);
    }
    static inline std::atomic<bool> entered { false };
    static inline juce::WaitableEvent released { true };
};
} // namespace

TEST (InstanceClose, AnImportBlockedWhereNothingCanStopItDoesNotHoldTheInstance)
{
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    int answers = 0;
    std::shared_ptr<const std::atomic<int32_t>> unowned;
    StalledRead::entered = false;
    StalledRead::released.reset();
    {
        auto p = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
        p->prepareToPlay (48000.0, 512);
        unowned = p->getBackgroundJobs().unownedRunningCount();
        p->setMidiFileReader (&StalledRead::read);
        p->requestMidiImportParse (song, [&answers] (MidiImportResult) { ++answers; });
        for (int waited = 0; ! StalledRead::entered && waited < 5000; waited += 5)
            juce::Thread::sleep (5);
        ASSERT_TRUE (StalledRead::entered);
        // Closed while the read is blocked: the destructor returns before the read does.
    }
    EXPECT_EQ (unowned->load(), 1) << "the blocked read is still running, the instance already gone";

    StalledRead::released.signal(); // the mount answers: the job ends alone, answering nobody
    for (int waited = 0; unowned->load() > 0 && waited < 5000; waited += 5)
        juce::Thread::sleep (5);
    EXPECT_EQ (unowned->load(), 0);
    pumpFor (50);
    EXPECT_EQ (answers, 0);
}
