#include "support/DiagnosticLog.h"
// Closing the plug-in window (prepareForShutdown) while the instance is busy. Message
// thread with a real message loop; the audio callback on a thread of its own. No GUI.
#include "cues/ProjectOutputPaths.h"
#include "cues/SpeechPackReader.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/RecordingRig.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

TEST (EditorClose, DuringAGenerationTheInstanceEndsRecordedAndTakesSettingsAgain)
{
    EnglishUi english;
    SpeechPackReader::shared(); // read beforehand: the close must land inside the render
    TollbellAudioProcessor p (HostKind::Generic);
    p.prepareToPlay (48000.0, 512);
    p.applyRecordingSnapshot (steadyAnalysis (2000));
    p.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("imported"));

    p.startSpeechGeneration();
    ASSERT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Generating);
    p.prepareForShutdown();

    auto w = p.getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Recorded);
    EXPECT_EQ (w.statusMessage(), "Settings updated — click \"Generate Cues\" to regenerate");
    EXPECT_TRUE (w.outputWav.isEmpty());
    EXPECT_TRUE (w.hasCachedRecording);
    EXPECT_TRUE (p.getAnalysis().timeline.isValid());
    EXPECT_FALSE (ProjectOutputPaths::cueWavFile (1).existsAsFile()) << DiagnosticLog::getInstance().getText(); // the unfinished render is gone

    // Not stuck: a setter is taken and its generation runs to the end with the window closed.
    p.applyRecordingSnapshot (steadyAnalysis (8));
    p.setBarReadingMode (BarReadingMode::Tactical);
    EXPECT_EQ (p.getWorkflowSnapshot().render.mode, BarReadingMode::Tactical);
    ASSERT_TRUE (pumpUntil ([&] { return p.getWorkflowSnapshot().state == WorkflowState::Ready && p.isPreviewReady(); }));
}

TEST (EditorClose, DuringARecordingPassTheWorkflowReturnsToWhatItWas)
{
    EnglishUi english;
    Rig rig (HostKind::Cubase);
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);

    play (rig.processor, rig.head, sim, 0, sim.trueBarStarts()[1], &rig.now);
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getWorkflowSnapshot().state == WorkflowState::RecordingActive; }));

    rig.processor.prepareForShutdown();
    const auto w = rig.processor.getWorkflowSnapshot();
    EXPECT_FALSE (rig.processor.isRecordingPassActive());
    EXPECT_EQ (w.state, WorkflowState::Idle);
    EXPECT_EQ (w.statusMessage(), "Export the required MIDI file from your DAW's export menu");

    // The transport is still followed with the window closed, and the next pass from the
    // project start records.
    play (rig.processor, rig.head, sim, sim.trueBarStarts()[3], sim.trueBarStarts()[3] + 2048, &rig.now);
    EXPECT_TRUE (rig.processor.getDisplaySnapshot().isPlaying);
    stop (rig.processor, rig.head, sim, sim.trueBarStarts()[3] + 2048);
    play (rig.processor, rig.head, sim, 0, sim.trueBarStarts()[2], &rig.now);
    EXPECT_TRUE (rig.processor.isRecordingPassActive());
    stop (rig.processor, rig.head, sim, sim.trueBarStarts()[2]);
    rig.now = sim.trueBarStarts()[2];
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAnalysis().timeline.isValid(); }));
    EXPECT_EQ (rig.processor.getAnalysis().timeline.totalBars, 2);
}

TEST (EditorClose, AStateRestoredWithTheWindowClosedLoadsAndPlaysItsPreview)
{
    const auto state = stateWithARenderedOutput (4); // a real output first
    ASSERT_FALSE (state.isEmpty());

    TollbellAudioProcessor p (HostKind::Generic);
    FakePlayHead head;
    p.setPlayHead (&head);
    std::unique_ptr<juce::AudioProcessorEditor> (p.createEditor()).reset(); // the window was open once and is closed now
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (pumpUntil ([&] { return p.isPreviewReady() && ! p.getWorkflowSnapshot().previewLoading; }));
    EXPECT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Ready);

    p.prepareToPlay (48000.0, 512);
    float loudest = 0.0f;
    for (int64_t at = 0; at < 96000; at += 512)
        loudest = std::max (loudest, playBlock (p, head, playingAt (at)).getMagnitude (0, 512));
    EXPECT_GT (loudest, 0.01f); // bar 1's cue sounds
}
