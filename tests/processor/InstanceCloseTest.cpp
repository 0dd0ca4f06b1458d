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
            std::shared_ptr<const std::atomic<int32_t>> running;
            {
                auto p = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
                p->prepareToPlay (48000.0, 512);
                running = p->getBackgroundJobs().runningCount();
                job.start (*p);
                pumpFor (closeAfterMs);
                answers = 0;
            }
            EXPECT_EQ (running->load(), 0) << job.name << ", closed after " << closeAfterMs << " ms";
            pumpFor (50); // any answer still queued must find the instance gone
            EXPECT_EQ (answers, 0) << job.name << ", closed after " << closeAfterMs << " ms";
        }
}
