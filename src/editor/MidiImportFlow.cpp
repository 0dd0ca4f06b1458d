/*
 * Runs a window's MIDI-file drop import: it decides whether a drag is offered, chooses the dropped
 * file, and asks before replacing a recorded timeline. It then runs the file's parse and the
 * export notice side by side. The parse is requested from the processor, and its result is posted
 * back to the message thread; the notice's answer arrives through a dialog callback. Each import
 * takes a token from `counter`, and `flow` holds the current import; it completes only after it is
 * both parsed and confirmed. The `window` object supplies drop refusal, the overlay, the dialog
 * look, the busy phase and the refresh after import.
 */
#include "editor/MidiImportFlow.h"

#include "editor/ConfirmDialog.h"
#include "locale/UiLocale.h"
#include "processor/PluginProcessor.h"
#include "support/OutsideText.h"
#include "support/UserPreferences.h"

namespace tollbell
{

namespace
{
// Returns the English or the Chinese text, according to the current UI language.
juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

// A path that names a MIDI file by its extension (any case) and is not a folder.
bool namesMidiFile (const juce::String& path)
{
    // Relative paths are rejected before the file system is consulted.
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    // The extension is lowercased, so .MID and .Midi match; a folder named x.mid is still
    // rejected.
    const auto extension = file.getFileExtension().toLowerCase();
    return (extension == ".mid" || extension == ".midi") && ! file.isDirectory();
}

// Also requires the file to exist at this moment.
bool isMidiPath (const juce::String& path) { return namesMidiFile (path) && juce::File (path).existsAsFile(); }

// The dropped paths as the system handed them over, through the outside-text gate.
juce::StringArray checkedPaths (const juce::StringArray& files)
{
    juce::StringArray checked;
    for (const auto& path : files)
        checked.add (textFromOutside (path));
    return checked;
}
} // namespace

// The processor is held by reference, so it must outlive this flow; `Window` is moved in.
MidiImportFlow::MidiImportFlow (TollbellAudioProcessor& p, Window w)
    : processor (p),
      window (std::move (w))
{
}

bool MidiImportFlow::containsMidiFile (const juce::StringArray& files)
{
    const auto checked = checkedPaths (files);
    return std::any_of (checked.begin(), checked.end(), isMidiPath);
}

juce::File MidiImportFlow::firstMidiFile (const juce::StringArray& files)
{
    // The first existing MIDI file in drop order wins; an empty `File` comes back when there is
    // none.
    for (const auto& path : checkedPaths (files))
        if (isMidiPath (path))
            return juce::File (path);
    return {};
}

//==============================================================================
bool MidiImportFlow::isInterestedInFileDrag (const juce::StringArray& files) const { return ! window.refusesDrops() && containsMidiFile (files); }

void MidiImportFlow::fileDragEnter (const juce::StringArray& files)
{
    if (isInterestedInFileDrag (files))
        setOfferShown (true);
}

void MidiImportFlow::fileDragMove (const juce::StringArray& files)
{
    const bool show = isInterestedInFileDrag (files);
    // The offer is toggled only when acceptance changes, not on every move.
    if (show != offerShown)
        setOfferShown (show);
}

void MidiImportFlow::fileDragExit() { setOfferShown (false); }

void MidiImportFlow::withdrawOffer() { setOfferShown (false); }

void MidiImportFlow::setOfferShown (bool shown)
{
    offerShown = shown;
    // The flag is kept here so `filesDropped` can tell whether the file had been offered.
    window.showDropOverlay (shown);
}

void MidiImportFlow::filesDropped (const juce::StringArray& files)
{
    // Read before `setOfferShown` clears it.
    const bool wasOffered = offerShown;
    setOfferShown (false);
    // Refusal is checked again at the drop, since the window's state can change during a drag.
    if (window.refusesDrops())
        return;
    auto file = firstMidiFile (files);
    // Example: song.mid was offered but deleted before release, so `firstMidiFile` is empty; the
    // path that still names it goes on to `importFile`.
    if (file == juce::File() && wasOffered)
    {
        // The MIDI file that hovered has gone (moved or deleted before the drop): the import
        // says so rather than the drop doing nothing.
        const auto checked = checkedPaths (files);
        const auto named = std::find_if (checked.begin(), checked.end(), namesMidiFile);
        if (named != checked.end())
            file = juce::File (*named);
    }
    if (file != juce::File())
        importFile (file);
}

//==============================================================================
void MidiImportFlow::importFile (const juce::File& file)
{
    // With no cached recording nothing would be replaced, so no question is asked.
    if (! processor.getWorkflowSnapshot().hasCachedRecording)
        return begin (file, false);

    // Palette and scale are taken from the window at the moment of asking.
    const auto [palette, scale] = window.dialogLook();
    ConfirmDialog::showOkCancel (window.component, palette, scale, pick ("Replace Recording Data", "替换录制数据"),
                                 pick ("Timeline data already exists. Importing MIDI will replace it and regenerate cues. Continue?",
                                       "当前已有时间轴数据。导入 MIDI 将替换现有数据并重新生成报号。确定继续？"),
                                 pick ("Import", "导入"), pick ("Cancel", "取消"),
                                 whileWindowLives (
                                     [this, file] (bool ok)
                                     {
                                         // Nothing happens on Cancel or while the processor's
                                         // async work is suspended.
                                         if (ok && ! processor.isAsyncSuspended())
                                             begin (file, true);
                                     }));
}

void MidiImportFlow::begin (const juce::File& file, bool replacesTimeline)
{
    // Each import's token is one more than the last; results and answers for other tokens are
    // ignored.
    const unsigned int token = ++counter;
    activeToken = token;
    // The new flow starts unparsed and unconfirmed, replacing whatever flow was there.
    flow = Flow { token, file, std::nullopt, {}, false, false, replacesTimeline };
    // The busy phase is closed by `endBusy` in `answerNotice` on Cancel, or in `tryComplete`.
    window.beginBusy();

    // The parse result comes back on the message thread and is matched to its flow.
    auto deliver = [safe = juce::Component::SafePointer<juce::Component> (window.component), this, token] (MidiImportResult result)
    {
        // `deliver` can run on the parse job's thread; it posts to the message thread and skips
        // delivery once the window component is gone, because `this` is captured without a guard.
        juce::MessageManager::callAsync (
            [safe, this, token, result = std::move (result)]() mutable
            {
                if (safe != nullptr)
                    receiveParseResult (token, std::move (result));
            });
    };

    // While speech is generating, no parse is requested; the refusal returns as an error along the
    // same path, so the user answers the notice before seeing it.
    if (processor.getWorkflowSnapshot().state == WorkflowState::Generating)
    {
        MidiImportResult refused;
        refused.errorMessage = pick ("Speech is generating — please import again later", "正在生成语音，请稍后再导入");
        deliver (std::move (refused));
    }
    else
    {
        // Any recording pass in progress is stopped before the parse request.
        processor.abortRecordingPassForImport();
        processor.requestMidiImportParse (file, deliver);
    }

    // With the notice turned off, confirmation counts as given right away.
    if (UserPreferences::instance().suppressMidiTimelineImportWarning)
    {
        if (isCurrent (token))
            flow->confirmed = true;
        // Completes now only if the parse has already returned; otherwise `receiveParseResult`
        // finishes it.
        return tryComplete (token);
    }
    // The notice is shown while the parse runs; the answer and the result may arrive in either
    // order.
    const auto [palette, scale] = window.dialogLook();
    ConfirmDialog::showOkCancelWithOption (
        window.component, palette, scale, pick ("MIDI Import Notice", "MIDI 导入提示"),
        pick ("For best results, export project MIDI from your DAW's export settings first. Dragging timeline MIDI may produce inaccurate "
              "cues.\n\nThe file is being read in the background; confirm to start import and cue generation.",
              "建议优先在工程「导出设置」中完整导出工程 MIDI。直接拖动时间轴上的 MIDI "
              "可能导致报号不准。\n\n文件已在后台读取，确认后将开始导入并生成报号。"),
        pick ("Continue Import", "继续导入"), pick ("Cancel", "取消"), pick ("Don't show again on import", "下次导入不再提示"),
        whileWindowLives ([this, token] (bool ok, bool dontShowAgain) { answerNotice (token, ok, dontShowAgain); }));
}

void MidiImportFlow::answerNotice (unsigned int token, bool ok, bool dontShowAgain)
{
    const bool current = isCurrent (token);
    if (ok)
    {
        auto& prefs = UserPreferences::instance();
        // The preference is written and saved only when it first changes, and this applies even to
        // a flow that is no longer current.
        if (dontShowAgain && ! prefs.suppressMidiTimelineImportWarning)
        {
            prefs.suppressMidiTimelineImportWarning = true;
            prefs.save();
        }
        if (current)
        {
            flow->confirmed = true;
            tryComplete (token);
        }
        return;
    }
    // Cancel drops the current flow, so its later parse result is ignored.
    if (current)
        flow.reset(); // the parsed timeline, if any, goes with it
    ++counter;
    // Any Cancel ends the busy phase with nothing to run afterwards.
    window.endBusy ({});
}

void MidiImportFlow::receiveParseResult (unsigned int token, MidiImportResult result)
{
    if (! isCurrent (token))
        return; // an older or cancelled flow's result
    flow->parseDone = true;
    flow->timeline = std::move (result.timeline);
    // A non-empty error makes `finish` report failure even if a timeline came back.
    flow->error = result.errorMessage;
    tryComplete (token);
}

void MidiImportFlow::tryComplete (unsigned int token)
{
    // Whichever of the parse result and the confirmation comes second gets past this check.
    if (! isCurrent (token) || ! flow->parseDone || ! flow->confirmed)
        return;
    // The flow is moved out and cleared before `endBusy`, so a repeated call with the same token
    // stops at the check above.
    auto done = std::move (*flow);
    flow.reset();
    // `finish` runs once the busy phase ends, unless the processor's async work has been suspended
    // by then.
    window.endBusy (
        [this, done = std::move (done)]() mutable
        {
            if (! processor.isAsyncSuspended())
                finish (std::move (done));
        });
}

void MidiImportFlow::finish (Flow done)
{
    // On an error or a missing timeline, only a message is shown; the session is left untouched.
    if (done.error.isNotEmpty() || ! done.timeline)
    {
        const auto [palette, scale] = window.dialogLook();
        ConfirmDialog::showMessage (window.component, palette, scale, pick ("MIDI Import", "MIDI 导入"),
                                    done.error.isNotEmpty() ? done.error : pick ("Imported timeline is invalid", "导入的时间轴无效"),
                                    pick ("Dismiss", "关闭"));
        return;
    }
    // A replacing import clears the session before the timeline is handed over.
    if (done.replacesTimeline)
        processor.clearSession();
    processor.completeMidiImport (done.file, *done.timeline);
    // The window refreshes itself after the import.
    window.imported();
}

} // namespace tollbell
