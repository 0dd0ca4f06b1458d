/*
 * Turns the processor's workflow and display snapshots into the status panel's texts, lamp colours
 * and control enablement, using free functions that keep no state of their own. Transport warnings
 * take precedence over the workflow's own message in both statusMessage and ledText, though the
 * two functions check those warnings in opposite order. Every text goes through UiLocale::pick, so
 * each result is in the current UI language. The lamp's colour and its blink timing are worked out
 * separately: statusLampAppearanceFor takes a lit phase, and statusLampBeatLit yields one from the
 * beat.
 */
#include "editor/StatusDisplay.h"

#include "locale/UiLocale.h"
#include "locale/UiStrings.h"

namespace tollbell::StatusDisplay
{

namespace
{
// Local shortcut to UiLocale::pick: the English text first, then the Chinese one.
juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

// Both conditions are needed: stopped at the project start alone gives no warning unless the host
// records passes.
bool atStartWarning (const DisplaySnapshot& d, bool hostRecordsPasses) { return d.atProjectStartStopped && hostRecordsPasses; }
} // namespace

juce::String statusMessage (const WorkflowSnapshot& w, const DisplaySnapshot& d, bool hostRecordsPasses)
{
    // Here an unrecorded bar outranks the start warning; ledText checks the same two in the
    // reverse order.
    if (d.barOutsideAnalysis)
        return pick ("Current bar not recorded — clear and re-record", "当前小节未录制，请清空后重新录制");
    if (atStartWarning (d, hostRecordsPasses))
        return pick ("Already at project start — play through", "已经处于工程起点，请完整播放");
    return w.statusMessage();
}

juce::String transportLine (const DisplaySnapshot& d)
{
    return displayTempoText (d) + " BPM  |  " + displayTimeSigText (d) + "  |  "
           + (d.isPlaying ? pick ("Playing", "播放中") : pick ("Stopped", "已停止"));
}

juce::String optionsSummary (const RenderSettings& r)
{
    juce::StringArray items;
    if (r.bars.announceBars)
        items.add (pick ("Bar", "小节"));
    if (r.previews.announceTimeSigPreview)
        items.add (pick ("Time Sig", "拍号"));
    if (r.previews.announceTempoPreview)
        items.add (pick ("Tempo", "速度"));
    // With no cue kinds enabled the array is empty and the join gives an empty string.
    return items.joinIntoString ("  |  ");
}

juce::String ledText (const WorkflowSnapshot& w, const DisplaySnapshot& d, bool hostRecordsPasses, bool overlayBusy)
{
    // Busy blanks the display before any warning is considered.
    if (overlayBusy)
        return {};
    if (atStartWarning (d, hostRecordsPasses))
        return pick ("Please Play", "请播放");
    if (d.barOutsideAnalysis)
        return pick ("Not Recorded", "未录制");
    // The spoken bar is shown only while playing with a valid bar; otherwise an active recording
    // shows "Recording".
    if (d.isPlaying && d.displayBarValid)
        return UiStrings::barCue (d.displayBar);
    if (d.isPlaying && w.state == WorkflowState::RecordingActive)
        return pick ("Recording", "正在录制");
    // Recorded counts as ready as well, matching the states that enable Generate.
    if (w.state == WorkflowState::Ready || w.state == WorkflowState::Recorded)
        return pick ("Ready", "已就绪");
    return pick ("Not Ready", "未就绪");
}

juce::String projectBarText (const DisplaySnapshot& d)
{
    if (! d.displayBarIsRelative)
        return {};
    // The Chinese pieces are wrapped in CharPointer_UTF8 so the literal's bytes are read as UTF-8.
    return UiLocale::isEnglish() ? "Project bar: Bar " + juce::String (d.projectBar)
                                 : juce::String (juce::CharPointer_UTF8 ("工程小节：第 ")) + juce::String (d.projectBar)
                                       + juce::String (juce::CharPointer_UTF8 (" 小节"));
}

juce::String militaryStatusTagFor (WorkflowState state, bool playing)
{
    switch (state)
    {
    case WorkflowState::Idle: return "[NULL]";
    case WorkflowState::RecordingArmed: return "[ARMED]";
    case WorkflowState::RecordingActive: return "[REC]";
    case WorkflowState::Recorded: return "[WAIT]";
    case WorkflowState::Generating: return "[GEN]";
    // Ready is the only state whose tag depends on playing.
    case WorkflowState::Ready: return playing ? "[PLAY]" : "[READY]";
    case WorkflowState::Error: return "[ERR]";
    }
    // Reached only for a value outside the listed enum cases.
    return {};
}

LampAppearance statusLampAppearanceFor (WorkflowState state, const ThemePalette& p, bool litPhase)
{
    const auto ready = p.highlight;
    switch (state)
    {
    case WorkflowState::RecordingActive: return { p.recording, litPhase };
    // Recorded and Ready are steady; the recording, generating and error lamps blink with
    // litPhase.
    case WorkflowState::Recorded: return { ready.withAlpha (static_cast<juce::uint8> (0x6B)), true };
    case WorkflowState::Generating: return { p.lampWorking, litPhase };
    case WorkflowState::Ready: return { ready, true };
    case WorkflowState::Error: return { p.lampError, litPhase };
    case WorkflowState::Idle:
    case WorkflowState::RecordingArmed: break;
    }
    // Idle, Armed and any other value get a dimmed secondary-text colour, lit steadily.
    return { p.textSecondary.withAlpha (static_cast<juce::uint8> (0x8C)), true };
}

bool statusLampBeatLit (const DisplaySnapshot& d, double ms)
{
    if (d.beatPositionValid)
    {
        // Example: -0.25 - floor(-0.25) = -0.25 - (-1) = 0.75, so it is unlit.
        double fraction = d.beatPosition - std::floor (d.beatPosition); // in [0, 1) for negative positions too
        return fraction < 0.42;
    }
    if (d.bpmValid && d.bpmValue > 0.0)
    {
        // Beat length in ms: at 120 BPM that is 500; at ms = 1100, fmod gives 100, 100 / 500 = 0.2
        // < 0.42, so it is lit.
        const double beat = 60000.0 / d.bpmValue;
        return std::fmod (ms, beat) / beat < 0.42;
    }
    return true;
}

bool isLocked (const WorkflowSnapshot& w, bool overlayBusy) { return overlayBusy || w.state == WorkflowState::Generating; }

ControlStates controlStatesFor (const WorkflowSnapshot& w, bool locked, bool outputFileExists)
{
    ControlStates c;
    // Generate needs a finished recording (Recorded or Ready); Mute needs either a waveform or an
    // output file on disk.
    c.generate = (w.state == WorkflowState::Recorded || w.state == WorkflowState::Ready) && ! locked;
    c.mute = ! locked && (w.waveformReady || outputFileExists);
    // Clear needs a cached recording and is refused while recording is active.
    c.clear = w.state != WorkflowState::RecordingActive && w.hasCachedRecording && ! locked;
    c.settings = ! locked;
    return c;
}

} // namespace tollbell::StatusDisplay
