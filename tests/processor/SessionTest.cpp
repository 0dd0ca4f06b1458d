/*
 * Unit tests drive Session directly, with no processor around it. Analyses are handed in as
 * snapshots built from fixture timelines. Each test moves the session through its states with
 * setState, adoptAnalysis, storeRenderedCues, finishGenerating and the host-rate calls, then reads
 * the outcome through state(), record() and the settings accessors. The two helpers build the
 * smallest inputs those calls accept. Every test constructs its own Session, so no state is shared
 * between tests.
 */
#include "processor/Session.h"
#include "processor/WorkflowMessages.h"
#include "support/TimelineFixtures.h"

#include <gtest/gtest.h>

using namespace tollbell;
using tollbell::test::steadyTimeline;

namespace
{
// Wraps a timeline as an analysis. barEventCount is narrowed to int32_t from the size of the
// bar-to-sample map, so the count always matches the map the timeline carries.
AnalysisSnapshot analysisOf (const ProjectTimeline& timeline)
{
    AnalysisSnapshot snapshot;
    snapshot.timeline = timeline;
    snapshot.barEventCount = static_cast<int32_t> (timeline.barSampleMap.size());
    return snapshot;
}

// Only the bar is set and every other field keeps GeneratedCue's defaults. The bar is all the
// tests below compare.
GeneratedCue cueAt (int32_t bar)
{
    GeneratedCue cue;
    cue.bar = bar;
    return cue;
}
} // namespace

// From a new session through an analysis, a render and a changed setting back to a new
// session: what the record shows at each step, and what a setting may change when.
TEST (Session, TheStateMachineFromAnAnalysisToAnOutputAndBack)
{
    Session session;
    EXPECT_EQ (session.state(), WorkflowState::Idle);
    EXPECT_FALSE (session.hasTimeline());

    // With 32 bars analysed, an end bar of 400 is stored as 32. The second identical write returns
    // false because the value it clamps to is already stored, so a write reports only a real
    // change.
    session.adoptAnalysis (analysisOf (steadyTimeline (32)));
    BarCueOptions bars;
    bars.useCustomEndBar = true;
    bars.customEndBar = 400;
    ASSERT_TRUE (session.writeBarCueOptions (bars));
    EXPECT_EQ (session.renderSettings().bars.customEndBar, 32); // clamped to the analysis
    EXPECT_FALSE (session.writeBarCueOptions (bars));           // unchanged once clamped

    // Adopting a shorter 16-bar analysis clamps the stored end bar again, from 32 down to 16,
    // without any new write of the bar options.
    session.adoptAnalysis (analysisOf (steadyTimeline (16)));
    session.setState (WorkflowState::Recorded, WorkflowMessages::importedFromMidi());
    auto record = session.record();
    EXPECT_TRUE (record.hasCachedRecording);
    EXPECT_EQ (record.analysisEndBar, 16);
    EXPECT_EQ (record.render.bars.customEndBar, 16); // a shorter analysis clamps them again
    // After a MIDI import into Recorded, displayCountsFrom stays empty.
    EXPECT_EQ (session.displayCountsFrom(), std::nullopt);

    // Generating blocks both setting writes and discarding. The output is only replaced through
    // storeRenderedCues and then finishGenerating.
    session.setState (WorkflowState::Generating, WorkflowMessages::generating());
    EXPECT_FALSE (session.writeSetting (&RenderSettings::voice, SpeechVoicePack::Female)); // refused while generating
    EXPECT_EQ (session.discardOutput(), std::nullopt);                                     // nothing to discard while generating

    // The cues are stored together with the timeline and settings they were made for.
    // finishGenerating then moves to Ready with the path and count, and leaves previewLoading set
    // until endPreviewLoad(true) marks the waveform ready.
    session.storeRenderedCues ({ cueAt (1), cueAt (2) }, session.timeline(), session.renderSettings());
    session.finishGenerating ("/tmp/out.wav", 2);
    record = session.record();
    EXPECT_EQ (record.state, WorkflowState::Ready);
    EXPECT_EQ (record.outputWav, "/tmp/out.wav");
    EXPECT_EQ (record.generatedCueCount, 2);
    EXPECT_TRUE (record.previewLoading);
    session.endPreviewLoad (true);
    EXPECT_TRUE (session.record().waveformReady);

    // In Ready a setting write is accepted but does not drop the output by itself. discardOutput
    // returns the old path once, goes back to Recorded with the settings-changed status, raises
    // outputRevision and empties the stored cues.
    ASSERT_TRUE (session.writeSetting (&RenderSettings::voice, SpeechVoicePack::Female));
    const auto revision = session.record().outputRevision;
    EXPECT_EQ (session.discardOutput(), juce::String ("/tmp/out.wav"));
    record = session.record();
    EXPECT_EQ (record.state, WorkflowState::Recorded);
    EXPECT_EQ (record.status, WorkflowMessages::settingsChanged());
    EXPECT_TRUE (record.outputWav.isEmpty());
    EXPECT_GT (record.outputRevision, revision);
    EXPECT_TRUE (session.renderedCues().empty());
    EXPECT_EQ (session.discardOutput(), std::nullopt); // once only

    // reset clears the analysis and the preview rows and raises the preview revision so readers
    // see that the rows changed. The render settings are left as they were.
    session.setCuePreviewRows ({ CuePreviewRow {} });
    const auto rowsRevision = session.cuePreviewRevision();
    session.reset();
    EXPECT_EQ (session.state(), WorkflowState::Idle);
    EXPECT_FALSE (session.hasTimeline());
    EXPECT_TRUE (session.cuePreviewRows().empty());
    EXPECT_GT (session.cuePreviewRevision(), rowsRevision);
    EXPECT_EQ (session.renderSettings().voice, SpeechVoicePack::Female); // the settings stay
}

// The stored cues are keyed on both the timeline and the settings. Changing the reading mode, or
// asking with a 9-bar timeline for cues made on 8 bars, gives nullopt.
TEST (Session, RenderedCuesAreGivenOnlyForTheTimelineAndSettingsTheyWereMadeWith)
{
    Session session;
    const auto timeline = steadyTimeline (8);
    session.adoptAnalysis (analysisOf (timeline));
    const auto settings = session.renderSettings();
    session.storeRenderedCues ({ cueAt (3) }, timeline, settings);

    auto otherSettings = settings;
    // Picks whichever mode differs from the current one, so the test holds whatever the default
    // mode is.
    otherSettings.mode = settings.mode == BarReadingMode::Standard ? BarReadingMode::Tactical : BarReadingMode::Standard;
    ASSERT_TRUE (session.renderedCuesFor (timeline, settings).has_value());
    EXPECT_EQ (session.renderedCuesFor (timeline, settings)->front().bar, 3);
    EXPECT_FALSE (session.renderedCuesFor (timeline, otherSettings).has_value());
    EXPECT_FALSE (session.renderedCuesFor (steadyTimeline (9), settings).has_value());
}

// The host's rate against the analysis' rate: the output waits while they differ and
// comes back when they agree; a refused rate's error gives way to what the next one means.
TEST (Session, TheHostRateHoldsAndReleasesTheOutput)
{
    // One row per scenario: whether an analysis at 48000 Hz exists, the state set beforehand (or a
    // refused rate in its place), the host rate then reported, and the state expected after it.
    struct Case
    {
        const char* what;
        bool withAnalysis;
        WorkflowState before;
        bool refusedBefore;
        double hostRate;
        WorkflowState after;
    };
    const Case cases[] = {
        { "matching rate changes nothing", true, WorkflowState::Recorded, false, 48000.0, WorkflowState::Recorded },
        { "other rate holds a recorded analysis", true, WorkflowState::Recorded, false, 44100.0, WorkflowState::Error },
        { "other rate holds a ready output", true, WorkflowState::Ready, false, 44100.0, WorkflowState::Error },
        { "other rate leaves a running generation", true, WorkflowState::Generating, false, 44100.0, WorkflowState::Generating },
        { "after a refused rate, a sane one without analysis", false, WorkflowState::Error, true, 48000.0, WorkflowState::Idle },
        { "after a refused rate, the analysis' rate", true, WorkflowState::Error, true, 48000.0, WorkflowState::Recorded },
        { "after a refused rate, another rate", true, WorkflowState::Error, true, 44100.0, WorkflowState::Error },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session session;
        if (c.withAnalysis)
            session.adoptAnalysis (analysisOf (steadyTimeline (4, 120.0, {}, 48000.0)));
        if (c.refusedBefore)
            session.refuseHostRate ("5000000000");
        else
            session.setState (c.before, UiMessage::verbatim ("before"));
        session.hostRateChanged (c.hostRate, c.refusedBefore);
        EXPECT_EQ (session.state(), c.after);
    }

    // Held for the rate, then the rates agree again: back to what the output allows.
    Session session;
    session.adoptAnalysis (analysisOf (steadyTimeline (4, 120.0, {}, 48000.0)));
    session.setState (WorkflowState::Recorded, UiMessage::verbatim ("before"));
    session.hostRateChanged (44100.0, false);
    ASSERT_EQ (session.record().status, WorkflowMessages::rateMismatch());
    session.hostRateChanged (48000.0, false);
    EXPECT_EQ (session.state(), WorkflowState::Recorded); // no WAV on disk
    EXPECT_EQ (session.record().status, WorkflowMessages::settingsChanged());
}

TEST (Session, ARecordingPassShowsRecordingAndGivesBackWhatTheRecordShowedBefore)
{
    Session session;
    session.setState (WorkflowState::Error, UiMessage::verbatim ("an earlier error"));
    // The state to return to is taken on the first entry only. The second call, made while already
    // RecordingActive, does not overwrite it with RecordingActive itself, which is why restore
    // gives back Error and its message.
    session.enterRecordingActive();
    session.enterRecordingActive(); // asked twice: entered once
    EXPECT_EQ (session.state(), WorkflowState::RecordingActive);
    EXPECT_EQ (session.record().status, WorkflowMessages::recording());
    session.restoreStateBeforePass();
    EXPECT_EQ (session.state(), WorkflowState::Error);
    EXPECT_EQ (session.record().statusMessage(), "an earlier error");

    // A finished pass forgets it: a later restore changes nothing.
    session.enterRecordingActive();
    session.forgetStateBeforePass();
    session.restoreStateBeforePass();
    EXPECT_EQ (session.state(), WorkflowState::RecordingActive);
}
