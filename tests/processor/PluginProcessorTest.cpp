/*
 * Tests the audio processor's fixed surface and its background-job lifecycle: a new instance's
 * defaults in each UI language, the start-up log line for each host kind, the mapping of JUCE host
 * types onto host kinds, plugin properties and bus layouts, a silent processBlock that does not
 * allocate, and how tracked jobs and posted callbacks behave across editor close and destruction.
 * Each test builds its own processor with an explicit HostKind, so results do not depend on the
 * test program being detected as a host. DiagnosticLog is one shared instance, and construction
 * itself writes to it, so tests that read its lines clear it first.
 */
#include "processor/PluginProcessor.h"
#include "processor/HostDetection.h"
#include "support/AllocationCounter.h"
#include "support/DiagnosticLog.h"
#include "support/UserPreferences.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::EnglishUi;
using test::u;

// One pass per UI language: the status hint and the cue announcement language both follow the UI
// language, while the other session defaults are the same in every pass.
TEST (PluginProcessor, NewInstanceIsIdleWithTheExportHintInTheUiLanguage)
{
    struct Case
    {
        UiLanguagePreference ui;
        const char* hint;
        AnnouncementLanguage cueLanguage;
    };
    const Case cases[] = {
        { UiLanguagePreference::English, "Export the required MIDI file from your DAW's export menu", AnnouncementLanguage::English },
        { UiLanguagePreference::Chinese, "请从 DAW 的导出菜单导出需要的 MIDI 文件", AnnouncementLanguage::Chinese },
    };

    for (const auto& c : cases)
    {
        // The language is set before the processor is built and held for the whole pass, so
        // whatever the instance picks up at construction or later in the pass sees it.
        test::ScopedUiLanguage language (c.ui);
        TollbellAudioProcessor processor (HostKind::Generic);
        const auto w = processor.getWorkflowSnapshot();
        EXPECT_EQ (w.state, WorkflowState::Idle);
        EXPECT_EQ (w.statusMessage(), u (c.hint));
        EXPECT_EQ (w.render.language, c.cueLanguage);
        EXPECT_FALSE (processor.isAnnouncementLanguageOverridden());

        // The remaining defaults of the session.
        EXPECT_EQ (w.render.mode, BarReadingMode::Standard);
        EXPECT_EQ (w.render.bars, BarCueOptions {});
        EXPECT_EQ (w.render.previews, PreviewCueOptions {});
        EXPECT_EQ (w.render.voice, SpeechVoicePack::Male);
        // 44100 is the rate the session and processor report before any prepareToPlay has run.
        EXPECT_EQ (w.recordedSampleRate, 44100.0);
        EXPECT_TRUE (w.outputWav.isEmpty());
        EXPECT_EQ (processor.getDisplaySnapshot().bpmValue, 120.0);
        EXPECT_EQ (processor.getCurrentSampleRate(), 44100.0);
        EXPECT_FALSE (processor.getAnalysis().timeline.isValid());
    }
}

TEST (PluginProcessor, StartUpLineNamesVersionBuildHostAndEngine)
{
    struct Case
    {
        HostKind kind;
        const char* line;
    };
    // The generic kind reports the Cubase recording engine id, so only Logic and Pro Tools name
    // engines of their own.
    const Case cases[] = {
        { HostKind::Cubase, "[app] Tollbell 1.5.1 buildId=45 host=cubase recordEngine=cubase-rec-deferred-v5" },
        { HostKind::Logic, "[app] Tollbell 1.5.1 buildId=45 host=logic recordEngine=logic-dense-repair-v5" },
        { HostKind::ProTools, "[app] Tollbell 1.5.1 buildId=45 host=protools recordEngine=protools-aax-v1" },
        { HostKind::Generic, "[app] Tollbell 1.5.1 buildId=45 host=generic recordEngine=cubase-rec-deferred-v5" },
    };

    for (const auto& c : cases)
    {
        // The log is cleared before construction, so lines[0] is this instance's start-up line and
        // lines[1] its first Idle state line.
        DiagnosticLog::getInstance().clear();
        TollbellAudioProcessor processor (c.kind);
        const auto lines = DiagnosticLog::getInstance().getLines();
        ASSERT_GE (lines.size(), 2);
        // endsWith lets the log put its own prefix before the tag.
        EXPECT_TRUE (lines[0].endsWith (c.line)) << lines[0];
        EXPECT_TRUE (lines[1].contains ("[state] Idle: ")) << lines[1];
        EXPECT_EQ (processor.getHostKind(), c.kind);
    }

    // Values outside the enum fall back to the generic name in both helpers rather than failing.
    EXPECT_STREQ (hostShortName (static_cast<HostKind> (9)), "generic");
    EXPECT_STREQ (hostRecordEngineId (static_cast<HostKind> (-1)), "generic");
}

TEST (PluginProcessor, HostTypesMapOntoHostKinds)
{
    using T = juce::PluginHostType::HostType;
    struct Case
    {
        T type;
        HostKind kind;
    };
    // Every Steinberg type listed, including Nuendo, Wavelab and the test host, maps to Cubase;
    // Logic and Pro Tools map to their own kinds; every other type, known or unknown, maps to
    // Generic.
    const Case cases[] = {
        { T::AppleLogic, HostKind::Logic },        { T::SteinbergCubase5, HostKind::Cubase },  { T::SteinbergCubaseGeneric, HostKind::Cubase },
        { T::SteinbergNuendo4, HostKind::Cubase }, { T::SteinbergWavelab8, HostKind::Cubase }, { T::SteinbergTestHost, HostKind::Cubase },
        { T::AvidProTools, HostKind::ProTools },   { T::AbletonLive10, HostKind::Generic },    { T::AppleGarageBand, HostKind::Generic },
        { T::AppleMainStage, HostKind::Generic },  { T::Reaper, HostKind::Generic },           { T::StudioOne, HostKind::Generic },
        { T::UnknownHost, HostKind::Generic },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hostKindFor (c.type), c.kind) << static_cast<int> (c.type);

    // This test program is no host: detection lands on the generic kind.
    EXPECT_EQ (detectHostKind(), HostKind::Generic);
}

TEST (PluginProcessor, PluginPropertiesAndBuses)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    EXPECT_EQ (processor.getName(), "Tollbell");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default"); // hosts and validators list the one program by name
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_TRUE (processor.getParameters().isEmpty());

    // The plugin takes no audio input; its two outputs are the stereo cue bus, on by default, and
    // the click bus, which stays off until a host turns it on.
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 2);
    const auto* out = processor.getBus (false, 0);
    EXPECT_EQ (out->getName(), "Cues");
    EXPECT_EQ (out->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (out->isEnabledByDefault());
    const auto* click = processor.getBus (false, 1); // the click's own, off until turned on
    EXPECT_EQ (click->getName(), "Click");
    EXPECT_EQ (click->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (click->isEnabledByDefault());
    EXPECT_FALSE (click->isEnabled());
}

TEST (PluginProcessor, AcceptsMonoStereoAndDisabledOutputsOnly)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    // A disabled input set adds no input bus at all, so passing {} builds a layout with an output
    // only.
    auto layoutWith = [] (juce::AudioChannelSet output, juce::AudioChannelSet input)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        if (! input.isDisabled())
            layout.inputBuses.add (input);
        return layout;
    };

    const auto any = juce::AudioChannelSet::create7point1();
    // Both the check and the override are exercised, and both reject any main output wider than
    // stereo.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1(), {})));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::quadraphonic(), {})));
    // The input side is not restricted: a 7.1 input is accepted beside a mono or stereo output.
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono(), any)));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo(), any)));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled(), {})));
    // A layout with no buses at all is also accepted.
    EXPECT_TRUE (processor.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));
    // The click's own output: off, mono or stereo too.
    for (const auto& [click, supported] :
         { std::pair { juce::AudioChannelSet::stereo(), true }, std::pair { juce::AudioChannelSet::mono(), true },
           std::pair { juce::AudioChannelSet::disabled(), true }, std::pair { juce::AudioChannelSet::create5point1(), false } })
    {
        // The second output bus stands for the click's own output, judged on its own channel set.
        auto layout = layoutWith (juce::AudioChannelSet::stereo(), {});
        layout.outputBuses.add (click);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), supported) << click.getDescription();
    }
}

TEST (PluginProcessor, ProcessBlockOutputsSilenceWithoutAllocating)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getCurrentSampleRate(), 48000.0);

    // Every sample is preset to 0.5, so a zero magnitude afterwards shows the processor wrote
    // silence rather than leaving the buffer untouched.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 0.5f);

    {
        // Only processBlock is counted; prepareToPlay above runs outside the counter.
        test::ScopedAllocationCounter allocations;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    processor.releaseResources();
}

TEST (PluginProcessor, TrackedJobsAreWaitedForOnEditorClose)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    std::atomic<bool> finished { false };
    processor.getBackgroundJobs().launch (
        [&finished]
        {
            // The 100 ms sleep keeps the job running when prepareForShutdown is called, so
            // finished being true afterwards shows that the call waited for it.
            juce::Thread::sleep (100);
            finished = true;
        });
    EXPECT_EQ (processor.getBackgroundJobs().running(), 1);

    processor.prepareForShutdown();
    EXPECT_TRUE (finished);
    EXPECT_EQ (processor.getBackgroundJobs().running(), 0);
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("[app] prepareForShutdown"));
}

TEST (PluginProcessor, ClosingTheEditorDropsQueuedCallbacksButNotLaterWork)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    int ran = 0;
    // Posted callbacks are delivered on the message thread, so each check first runs the dispatch
    // loop for 50 ms.
    auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); };

    processor.getBackgroundJobs().post ([&ran] { ++ran; });
    pump();
    EXPECT_EQ (ran, 1);

    processor.getBackgroundJobs().post ([&ran] { ++ran; });
    processor.prepareForShutdown(); // closes while the callback is queued: it is dropped
    pump();
    EXPECT_EQ (ran, 1);

    // The instance goes on working with its window closed.
    processor.getBackgroundJobs().post ([&ran] { ++ran; });
    pump();
    EXPECT_EQ (ran, 2);

    processor.getBackgroundJobs().post ([&ran] { ++ran; });
    processor.prepareToPlay (44100.0, 256); // an open period stays open: nothing queued is lost
    pump();
    EXPECT_EQ (ran, 3);
}

// A job that outlives its instance answers through the token it started with, never
// through the instance's jobs (gone by then): its answer is dropped, and nothing freed is
// touched (the AddressSanitizer build would say so).
TEST (PluginProcessor, AJobThatOutlivesItsInstanceAnswersThroughItsTokenAlone)
{
    int ran = 0;
    BackgroundJobs::Token startedIn;
    {
        auto processor = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
        // The token is copied out while the instance lives and outlasts the processor, which is
        // destroyed at the end of this block.
        startedIn = processor->getBackgroundJobs().token();
        BackgroundJobs::post (startedIn, [&ran] { ++ran; }); // while it lives: answered
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (ran, 1);
    }
    BackgroundJobs::post (startedIn, [&ran] { ++ran; }); // after: dropped
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (ran, 1);
    // A null token is accepted and its callback is silently dropped.
    BackgroundJobs::post (nullptr, [&ran] { ++ran; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (ran, 1);
}

TEST (PluginProcessor, WorkflowTransitionsLogOnlyWhenSomethingChanges)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    // Cleared after construction, so only the three transitions below are counted.
    DiagnosticLog::getInstance().clear();

    processor.setWorkflowState (WorkflowState::Error, UiMessage::verbatim ("boom"));
    // The same state with the same message is not logged again; the next call changes only the
    // state and is logged, even though its message repeats.
    processor.setWorkflowState (WorkflowState::Error, UiMessage::verbatim ("boom"));
    processor.setWorkflowState (WorkflowState::Ready, UiMessage::verbatim ("boom"));

    const auto lines = DiagnosticLog::getInstance().getLines();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].endsWith ("[state] Error: boom"));
    EXPECT_TRUE (lines[1].endsWith ("[state] Ready: boom"));
    // An out-of-range state value is named "Unknown".
    EXPECT_STREQ (workflowStateName (static_cast<WorkflowState> (42)), "Unknown");
}

TEST (PluginProcessor, DestructionWaitsForARunningTrackedJobAndTheJobOutlivesNothing)
{
    std::atomic<bool> finished { false };
    {
        auto processor = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
        // The job sleeps 50 ms, so it is still running when the block ends and the destructor
        // runs; finished is checked only after the processor is gone.
        processor->getBackgroundJobs().launch (
            [&finished]
            {
                juce::Thread::sleep (50);
                finished = true;
            });
    }
    EXPECT_TRUE (finished);
}
