// The status panel's decisions from the processor's snapshots, without a window, in both
// UI languages; and the status message said again when the UI language changes.
#include "editor/StatusDisplay.h"
#include "editor/EditorDecisions.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;
using namespace tollbell::StatusDisplay;

namespace
{
// Builds a workflow snapshot in the given state, with the status set through UiMessage::verbatim
// from the given text.
WorkflowSnapshot workflowIn (WorkflowState state, const juce::String& message = "from the processor")
{
    WorkflowSnapshot w;
    w.state = state;
    w.status = UiMessage::verbatim (message);
    return w;
}

// A playing display at the given bar and 120 BPM; the time signature is only marked valid, so it
// keeps DisplaySnapshot's default, which transportLine shows as 4/4.
DisplaySnapshot playingBar (int bar)
{
    DisplaySnapshot d;
    d.isPlaying = true;
    d.displayBar = bar;
    d.displayBarValid = true;
    d.bpmValue = 120.0;
    d.bpmValid = true;
    d.timeSigValid = true;
    return d;
}
} // namespace

TEST (StatusDisplay, TextsFollowTheSnapshotsInBothLanguages)
{
    DisplaySnapshot outside;
    outside.barOutsideAnalysis = true;
    DisplaySnapshot atStart;
    atStart.atProjectStartStopped = true;
    DisplaySnapshot relative = playingBar (3);
    relative.displayBarIsRelative = true;
    // A relative bar 3 that belongs to project bar -2, for the project-bar line.
    relative.projectBar = -2;

    {
        EnglishUi english;
        const auto ready = workflowIn (WorkflowState::Ready, "Generation complete — press play");
        // A bar outside the analysis replaces the processor's status even when Ready.
        EXPECT_EQ (statusMessage (ready, outside, false), "Current bar not recorded — clear and re-record");
        // The project-start warning appears only when the third argument is true; with false the
        // processor's own status is shown.
        EXPECT_EQ (statusMessage (ready, atStart, true), "Already at project start — play through");
        EXPECT_EQ (statusMessage (ready, atStart, false), ready.statusMessage()); // the warning is for hosts that record passes
        EXPECT_EQ (transportLine (playingBar (1)), "120 BPM  |  4/4  |  Playing");
        EXPECT_EQ (projectBarText (relative), "Project bar: Bar -2");
        // With a bar that is not relative, no project-bar line is shown.
        EXPECT_TRUE (projectBarText (playingBar (3)).isEmpty());

        RenderSettings render;
        // A default RenderSettings announces bars, time signatures and tempo, joined by " | ".
        EXPECT_EQ (optionsSummary (render), "Bar  |  Time Sig  |  Tempo");
        render.bars.announceBars = false;
        render.previews.announceTempoPreview = false;
        // Each announcement turned off drops out of the summary; with all off it is empty.
        EXPECT_EQ (optionsSummary (render), "Time Sig");
        render.previews.announceTimeSigPreview = false;
        EXPECT_TRUE (optionsSummary (render).isEmpty());

        struct Case
        {
            WorkflowState state;
            DisplaySnapshot display;
            bool recordsPasses;
            bool busy;
            const char* led;
        };
        DisplaySnapshot playingUnresolved;
        playingUnresolved.isPlaying = true;
        // Busy wins over everything, even a playing bar; otherwise the LED follows the state and
        // the display, and Recorded or Ready with nothing to show reads Ready.
        const Case cases[] = {
            { WorkflowState::Ready, playingBar (12), false, true, "" },
            { WorkflowState::Idle, atStart, true, false, "Please Play" },
            { WorkflowState::Ready, outside, false, false, "Not Recorded" },
            { WorkflowState::Ready, playingBar (12), false, false, "Bar 12" },
            { WorkflowState::RecordingActive, playingUnresolved, true, false, "Recording" },
            { WorkflowState::Recorded, {}, false, false, "Ready" },
            { WorkflowState::Ready, {}, false, false, "Ready" },
            { WorkflowState::Error, {}, false, false, "Not Ready" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ledText (workflowIn (c.state), c.display, c.recordsPasses, c.busy), juce::String (c.led)) << static_cast<int> (c.state);
    }

    ChineseUi chinese;
    // A default snapshot has no valid tempo or signature and is not playing, so dashes and the
    // stopped word are shown.
    EXPECT_EQ (transportLine (DisplaySnapshot {}), u ("-- BPM  |  --/--  |  已停止"));
    EXPECT_EQ (projectBarText (relative), u ("工程小节：第 -2 小节"));
    EXPECT_EQ (ledText (workflowIn (WorkflowState::Idle), {}, false, false), u ("未就绪"));
    // The outside-the-analysis message is chosen in the Idle state too, not only in Ready.
    EXPECT_EQ (statusMessage (workflowIn (WorkflowState::Idle), outside, false), u ("当前小节未录制，请清空后重新录制"));
}

TEST (StatusDisplay, LampTagAndControls)
{
    const struct
    {
        WorkflowState state;
        bool playing;
        const char* tag;
    } tags[] = { { WorkflowState::Idle, false, "[NULL]" },          { WorkflowState::RecordingArmed, false, "[ARMED]" },
                 { WorkflowState::RecordingActive, true, "[REC]" }, { WorkflowState::Recorded, false, "[WAIT]" },
                 { WorkflowState::Generating, false, "[GEN]" },     { WorkflowState::Ready, true, "[PLAY]" },
                 { WorkflowState::Ready, false, "[READY]" },        { WorkflowState::Error, false, "[ERR]" } };
    for (const auto& t : tags)
        EXPECT_EQ (militaryStatusTagFor (t.state, t.playing), juce::String (t.tag));
    // A number outside the listed states gives an empty tag.
    EXPECT_TRUE (militaryStatusTagFor (static_cast<WorkflowState> (9), false).isEmpty());

    const auto airport = themePaletteFor (BarReadingMode::Standard), military = themePaletteFor (BarReadingMode::Tactical);
    EXPECT_EQ (statusLampAppearanceFor (WorkflowState::Ready, airport, false).colour, juce::Colour (0xFF4DD0E1));
    EXPECT_EQ (statusLampAppearanceFor (WorkflowState::Ready, military, false).colour, military.accent);
    // The Ready lamp is lit; in RecordingActive with the third argument false it is not.
    EXPECT_TRUE (statusLampAppearanceFor (WorkflowState::Ready, airport, false).lit);
    EXPECT_FALSE (statusLampAppearanceFor (WorkflowState::RecordingActive, airport, false).lit);
    EXPECT_EQ (statusLampAppearanceFor (WorkflowState::RecordingActive, military, true).colour, juce::Colour (0xFFFF5252));
    EXPECT_EQ (statusLampAppearanceFor (WorkflowState::Recorded, airport, false).colour.getAlpha(), 0x6B);
    EXPECT_EQ (statusLampAppearanceFor (WorkflowState::Error, airport, true).colour, juce::Colour (0xFFFFE082));
    EXPECT_EQ (statusLampAppearanceFor (WorkflowState::Idle, airport, false).colour,
               airport.textSecondary.withAlpha (static_cast<juce::uint8> (0x8C)));

    DisplaySnapshot beat;
    beat.beatPositionValid = true;
    beat.beatPosition = 3.2;
    // With a valid beat position, the fraction decides: 0.2 is lit and 0.5 is not.
    EXPECT_TRUE (statusLampBeatLit (beat, 0.0));
    beat.beatPosition = 3.5;
    EXPECT_FALSE (statusLampBeatLit (beat, 0.0));
    // Fractions are taken downward, so -0.7 counts as 0.3 into its beat and is lit.
    beat.beatPosition = -0.7; // fraction 0.3
    EXPECT_TRUE (statusLampBeatLit (beat, 0.0));
    DisplaySnapshot tempo;
    tempo.bpmValid = true;
    tempo.bpmValue = 120.0; // 500 ms beats
    // Without a beat position the tempo and the time are used: at 500 ms a beat, 1100 is 100 into
    // the third beat and lit, 1300 is 300 into it and not lit.
    EXPECT_TRUE (statusLampBeatLit (tempo, 1100.0));
    EXPECT_FALSE (statusLampBeatLit (tempo, 1300.0));
    // With neither a beat position nor a tempo, the lamp stays lit.
    EXPECT_TRUE (statusLampBeatLit (DisplaySnapshot {}, 1300.0));

    auto ready = workflowIn (WorkflowState::Ready);
    ready.hasCachedRecording = true;
    auto c = controlStatesFor (ready, false, true);
    // Ready with a cached recording and the third argument true enables generate, mute, clear and
    // settings.
    EXPECT_TRUE (c.generate && c.mute && c.clear && c.settings);
    c = controlStatesFor (ready, true, true); // a generation or busy phase locks everything
    EXPECT_FALSE (c.generate || c.mute || c.clear || c.settings);
    auto recording = workflowIn (WorkflowState::RecordingActive);
    recording.hasCachedRecording = true;
    c = controlStatesFor (recording, false, false);
    // While a pass records, generate, mute and clear stay off even with a cached recording.
    EXPECT_FALSE (c.generate || c.mute || c.clear);
    // Locked while generating, or in any state once the second argument is true.
    EXPECT_TRUE (isLocked (workflowIn (WorkflowState::Generating), false));
    EXPECT_TRUE (isLocked (workflowIn (WorkflowState::Ready), true));
    EXPECT_FALSE (isLocked (workflowIn (WorkflowState::Ready), false));
}

// The processor keeps its status as a value: what it said in English before a language
// switch, the status line says in Chinese after it (and back), with its arguments.
TEST (StatusDisplay, StatusMessagesAreSaidAgainInTheNewLanguage)
{
    // One processor is reused, so each case's status replaces the one before.
    TollbellAudioProcessor p (HostKind::Generic);
    for (const auto& [state, message, english, chinese] :
         { std::tuple { WorkflowState::Recorded, UiMessage (UiMessage::Kind::importedFromMidi), "Timeline imported from MIDI",
                        "已从 MIDI 导入时间轴" },
           std::tuple { WorkflowState::Error, UiMessage (UiMessage::Kind::speechAtomMissing, "atom/en/7"), "Missing speech asset: atom/en/7",
                        "缺少语音资源: atom/en/7" },
           std::tuple { WorkflowState::Ready, UiMessage (UiMessage::Kind::doneWithoutCountIn),
                        "Generation complete — press play · No count-in: there is no bar before the first counted bar",
                        "生成完成，请播放 · 无预备拍：首个计数小节之前没有小节" } })
    {
        {
            EnglishUi englishUi;
            // The status is stored as a UiMessage with its kind and argument, not as finished
            // text.
            p.setWorkflowState (state, message);
            EXPECT_EQ (statusMessage (p.getWorkflowSnapshot(), {}, false), u (english));
        }
        {
            // The same stored snapshot reads in Chinese once the language changes, with no new
            // call to setWorkflowState.
            ChineseUi chineseUi;
            EXPECT_EQ (statusMessage (p.getWorkflowSnapshot(), {}, false), u (chinese));
        }
        // Back in English, the text matches the first reading again.
        EnglishUi back;
        EXPECT_EQ (statusMessage (p.getWorkflowSnapshot(), {}, false), u (english));
    }
}

// The lamp blinks while a pass records, a generation runs or an error stands, and only
// then; the reading-mode box's ids map to the modes and back.
TEST (EditorDecisions, TheLampBlinksWhileWorkingOrInErrorAndTheModeBoxMapsItsIds)
{
    const std::pair<WorkflowState, bool> states[] = {
        { WorkflowState::Idle, false },     { WorkflowState::RecordingArmed, false }, { WorkflowState::RecordingActive, true },
        { WorkflowState::Recorded, false }, { WorkflowState::Generating, true },      { WorkflowState::Ready, false },
        { WorkflowState::Error, true },
    };
    for (const auto& [state, blinks] : states)
        EXPECT_EQ (EditorDecisions::lampBlinks (state), blinks) << static_cast<int> (state);

    for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
        EXPECT_EQ (EditorDecisions::readingModeForItemId (EditorDecisions::readingModeItemId (mode)), mode);
    EXPECT_EQ (EditorDecisions::readingModeItemId (BarReadingMode::Tactical), 2);
    // An id of 0, which names no mode, maps to Standard.
    EXPECT_EQ (EditorDecisions::readingModeForItemId (0), BarReadingMode::Standard);
}
