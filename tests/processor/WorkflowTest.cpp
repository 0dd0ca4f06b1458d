/*
 * End-to-end tests of the processor's workflow, covering generation from a recorded analysis, the
 * queueing of repeated requests, and setters refused during generation. They also cover output
 * slots, the clamping of bar options, the click file, clearing a session, MIDI import delivery and
 * the status texts. Most tests start from recordedProcessor, a processor prepared at 48000 Hz that
 * holds a steady analysis in Recorded. They start a generation and pump the message loop until the
 * state, the counters or the preview reach the expected point. Output files land in numbered slot
 * folders under the project output root, and several tests check which of them exist afterwards.
 */
#include "cues/ProjectOutputPaths.h"
#include "processor/PluginProcessor.h"
#include "support/DiagnosticLog.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedUiLanguage.h"
#include "support/TimelineFixtures.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// A processor holding an analysis as the MIDI import flow leaves it: Recorded.
std::unique_ptr<TollbellAudioProcessor> recordedProcessor (int32_t bars = 8, double analysisRate = 48000.0)
{
    auto p = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
    // The host is always prepared at 48000 Hz whatever analysisRate is, so any other analysis rate
    // gives a rate mismatch.
    p->prepareToPlay (48000.0, 512);
    p->applyRecordingSnapshot (steadyAnalysis (bars, analysisRate));
    p->setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("recorded"));
    return p;
}

bool isReady (const TollbellAudioProcessor& p) { return p.getWorkflowSnapshot().state == WorkflowState::Ready; }
} // namespace

TEST (Workflow, GenerationEndToEndWithTheShippedVoices)
{
    EnglishUi english;
    // The log is cleared first, so the checks below see only this test's entries.
    DiagnosticLog::getInstance().clear();
    auto p = recordedProcessor();

    p->startSpeechGeneration();
    EXPECT_EQ (p->getWorkflowSnapshot().state, WorkflowState::Generating);
    EXPECT_EQ (p->getWorkflowSnapshot().statusMessage(), juce::String (juce::CharPointer_UTF8 ("Generating speech…")));
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && ! p->getWorkflowSnapshot().previewLoading; }));

    const auto w = p->getWorkflowSnapshot();
    EXPECT_EQ (w.statusMessage(), juce::String (juce::CharPointer_UTF8 ("Generation complete — press play")));
    EXPECT_EQ (p->getCueSlotId(), 1);
    EXPECT_EQ (w.outputWav, ProjectOutputPaths::cueWavFile (1).getFullPathName());
    EXPECT_TRUE (juce::File (w.outputWav).existsAsFile());
    EXPECT_EQ (w.generatedCueCount, 8);
    EXPECT_TRUE (p->isPreviewReady());
    // 8 bars at 96000 samples each gives 768000 samples.
    EXPECT_EQ (p->getPreviewPlayer().length(), 8 * 96000);
    EXPECT_TRUE (p->getPreviewPlayer().playsCueTrack()); // it holds exactly the WAV's samples
    {
        // What the preview plays is the WAV, sample for sample, on every channel.
        const auto wav = readWav (juce::File (w.outputWav)).samples;
        FakePlayHead head;
        p->setPlayHead (&head);
        // The start positions cover the very beginning, a block that crosses the end of the first
        // bar 100 samples before it, and a point inside the sixth bar.
        for (int64_t start : { int64_t { 0 }, int64_t { 96000 - 100 }, int64_t { 5 * 96000 + 333 } })
        {
            const auto block = playBlock (*p, head, playingAt (start));
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    ASSERT_EQ (block.getSample (ch, i), wav[static_cast<size_t> (start + i)]) << "sample " << start + i;
        }
        p->setPlayHead (nullptr);
    }
    EXPECT_TRUE (w.waveformReady);
    EXPECT_EQ (p->getGenerationStartedCount(), 1);
    // The finished counter can trail the Ready state, so it is pumped for rather than read once.
    EXPECT_TRUE (pumpUntil ([&] { return p->getGenerationFinishedCount() == 1; }));

    const auto log = DiagnosticLog::getInstance().getText();
    EXPECT_TRUE (log.contains ("[state] Recorded: recorded"));
    EXPECT_TRUE (log.contains ("[state] Generating: "));
    EXPECT_TRUE (log.contains ("[generate] ok cues=8 -> " + w.outputWav));

    // The preview rows are built apart from the render and may arrive after Ready.
    ASSERT_TRUE (pumpUntil ([&] { return p->getCuePreviewRows().size() == 8; }));
    EXPECT_EQ (p->getCuePreviewRows()[0].cueText, "one");
}

// What gives way for room in the render is what the cue list says gave way: the list shows
// the rendered cues, not a second generation that knows nothing of the render.
TEST (Workflow, TheCueListMarksThePreviewsThatGaveWayInTheRender)
{
    EnglishUi english;
    DiagnosticLog::getInstance().clear();
    auto p = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
    p->prepareToPlay (48000.0, 512);
    AnalysisSnapshot dense;
    // signatureChangeEveryBar gives a timeline crowded enough that some previews must give way.
    // The bar event count is set to its bar count.
    dense.timeline = signatureChangeEveryBar();
    dense.barEventCount = dense.timeline.totalBars;
    p->applyRecordingSnapshot (dense);
    p->setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("recorded"));
    p->setAnnouncementLanguage (AnnouncementLanguage::English);

    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p); }));
    // The render's log line reports cues that yielded, and the cue list must then mark at least
    // one row with "(no room)".
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains (" yielded for room) -> "));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto rows = p->getCuePreviewRows();
            return std::any_of (rows.begin(), rows.end(), [] (const CuePreviewRow& row) { return row.cueText.contains (" (no room)"); });
        }));
}

TEST (Workflow, RequestsDuringAGenerationGiveExactlyOneMore)
{
    auto p = recordedProcessor();
    // While a generation runs, any number of further starts collapse into a single queued one, so
    // three calls give exactly two runs.
    p->startSpeechGeneration();
    p->startSpeechGeneration(); // the worker is busy: queued
    p->startSpeechGeneration(); // still one queued
    ASSERT_TRUE (pumpUntil ([&] { return p->getGenerationFinishedCount() == 2 && isReady (*p); }));
    ASSERT_TRUE (settle (*p)); // and nothing more starts
    EXPECT_EQ (p->getGenerationStartedCount(), 2);
    EXPECT_EQ (p->getGenerationFinishedCount(), 2);
}

TEST (Workflow, SettersChangeNothingWhileGenerating)
{
    auto p = recordedProcessor();
    // Entering Generating directly, with no worker started, tests the refusal alone. The refused
    // setters must not start a generation either.
    p->setWorkflowState (WorkflowState::Generating, UiMessage::verbatim ("busy"));
    const auto before = p->getWorkflowSnapshot();

    p->setBarReadingMode (BarReadingMode::Tactical);
    // Picks whichever language differs from the current one.
    p->setAnnouncementLanguage (before.render.language == AnnouncementLanguage::English ? AnnouncementLanguage::Chinese
                                                                                        : AnnouncementLanguage::English);
    p->setSpeechVoicePack (SpeechVoicePack::Female);
    BarCueOptions bars;
    bars.announceBars = false;
    p->setBarCueOptions (bars);
    p->setPreviewCueOptions ({ false, false });

    const auto after = p->getWorkflowSnapshot();
    EXPECT_EQ (after.render.mode, before.render.mode);
    EXPECT_EQ (after.render.language, before.render.language);
    EXPECT_EQ (after.render.voice, before.render.voice);
    EXPECT_EQ (after.render.bars, before.render.bars);
    EXPECT_EQ (after.render.previews, before.render.previews);
    EXPECT_EQ (p->getGenerationStartedCount(), 0);

    p->setPreviewMuted (true); // not refused
    EXPECT_TRUE (p->getWorkflowSnapshot().previewMuted);
}

TEST (Workflow, QuickBarOptionTogglesCoalesceAndEndOnTheLastSettings)
{
    auto p = recordedProcessor (40);
    ASSERT_TRUE (settle (*p));
    const auto revisionBefore = p->getCuePreviewRevision();

    BarCueOptions bars;
    // The five quick changes alternate the custom start on and off, ending at i = 4: on, with bar
    // 3 + 4 = 7. At most one background job may run at any point.
    for (int i = 0; i < 5; ++i)
    {
        bars.useCustomStartBar = i % 2 == 0;
        bars.customStartBar = 3 + i;
        p->setBarCueOptions (bars);
        EXPECT_LE (p->getBackgroundJobs().running(), 1);
    }
    ASSERT_TRUE (pumpUntil ([&] { return ! p->isCuePreviewBusy() && p->getCuePreviewRevision() > revisionBefore; }));
    ASSERT_TRUE (settle (*p));

    // Coalescing lets at most two preview rebuilds through. The final rows equal those built
    // directly from the last settings in Standard mode.
    EXPECT_LE (p->getCuePreviewRevision() - revisionBefore, 2);
    const auto expected = buildCuePreviewRows (generateCues (p->getAnalysis().timeline, BarReadingMode::Standard,
                                                             p->getWorkflowSnapshot().render.bars, {}, p->getWorkflowSnapshot().render.language),
                                               p->getAnalysis().timeline);
    EXPECT_EQ (p->getCuePreviewRows(), expected);
    EXPECT_EQ (p->getWorkflowSnapshot().render.bars.customStartBar, 7);
    // Bar options alone never start a generation.
    EXPECT_EQ (p->getWorkflowSnapshot().state, WorkflowState::Recorded);
}

TEST (Workflow, RateMismatchRefusesGenerationButAnUnpreparedHostDoesNot)
{
    EnglishUi english;
    // An analysis at 44100 Hz against a host prepared at 48000 Hz.
    auto p = recordedProcessor (8, 44100.0);
    p->startSpeechGeneration();
    EXPECT_EQ (p->getWorkflowSnapshot().state, WorkflowState::Error);
    EXPECT_EQ (p->getWorkflowSnapshot().statusMessage(),
               juce::String (juce::CharPointer_UTF8 ("Sample rate differs from recording — please re-record")));
    EXPECT_EQ (p->getGenerationStartedCount(), 0);

    // A rate of 0 counts as an unprepared host, so the mismatch no longer applies and generation
    // starts.
    p->prepareToPlay (0.0, 512); // a host that has not prepared the processor
    p->startSpeechGeneration();
    EXPECT_EQ (p->getWorkflowSnapshot().state, WorkflowState::Generating);
    ASSERT_TRUE (pumpUntil ([&] { return p->getGenerationFinishedCount() == 1; }));
}

TEST (Workflow, FirstFreeSlotIsTaken)
{
    const auto root = ProjectOutputPaths::rootFolder();
    // Slots 1, 2 and 4 are taken by folders and 5 by a legacy WAV name in the root, so the first
    // free slot is 3. A second call keeps 3, and a second instance passes over 3, 4 and 5 to get
    // 6.
    for (int slot : { 1, 2, 4 })
        ASSERT_TRUE (ProjectOutputPaths::cueDirectory (slot).createDirectory());
    ASSERT_TRUE (root.getChildFile ("Tollbelled_cue_5.wav").replaceWithText ("old"));

    TollbellAudioProcessor p (HostKind::Generic);
    EXPECT_EQ (p.getOutputSlots().reserveOutputFile(), ProjectOutputPaths::cueWavFile (3));
    EXPECT_EQ (p.getCueSlotId(), 3);
    EXPECT_TRUE (ProjectOutputPaths::cueDirectory (3).isDirectory());
    EXPECT_EQ (p.getOutputSlots().reserveOutputFile(), ProjectOutputPaths::cueWavFile (3)); // kept

    TollbellAudioProcessor second (HostKind::Generic);
    EXPECT_EQ (second.getOutputSlots().reserveOutputFile(), ProjectOutputPaths::cueWavFile (6));
}

TEST (Workflow, BarOptionsAreClampedToTheAnalysis)
{
    auto p = recordedProcessor (120);
    struct Case
    {
        bool useStart;
        int32_t start;
        bool useEnd;
        int32_t end;
        int32_t expectedStart, expectedEnd;
    };
    // A used end of 500 drops to the 120 analysed bars. A used start of 200 is kept and the end is
    // raised from 120 to 200 so it is not before the start. Values not in use are only held to a
    // fixed range: -5 becomes 0, 12000 and 20000 become 9999, and an end of 0 becomes 1.
    const Case cases[] = {
        { true, 20, true, 500, 20, 120 },    { true, 200, true, 120, 200, 200 },  { false, -5, true, 0, 0, 1 },
        { false, 12000, false, 0, 9999, 1 }, { false, 1, false, 20000, 1, 9999 },
    };
    for (const auto& c : cases)
    {
        BarCueOptions o;
        o.useCustomStartBar = c.useStart;
        o.customStartBar = c.start;
        o.useCustomEndBar = c.useEnd;
        o.customEndBar = c.end;
        const auto clamped = p->getSession().clampBarCueOptions (o);
        EXPECT_EQ (clamped.customStartBar, c.expectedStart);
        EXPECT_EQ (clamped.customEndBar, c.expectedEnd);
    }

    TollbellAudioProcessor empty (HostKind::Generic);
    BarCueOptions o;
    o.useCustomEndBar = true;
    o.customEndBar = 50;
    EXPECT_EQ (empty.getSession().clampBarCueOptions (o).customEndBar, 1); // no analysis: 1
}

// The click of its own lands beside the cue WAV in the same slot, as long as the project;
// mixed into the cues, or off, no click file is left there.
TEST (Workflow, TheClickIsWrittenBesideTheCuesOrUnderThem)
{
    // With the click on and not mixed in, a click WAV as long as the cue WAV is written in slot
    // 1's folder and counts as the processor's own. Mixing it in on the next generation removes
    // that file.
    auto p = recordedProcessor();
    ClickTrack::Options click;
    click.enabled = true;
    p->setClickOptions (click);
    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && p->getGenerationFinishedCount() == 1; }));
    const auto clickWav = ProjectOutputPaths::clickWavFile (1);
    ASSERT_TRUE (clickWav.existsAsFile());
    EXPECT_EQ (clickWav.getParentDirectory(), ProjectOutputPaths::cueWavFile (1).getParentDirectory());
    EXPECT_EQ (readWav (clickWav).length, readWav (ProjectOutputPaths::cueWavFile (1)).length);
    EXPECT_TRUE (ProjectOutputPaths::isOwnOutputFile (clickWav));

    click.mixedIntoCues = true;
    p->setClickOptions (click);
    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && p->getGenerationFinishedCount() == 2; }));
    EXPECT_FALSE (clickWav.exists());
    EXPECT_TRUE (ProjectOutputPaths::cueWavFile (1).existsAsFile());
}

TEST (Workflow, ClearSessionForgetsEverythingAndDeletesOnlyOurFiles)
{
    auto p = recordedProcessor();
    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && p->getGenerationFinishedCount() == 1; }));
    const auto wav = ProjectOutputPaths::cueWavFile (1);
    ASSERT_TRUE (wav.existsAsFile());
    // An analysis.json in the root folder is among the files clearSession must delete.
    ASSERT_TRUE (ProjectOutputPaths::rootFolder().getChildFile ("analysis.json").replaceWithText ("{}"));
    // Files that are not ours: one beside our files, and one named exactly like our WAV in a
    // user's folder whose name ends like a slot's ("Take_1").
    const auto besideOurs = ProjectOutputPaths::rootFolder().getChildFile ("my notes.txt");
    ASSERT_TRUE (besideOurs.replaceWithText ("mine"));
    // A folder named Take_1 holding a file named like the cue WAV. It must survive even though its
    // names resemble a slot's.
    const auto userTake = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Take_1").getChildFile (wav.getFileName());
    ASSERT_TRUE (userTake.getParentDirectory().createDirectory());
    ASSERT_TRUE (userTake.replaceWithText ("a take"));

    p->clearSession();
    const auto w = p->getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Idle);
    EXPECT_FALSE (w.hasCachedRecording);
    EXPECT_TRUE (w.outputWav.isEmpty());
    EXPECT_EQ (p->getCueSlotId(), 0);
    EXPECT_FALSE (p->isPreviewReady());
    EXPECT_FALSE (wav.exists());
    // The slot's folder goes along with the WAV, while the unrelated file beside them stays.
    EXPECT_FALSE (ProjectOutputPaths::cueDirectory (1).exists());
    EXPECT_FALSE (ProjectOutputPaths::rootFolder().getChildFile ("analysis.json").exists());
    EXPECT_EQ (besideOurs.loadFileAsString(), "mine");
    EXPECT_EQ (userTake.loadFileAsString(), "a take");
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("] Session cleared"));
}

TEST (Workflow, ChangingTheModeRegeneratesAndChangingBarsWaitsForTheUser)
{
    EnglishUi english;
    auto p = recordedProcessor();
    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && p->getGenerationFinishedCount() == 1; }));

    BarCueOptions bars;
    bars.announceBars = false;
    // Turning bar announcements off discards the output and deletes its WAV, then waits for the
    // user in Recorded.
    p->setBarCueOptions (bars);
    auto w = p->getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Recorded);
    EXPECT_EQ (w.statusMessage(), "Settings updated — click \"Generate Cues\" to regenerate");
    EXPECT_TRUE (w.outputWav.isEmpty());
    EXPECT_FALSE (p->isPreviewReady());
    EXPECT_FALSE (ProjectOutputPaths::cueWavFile (1).exists());

    // Changing the reading mode starts a new generation at once, which writes slot 1's WAV again.
    p->setBarReadingMode (BarReadingMode::Tactical);
    EXPECT_EQ (p->getWorkflowSnapshot().state, WorkflowState::Generating);
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && p->getGenerationFinishedCount() == 2; }));
    EXPECT_TRUE (ProjectOutputPaths::cueWavFile (1).existsAsFile());
}

TEST (Workflow, MidiImportParseDeliversOnTheMessageThread)
{
    auto p = recordedProcessor();
    std::optional<MidiImportResult> delivered;
    bool onMessageThread = false;
    // The callback records whether it ran on the message thread. The example song is expected to
    // parse to 21 bars.
    p->requestMidiImportParse (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"),
                               [&delivered, &onMessageThread] (MidiImportResult r)
                               {
                                   onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                   delivered = std::move (r);
                               });
    ASSERT_TRUE (pumpUntil ([&] { return delivered.has_value(); }));
    EXPECT_TRUE (onMessageThread);
    ASSERT_TRUE (delivered->timeline.has_value()) << delivered->errorMessage;
    EXPECT_EQ (delivered->timeline->totalBars, 21);

    // A result for an editor that has closed in between is dropped; the next editor's
    // requests are answered.
    bool called = false;
    p->requestMidiImportParse (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"),
                               [&called] (MidiImportResult) { called = true; });
    // prepareForShutdown drops the callback still pending, yet a later request is answered again.
    p->prepareForShutdown();
    ASSERT_TRUE (settle (*p));
    EXPECT_FALSE (called);

    delivered.reset();
    p->requestMidiImportParse (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"),
                               [&delivered] (MidiImportResult r) { delivered = std::move (r); });
    EXPECT_TRUE (pumpUntil ([&] { return delivered.has_value(); }));
}

// A count-in asked for where the song has no bar before its first counted bar: the render
// is made without it and the status says why, in the UI language it is read in; with a
// custom start bar it is counted and the status is the plain one.
TEST (Workflow, TheStatusSaysWhyNoCountInWasCounted)
{
    EnglishUi english;
    auto p = recordedProcessor();
    // A count-in is asked for with no custom start. The first counted bar has no bar before it, so
    // the status carries the reason.
    p->setSectionCueOptions ({ true, true });
    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && ! p->getWorkflowSnapshot().previewLoading; }));
    EXPECT_EQ (
        p->getWorkflowSnapshot().statusMessage(),
        juce::String (juce::CharPointer_UTF8 ("Generation complete — press play · No count-in: there is no bar before the first counted bar")));
    {
        // The same render reports its status in Chinese while the UI language is switched, so the
        // text follows the language it is read in.
        ScopedUiLanguage chinese (UiLanguagePreference::Chinese);
        EXPECT_EQ (p->getWorkflowSnapshot().statusMessage(),
                   juce::String (juce::CharPointer_UTF8 ("生成完成，请播放 · 无预备拍：首个计数小节之前没有小节")));
    }

    auto bars = p->getWorkflowSnapshot().render.bars;
    bars.useCustomStartBar = true;
    bars.customStartBar = 3;
    // Counting from bar 3 leaves bar 2 before it, so the count-in can now be counted there.
    p->setBarCueOptions (bars);
    EXPECT_EQ (p->getWorkflowSnapshot().state, WorkflowState::Recorded); // the output was for other settings
    p->startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return isReady (*p) && ! p->getWorkflowSnapshot().previewLoading; }));
    EXPECT_EQ (p->getWorkflowSnapshot().statusMessage(), juce::String (juce::CharPointer_UTF8 ("Generation complete — press play")));
    settle (*p);
    // Exactly one row at bar 2 must begin with the count-in words.
    int counted = 0;
    for (const auto& row : p->getCuePreviewRows())
        if (row.bar == 2)
            counted += row.cueText.startsWith ("count-in: one two three four") ? 1 : 0;
    EXPECT_EQ (counted, 1);
}
