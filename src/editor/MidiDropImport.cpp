// The MIDI drop import: a Standard MIDI File dropped on the editor becomes the session's
// timeline. The file is parsed on a processor job while the user reads the export notice;
// the import completes once both are done, inside one busy phase of the editor.
#include "editor/ConfirmDialog.h"
#include "editor/PluginEditor.h"
#include "locale/UiLocale.h"
#include "locale/UserPreferences.h"
#include "processor/PluginProcessor.h"
#include "support/DiagnosticLog.h"
#include "support/OutsideText.h"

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
    // The extension is lowercased, so "Song.MID" and "song.Midi" both count.
    const auto extension = file.getFileExtension().toLowerCase();
    return (extension == ".mid" || extension == ".midi") && ! file.isDirectory();
}

// Also requires the file to exist right now; `namesMidiFile` alone is used for a file that hovered
// and then vanished.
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

bool TollbellAudioProcessorEditor::containsMidiFile (const juce::StringArray& files)
{
    const auto checked = checkedPaths (files);
    // True when any gated path is an existing .mid or .midi file; this decides whether the drop is
    // offered at all.
    return std::any_of (checked.begin(), checked.end(), isMidiPath);
}

juce::File TollbellAudioProcessorEditor::firstMidiFile (const juce::StringArray& files)
{
    // The first existing MIDI file in drop order wins; the other dropped files are ignored.
    for (const auto& path : checkedPaths (files))
        if (isMidiPath (path))
            return juce::File (path);
    // An empty `File` means no dropped path is an existing MIDI file.
    return {};
}

bool TollbellAudioProcessorEditor::isDragRefused() const
{
    // Drops are taken only on page 0, and not while a generation is pending, the editor is in a
    // busy phase, or the processor is generating.
    return currentPage != 0 || generationPending || asyncBusyActive || tollbell.getWorkflowSnapshot().state == WorkflowState::Generating;
}

bool TollbellAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files) { return ! isDragRefused() && containsMidiFile (files); }

void TollbellAudioProcessorEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    // The overlay appears only for a drag the editor would accept.
    if (! isDragRefused() && containsMidiFile (files))
        setMidiDropOverlayVisible (true);
}

void TollbellAudioProcessorEditor::fileDragMove (const juce::StringArray& files, int, int)
{
    const bool show = ! isDragRefused() && containsMidiFile (files);
    // The overlay is toggled only when acceptance changes, so moves do not reset its bounds and
    // repaint the editor each time.
    if (show != dropOverlayShown)
        setMidiDropOverlayVisible (show);
}

void TollbellAudioProcessorEditor::fileDragExit (const juce::StringArray&) { setMidiDropOverlayVisible (false); }

void TollbellAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Read before the overlay is hidden, because hiding it clears `dropOverlayShown`.
    const bool wasOffered = dropOverlayShown;
    setMidiDropOverlayVisible (false);
    // Refusal is checked again at the drop, since the editor's state can change during the drag.
    if (isDragRefused())
        return;
    auto file = firstMidiFile (files);
    // Example: song.mid was offered but deleted before release, so `firstMidiFile` is empty; the
    // first path still naming a MIDI file is then imported anyway.
    if (file == juce::File() && wasOffered)
    {
        // The MIDI file that hovered has gone (moved or deleted before the drop): the import
        // says so rather than the drop doing nothing.
        const auto checked = checkedPaths (files);
        const auto named = std::find_if (checked.begin(), checked.end(), namesMidiFile);
        if (named != checked.end())
            file = juce::File (*named);
    }
    // Nothing happens when no dropped path even names a MIDI file.
    if (file != juce::File())
        handleMidiFileDrop (file);
}

void TollbellAudioProcessorEditor::setMidiDropOverlayVisible (bool visible)
{
    // The flag is set first, so `fileDragMove` compares against the latest state.
    dropOverlayShown = visible;
    if (visible)
    {
        dropOverlay.setPalette (palette);
        // Palette, scale and bounds are refreshed on every show, so a theme or size change since
        // the last drag takes effect; the scale is floored at 0.75.
        dropOverlay.setScale (std::max (layout.scale, 0.75f));
        dropOverlay.setBounds (getLocalBounds());
        dropOverlay.setVisible (true);
        // Raises the overlay without giving it keyboard focus.
        dropOverlay.toFront (false);
    }
    else
    {
        dropOverlay.setVisible (false);
    }
    repaint();
}

//==============================================================================
void TollbellAudioProcessorEditor::handleMidiFileDrop (const juce::File& file)
{
    // With no cached recording there is nothing to replace, so the import starts without asking.
    if (! tollbell.getWorkflowSnapshot().hasCachedRecording)
        return beginMidiImportFlow (file, false);

    ConfirmDialog::showOkCancel (this, palette, layout.fontScale, pick ("Replace Recording Data", "替换录制数据"),
                                 pick ("Timeline data already exists. Importing MIDI will replace it and regenerate cues. Continue?",
                                       "当前已有时间轴数据。导入 MIDI 将替换现有数据并重新生成报号。确定继续？"),
                                 pick ("Import", "导入"), pick ("Cancel", "取消"),
                                 [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this), file] (bool ok)
                                 {
                                     // The answer is dropped if the editor is gone, the user
                                     // cancelled, or the processor's async work is suspended.
                                     if (safe == nullptr || ! ok || safe->tollbell.isAsyncSuspended())
                                         return;
                                     // `true` makes `finishMidiImport` clear the session before
                                     // importing.
                                     safe->beginMidiImportFlow (file, true);
                                 });
}

void TollbellAudioProcessorEditor::beginMidiImportFlow (const juce::File& file, bool replacesTimeline)
{
    // Each flow gets a fresh token; any result or answer carrying a different token is ignored.
    // For example, a late parse result from flow 3 is dropped once flow 4 is active.
    const unsigned int token = ++midiImportCounter;
    activeMidiImportToken = token;
    // A new flow starts with no timeline, no error and its progress flags clear, and it replaces
    // any earlier flow.
    midiImport = MidiImportFlowState { token, file, std::nullopt, {}, false, false, false, replacesTimeline };
    // The busy phase ends in `answerMidiImportNotice` on Cancel, or in `tryCompleteMidiImport`
    // once the import is done.
    beginAsyncBusy();

    // The parse result comes back on the message thread and is matched to its flow.
    auto deliver = [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this), token] (MidiImportResult result)
    {
        // `deliver` may run on the parse job's thread; it posts the result to the message thread
        // and checks there that the editor still exists.
        juce::MessageManager::callAsync (
            [safe, token, result = std::move (result)]() mutable
            {
                if (safe != nullptr)
                    safe->receiveMidiParseResult (token, std::move (result));
            });
    };

    // While speech is generating, no parse is requested; the refusal comes back as an error along
    // the same path, so the user still answers the notice before seeing it.
    if (tollbell.getWorkflowSnapshot().state == WorkflowState::Generating)
    {
        MidiImportResult refused;
        refused.errorMessage = pick ("Speech is generating — please import again later", "正在生成语音，请稍后再导入");
        deliver (std::move (refused));
    }
    else
    {
        // Any recording pass in progress is stopped before the parse is requested.
        tollbell.abortRecordingPassForImport();
        tollbell.requestMidiImportParse (file, deliver);
    }

    auto& prefs = UserPreferences::instance();
    // With the notice turned off, confirmation counts as given right away, so completion waits
    // only on the parse.
    if (prefs.suppressMidiTimelineImportWarning)
    {
        if (midiImport && midiImport->token == token)
            midiImport->confirmed = true;
        // This completes only if the parse result has already arrived; otherwise
        // `receiveMidiParseResult` finishes the job.
        return tryCompleteMidiImport (token);
    }
    // The notice stays up while the parse runs; the answer and the result may arrive in either
    // order.
    ConfirmDialog::showOkCancelWithOption (
        this, palette, layout.fontScale, pick ("MIDI Import Notice", "MIDI 导入提示"),
        pick ("For best results, export project MIDI from your DAW's export settings first. Dragging timeline MIDI may produce inaccurate "
              "cues.\n\nThe file is being read in the background; confirm to start import and cue generation.",
              "建议优先在工程「导出设置」中完整导出工程 MIDI。直接拖动时间轴上的 MIDI "
              "可能导致报号不准。\n\n文件已在后台读取，确认后将开始导入并生成报号。"),
        pick ("Continue Import", "继续导入"), pick ("Cancel", "取消"), pick ("Don't show again on import", "下次导入不再提示"),
        [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this), token] (bool ok, bool dontShowAgain)
        {
            if (safe != nullptr)
                safe->answerMidiImportNotice (token, ok, dontShowAgain);
        });
}

void TollbellAudioProcessorEditor::answerMidiImportNotice (unsigned int token, bool ok, bool dontShowAgain)
{
    // An answer counts only for the live, uncancelled flow it was opened for.
    const bool current = midiImport && midiImport->token == token && token == activeMidiImportToken && ! midiImport->cancelled;
    if (ok)
    {
        auto& prefs = UserPreferences::instance();
        // The preference is written and saved only when it changes, even if the answer belongs to
        // a stale flow.
        if (dontShowAgain && ! prefs.suppressMidiTimelineImportWarning)
        {
            prefs.suppressMidiTimelineImportWarning = true;
            prefs.save();
        }
        if (current)
        {
            midiImport->confirmed = true;
            tryCompleteMidiImport (token);
        }
        return;
    }
    if (current)
        midiImport.reset(); // the parsed timeline, if any, goes with it
    ++midiImportCounter;
    // Any Cancel ends the busy phase with nothing to run afterwards.
    endAsyncBusy ({});
}

void TollbellAudioProcessorEditor::receiveMidiParseResult (unsigned int token, MidiImportResult result)
{
    if (! midiImport || midiImport->token != token || token != activeMidiImportToken || midiImport->cancelled)
        return; // an older or cancelled flow's result
    midiImport->parseDone = true;
    midiImport->timeline = std::move (result.timeline);
    // A non-empty error makes `finishMidiImport` report failure even if a timeline came back.
    midiImport->error = result.errorMessage;
    tryCompleteMidiImport (token);
}

void TollbellAudioProcessorEditor::tryCompleteMidiImport (unsigned int token)
{
    // Whichever of the parse result and the confirmation arrives second gets past this check.
    if (! midiImport || token != activeMidiImportToken || midiImport->token != token || midiImport->cancelled || ! midiImport->parseDone
        || ! midiImport->confirmed)
        return;
    // The flow is moved out and cleared before the busy phase ends, so a repeated call with the
    // same token stops at the check above and cannot complete twice.
    auto flow = std::move (*midiImport);
    midiImport.reset();
    // The import finishes as the busy phase's follow-up, and is skipped if the editor is gone or
    // the processor's async work is suspended by then.
    endAsyncBusy (
        [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this), flow = std::move (flow)]() mutable
        {
            if (safe != nullptr && ! safe->tollbell.isAsyncSuspended())
                safe->finishMidiImport (std::move (flow));
        });
}

void TollbellAudioProcessorEditor::finishMidiImport (MidiImportFlowState flow)
{
    // A failed parse only shows a message; the session is left as it was.
    if (flow.error.isNotEmpty() || ! flow.timeline)
    {
        ConfirmDialog::showMessage (this, palette, layout.fontScale, pick ("MIDI Import", "MIDI 导入"),
                                    flow.error.isNotEmpty() ? flow.error : pick ("Imported timeline is invalid", "导入的时间轴无效"),
                                    pick ("Dismiss", "关闭"));
        return;
    }
    // A replacing import clears the session before the new timeline is handed over.
    if (flow.replacesTimeline)
        tollbell.clearSession();
    tollbell.completeMidiImport (flow.file, *flow.timeline);
    // The editor reloads its state from the processor, then repaints the Generate area and the
    // action row.
    refreshFromProcessor();
    repaintGenerateButtonArea();
    repaint (layout.actionRow);
}

} // namespace tollbell
