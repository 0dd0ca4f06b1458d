/*
 * Drives speech generation for the audio processor, along with the output files and cue preview
 * that depend on it. Setting writes and MIDI imports invalidate the current output and, when a
 * timeline exists, call startSpeechGeneration, which checks the host rate before starting the
 * generation runner. runGenerationJob renders the cue WAV and an optional separate click WAV,
 * stores the cues in the session, then posts preview loading and regenerationCheck back through
 * jobs. Cue preview rows are rebuilt by one background job at a time, coordinated by a request
 * serial and a busy flag. Every background lambda checks the token from jobs.token() and stops
 * touching the instance once it is closed.
 */
#include "processor/PluginProcessor.h"

#include "cues/CueTrackRender.h"
#include "cues/ProjectOutputPaths.h"
#include "cues/WavRenderer.h"
#include "platform/PlatformServices.h"
#include "support/DiagnosticLog.h"

#include <thread>

namespace tollbell
{

namespace
{
// How long regenerationCheck waits for the previous job's thread to return before starting
// another.
constexpr int workerExitWaitMs = 2000;
} // namespace

//==============================================================================
void TollbellAudioProcessor::startSpeechGeneration()
{
    // With no timeline there is nothing to render. When keepAnotherIfRunning reports a running
    // job, this call returns and leaves the request for regenerationCheck, which takes it with
    // takeAnotherRequest.
    if (! session.hasTimeline() || generation.keepAnotherIfRunning())
        return;

    const double analysisRate = session.timeline().sampleRate;
    const double hostRate = currentSampleRate.load();
    // A difference above 1 Hz refuses generation, e.g. a timeline analysed at 44100 against a host
    // at 48000 (difference 3900). A host rate of 0, which refuseHostSampleRate sets, does not
    // block.
    if (std::abs (analysisRate - hostRate) > 1.0 && hostRate > 0.0)
    {
        session.refuseForRate();
        return;
    }

    // The state is set before the runner starts, so the UI already shows Generating when work
    // begins.
    setWorkflowState (WorkflowState::Generating, WorkflowMessages::generating());
    generation.start();
}

void TollbellAudioProcessor::settleCancelledGeneration()
{
    // Proceeds only when the session reports a cancelled generation to settle. The output is then
    // discarded, and the state falls back to Recorded or Idle depending on whether a timeline
    // remains.
    if (! session.settleCancelledGeneration())
        return;
    invalidateGeneratedOutput();
    if (session.hasTimeline())
        setWorkflowState (WorkflowState::Recorded, WorkflowMessages::settingsChanged());
    else
        setWorkflowState (WorkflowState::Idle, WorkflowMessages::exportHint());
}

void TollbellAudioProcessor::refuseHostSampleRate (double sampleRate)
{
    // Nothing records, imports or plays at a rate the product does not support: the rate
    // is kept as unknown, and the output waits for a rate it was made for.
    currentSampleRate = 0.0;
    hostRateRefused = true;
    // The rate is shown as a whole number when it is finite and below the 9e18 bound that keeps
    // llround within int64, e.g. 22050.4 shows as "22050". NaN, infinities and huge values fall
    // back to JUCE's double formatting.
    const auto rateText = std::isfinite (sampleRate) && std::abs (sampleRate) < 9.0e18
                              ? juce::String (static_cast<juce::int64> (std::llround (sampleRate)))
                              : juce::String (sampleRate);
    session.refuseHostRate (rateText);
}

void TollbellAudioProcessor::regenerationCheck()
{
    // Acts only on a pending repeat request; a request that meets a cleared timeline is taken and
    // dropped.
    if (! generation.takeAnotherRequest() || ! session.hasTimeline())
        return;

    // The job posts this check as its last act; let its thread finish returning, or the
    // new request would only be kept again with nobody left to start it.
    generation.waitForExit (workerExitWaitMs);
    startSpeechGeneration();
}

void TollbellAudioProcessor::runGenerationJob (const std::function<bool()>& stopRequested)
{
    // The token is taken once. If it is closed later, cancelled() turns true and each stage below
    // stops.
    const auto alive = jobs.token();
    auto cancelled = [&stopRequested, &alive] { return stopRequested() || ! alive->load(); };
    if (cancelled())
        return;

    // Both are held by value through auto, so the whole render uses one consistent pair even if
    // the session changes meanwhile.
    const auto settings = session.renderSettings();
    const auto timeline = session.timeline();
    if (! timeline.isValid())
        return;

    const auto oldOutput = session.outputPath();
    // A fresh output file is reserved, so the previous output stays in place until the new one is
    // stored.
    const auto target = outputSlots.reserveOutputFile();

    auto render = renderCueTrack (timeline, settings, target, cancelled);
    if (render.outcome == CueTrackRender::Outcome::cancelled)
        return;
    // A voiceMissing outcome is exempt from this check and goes on to the error handling below.
    if (render.outcome != CueTrackRender::Outcome::voiceMissing && ! session.hasTimeline())
    {
        target.deleteFile(); // the timeline was cleared while it rendered
        return;
    }
    // Every failure path sets Error, logs, and still posts regenerationCheck, so a request queued
    // while this job ran is not lost.
    auto fail = [this] (const UiMessage& message, const juce::String& logged)
    {
        setWorkflowState (WorkflowState::Error, message);
        DiagnosticLog::getInstance().log ("failed: " + logged, "generate");
        jobs.post ([this] { regenerationCheck(); });
    };
    if (! render.ok())
    {
        // A renderFailed outcome with an empty error shows the generic failure; otherwise the
        // render's own message is shown. Its text is logged either way.
        fail (render.outcome == CueTrackRender::Outcome::renderFailed && render.error.isEmpty() ? WorkflowMessages::generationFailed() : render.error,
              render.error.text());
        return;
    }

    // The click of its own beside the cue WAV; none left there when it is off or in the cues.
    const auto clickFile = ProjectOutputPaths::clickWavFileBeside (target);
    // A separate click WAV is written only when the click is enabled and not mixed into the cues.
    // In every other case any click file beside the target is passed to deleteIfOwnOutput.
    if (settings.click.enabled && ! settings.click.mixedIntoCues)
    {
        UiMessage clickError;
        if (! renderClickWav (clickFile, timeline, settings.click, clickError, cancelled))
        {
            // A click render stopped by cancellation returns without reporting an error.
            if (! cancelled())
                fail (clickError.isEmpty() ? WorkflowMessages::generationFailed() : clickError, "(click) " + clickError.text());
            return;
        }
    }
    else
    {
        ProjectOutputPaths::deleteIfOwnOutput (clickFile);
    }

    auto& cues = render.cues;
    // Cues yielded for room are counted for the log line only.
    const auto yieldedCount = std::count_if (cues.begin(), cues.end(), [] (const GeneratedCue& cue) { return cue.yielded; });
    const auto count = static_cast<int32_t> (cues.size());
    DiagnosticLog::getInstance().log (
        "ok cues=" + juce::String (count)
            + (yieldedCount == 0 ? juce::String() : " (" + juce::String (static_cast<int> (yieldedCount)) + " yielded for room)") + " -> "
            + target.getFullPathName(),
        "generate");
    // cues is moved into the session here, which is why count was taken beforehand.
    session.storeRenderedCues (std::move (cues), timeline, settings);
    scheduleRebuildCuePreview();
    // The last argument flags that a count-in was asked for while countInBarOf finds no count-in
    // bar in the timeline.
    session.finishGenerating (target.getFullPathName(), count, settings.sections.countIn && ! countInBarOf (timeline, settings.bars));

    const juce::File old (oldOutput);
    // The previous output is deleted only when it exists, is a different file (paths compared
    // case-insensitively) and is recognised as a legacy output WAV.
    if (oldOutput.isNotEmpty() && old.existsAsFile() && ! oldOutput.equalsIgnoreCase (target.getFullPathName())
        && ProjectOutputPaths::isLegacyOutputWav (old))
        old.deleteFile();

    // Preview loading and the repeat check are posted back rather than run on the job thread.
    jobs.post (
        [this]
        {
            loadPreviewFromOutput();
            regenerationCheck();
        });
}

//==============================================================================
void TollbellAudioProcessor::scheduleRebuildCuePreview()
{
    // Once jobs are closed nothing is scheduled, and the serial is left unchanged.
    if (! jobs.isOpen())
        return;

    // Bumped on every request, even one that finds a job already running. The running job compares
    // serials when it posts back and reruns if they differ.
    ++cuePreviewRequestSerial;

    if (! session.hasTimeline())
    {
        session.setCuePreviewRows ({});
        cuePreviewBusy = false;
        return;
    }

    // Only one preview job runs at a time. The flag is claimed atomically, and a second caller
    // leaves after bumping the serial.
    bool expected = false;
    if (! cuePreviewBusy.compare_exchange_strong (expected, true))
        return; // the running job sees the new serial and runs again

    jobs.launch (
        [this, alive = jobs.token()]
        {
            if (! alive->load())
            {
                cuePreviewBusy = false;
                return;
            }

            // The serial is read before the snapshot, so any request made after this point
            // produces a mismatch and another run.
            const int32_t serial = cuePreviewRequestSerial.load();
            const auto timeline = session.timeline();
            const auto settings = session.renderSettings();
            const auto rendered = session.renderedCuesFor (timeline, settings);
            // Uses the stored rendered cues when they match this timeline and settings; otherwise
            // it generates cues just for the preview.
            auto rows = buildCuePreviewRows (rendered ? *rendered : generateCues (timeline, settings), timeline, settings.click);

            if (! alive->load())
            {
                cuePreviewBusy = false;
                return;
            }

            jobs.post (
                [this, alive, serial, rows = std::move (rows)]() mutable
                {
                    // The busy flag is released before the serial check, so the rerun below can
                    // claim it again.
                    cuePreviewBusy = false;
                    if (! alive->load())
                        return;
                    if (cuePreviewRequestSerial.load() != serial)
                    {
                        scheduleRebuildCuePreview();
                        return;
                    }
                    session.setCuePreviewRows (std::move (rows));
                });
            // When jobs are suspended or the token is closed, the post above is treated as not
            // delivered and the flag is released here. Otherwise the posted callback releases it.
            if (jobs.isSuspended() || ! alive->load())
                cuePreviewBusy = false; // nothing was posted
        });
}

void TollbellAudioProcessor::clearThumbnails()
{
    thumbnail.clear();
    clickThumbnail.clear();
    thumbnailCache.clear();
}

void TollbellAudioProcessor::dropPreview()
{
    clearThumbnails();
    previewPlayer.clear();
}

void TollbellAudioProcessor::invalidateGeneratedOutput()
{
    // Does anything only when the session actually had output to discard: then it bumps the epoch,
    // drops the preview and deletes the file.
    const auto discarded = session.discardOutput();
    if (! discarded)
        return;
    ++previewEpoch;
    dropPreview();
    outputSlots.deleteOutput (*discarded);
}

void TollbellAudioProcessor::clearOutputPreview()
{
    ++previewEpoch;
    session.clearOutputRecord();
    dropPreview();
}

void TollbellAudioProcessor::resetSessionState()
{
    ++previewEpoch;
    recordingPass.reset();
    outputSlots.forget();
    session.reset();
    dropPreview();
}

void TollbellAudioProcessor::clearSession()
{
    DiagnosticLog::getInstance().log ("Session cleared", {});
    // The repeat request is cancelled first so a finishing job does not start generation again.
    generation.cancelRequest();

    // Slot and path are read before resetSessionState forgets them, because deleteAll needs both
    // afterwards.
    const auto slot = outputSlots.slot();
    const auto output = session.outputPath();
    resetSessionState();
    OutputSlots::deleteAll (slot, output);
    // The analysis.json in the output root folder is removed as well.
    ProjectOutputPaths::rootFolder().getChildFile ("analysis.json").deleteFile();
}

// Shared tail of setters that need new speech. The preview is rebuilt here only when generation
// did not start, because a successful job calls scheduleRebuildCuePreview itself.
void TollbellAudioProcessor::afterRegeneratingSetterWrite()
{
    invalidateGeneratedOutput();
    if (session.hasTimeline())
        startSpeechGeneration();
    if (session.state() != WorkflowState::Generating)
        scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setBarReadingMode (BarReadingMode mode)
{
    if (session.writeSetting (&RenderSettings::mode, mode))
        afterRegeneratingSetterWrite();
}

void TollbellAudioProcessor::setAnnouncementLanguage (AnnouncementLanguage language)
{
    if (session.writeSetting (&RenderSettings::language, language))
        afterRegeneratingSetterWrite();
}

// Changing the voice restarts generation but does not rebuild the cue preview here.
void TollbellAudioProcessor::setSpeechVoicePack (SpeechVoicePack pack)
{
    if (! session.writeSetting (&RenderSettings::voice, pack))
        return;
    invalidateGeneratedOutput();
    if (session.hasTimeline())
        startSpeechGeneration();
}

void TollbellAudioProcessor::setBarCueOptions (const BarCueOptions& options)
{
    // Bar, preview and section options discard the output and rebuild only the preview; they do
    // not start generation.
    if (! session.writeBarCueOptions (options))
        return;
    invalidateGeneratedOutput();
    scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setPreviewCueOptions (const PreviewCueOptions& options)
{
    if (! session.writeSetting (&RenderSettings::previews, options))
        return;
    invalidateGeneratedOutput();
    scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setSectionCueOptions (const SectionCueOptions& options)
{
    if (! session.writeSetting (&RenderSettings::sections, options))
        return;
    invalidateGeneratedOutput();
    scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setClickOptions (const ClickTrack::Options& options)
{
    // Invalid click options are ignored without a write. A valid change discards the output
    // without regenerating or rebuilding the preview.
    if (! options.isValid() || ! session.writeSetting (&RenderSettings::click, options))
        return;
    invalidateGeneratedOutput();
}

void TollbellAudioProcessor::setPreviewMuted (bool muted)
{
    // Held both on the processor and in the session.
    previewMuted = muted;
    session.setPreviewMuted (muted);
}

// Logs each non-blank line of the snapshot's debug text, trimmed, under the given category.
void logDebugLines (const AnalysisSnapshot& snapshot, const char* category)
{
    juce::StringArray lines;
    lines.addLines (snapshot.buildDebugLogText());
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            DiagnosticLog::getInstance().log (line.trim(), category);
}

void TollbellAudioProcessor::completeMidiImport (const juce::File& file, const ProjectTimeline& timeline)
{
    AnalysisSnapshot snapshot;
    snapshot.timeline = timeline;
    snapshot.recordedAtMs = juce::Time::currentTimeMillis();
    // The bar event count is the number of entries in the timeline's bar map.
    snapshot.barEventCount = static_cast<int32_t> (timeline.barSampleMap.size());
    applyRecordingSnapshot (snapshot);
    setWorkflowState (WorkflowState::Recorded, WorkflowMessages::importedFromMidi());

    juce::String line;
    line << "MIDI " << file.getFileName() << " | bars=" << timeline.totalBars << " | tempoChanges=" << static_cast<int> (timeline.tempoChanges.size())
         << " | tsChanges=" << static_cast<int> (timeline.timeSigChanges.size());
    DiagnosticLog::getInstance().log (line, "import");
    logDebugLines (snapshot, "import");

    // Generation starts only if applying the snapshot left a timeline in the session.
    if (session.hasTimeline())
        startSpeechGeneration();
}

void TollbellAudioProcessor::requestMidiImportParse (const juce::File& file, std::function<void (MidiImportResult)> callback)
{
    // The rate and the asking editor's session number are read now, on the calling thread, and
    // carried into the job by value.
    const double rate = currentSampleRate.load();
    const int32_t askingEditor = editorSession.load();
    // The read may block where nothing can stop it (a file on a stalled network mount), so
    // the job is not the instance's: the destructor never waits for it. It touches nothing
    // of the instance, holds what it needs by value, and answers through the token it
    // started with, which the destructor closes before anything is freed.
    jobs.launchUnowned (
        [owner = this, startedIn = jobs.token(), read = midiFileReader, file, rate, askingEditor, callback = std::move (callback)]() mutable
        {
            // The result is held in a shared_ptr so the posted lambda carries it without copying;
            // the callback then receives it by move.
            auto result = std::make_shared<MidiImportResult> (read (file, rate));
            // The callback belongs to the editor that asked: dropped once that editor closed.
            BackgroundJobs::post (startedIn,
                                  [owner, askingEditor, result, callback = std::move (callback)]() mutable
                                  {
                                      // If a different editor session is current by the time this
                                      // runs, the callback is dropped.
                                      if (owner->editorSession.load() == askingEditor)
                                          callback (std::move (*result));
                                  });
        });
}

} // namespace tollbell
