#include "processor/PluginProcessor.h"

#include "cues/CueTrackRender.h"
#include "cues/ProjectOutputPaths.h"
#include "locale/UiLocale.h"
#include "platform/PlatformServices.h"
#include "processor/StatusRewording.h"
#include "support/DiagnosticLog.h"
#include "support/Utf8.h"

#include <thread>

namespace tollbell
{

namespace
{
constexpr int workerExitWaitMs = 2000;
} // namespace

namespace WorkflowMessages
{
juce::String exportHint()
{
    return UiLocale::pick ("Export the required MIDI file from your DAW's export menu", "请从 DAW 的导出菜单导出需要的 MIDI 文件");
}
juce::String generating() { return UiLocale::pick ("Generating speech…", "正在生成语音…"); }
juce::String done() { return UiLocale::pick ("Generation complete — press play", "生成完成，请播放"); }
juce::String generationFailed() { return UiLocale::pick ("Speech generation failed", "语音生成失败"); }
juce::String rateMismatch() { return UiLocale::pick ("Sample rate differs from recording — please re-record", "采样率与录制时不同，请重新录制"); }
juce::String settingsChanged()
{
    return UiLocale::pick ("Settings updated — click \"Generate Cues\" to regenerate", "设置已更新，请点击「生成报号」重新生成");
}
juce::String loadedFromProject() { return UiLocale::pick ("Loaded recording data from project", "已从工程加载录制数据"); }
juce::String recording() { return UiLocale::pick ("Recording", "正在录制"); }
juce::String recordingFailed() { return UiLocale::pick ("Recording failed — please play again", "录制失败，请重新播放"); }
juce::String importedFromMidi() { return UiLocale::pick ("Timeline imported from MIDI", "已从 MIDI 导入时间轴"); }
juce::String unsupportedHostRate (const juce::String& rateText)
{
    const auto rate = rateText.trim().upToFirstOccurrenceOf (" ", false, false);
    const auto low = juce::String (ProjectTimeline::minSampleRate, 0), high = juce::String (ProjectTimeline::maxSampleRate, 0);
    if (UiLocale::isEnglish())
        return "Unsupported host sample rate: " + rate + " Hz (Tollbell works at " + low + " to " + high + " Hz)";
    return utf8 ("宿主采样率不受支持：") + rate + utf8 (" Hz（支持 ") + low + utf8 (" 至 ") + high + utf8 (" Hz）");
}
} // namespace WorkflowMessages

bool TollbellAudioProcessor::isTimelineValid() const
{
    const juce::ScopedLock sl (analysisLock);
    return analysis.timeline.isValid();
}

void TollbellAudioProcessor::installAnalysis (AnalysisSnapshot snapshot)
{
    {
        const juce::ScopedLock sl (analysisLock);
        std::swap (analysis, snapshot);
    }
    // the previous analysis is released here, outside the lock
}

void TollbellAudioProcessor::setWorkflowState (WorkflowState state, const juce::String& message)
{
    const juce::ScopedLock sl (stateLock);
    if (workflow.state == state && workflow.statusMessage == message)
        return;

    workflow.state = state;
    workflow.statusMessage = message;
    DiagnosticLog::getInstance().log (juce::String (workflowStateName (state)) + ": " + message, "state");
}

//==============================================================================
void TollbellAudioProcessor::startSpeechGeneration()
{
    if (! isTimelineValid())
        return;

    if (isThreadRunning())
    {
        regenerationPending = true;
        return;
    }

    const double analysisRate = getAnalysis().timeline.sampleRate;
    const double hostRate = currentSampleRate.load();
    if (std::abs (analysisRate - hostRate) > 1.0 && hostRate > 0.0)
    {
        {
            const juce::ScopedLock sl (stateLock);
            outputStaleForRate = true;
        }
        setWorkflowState (WorkflowState::Error, WorkflowMessages::rateMismatch());
        return;
    }

    generationRequested = true;
    ++generationStartedCount;
    setWorkflowState (WorkflowState::Generating, WorkflowMessages::generating());
    startThread (juce::Thread::Priority::normal);
}

RenderSettings TollbellAudioProcessor::copyRenderSettings() const
{
    const juce::ScopedLock sl (stateLock);
    return workflow.render;
}

bool TollbellAudioProcessor::shouldStopGeneration (const BackgroundJobs::Token& alive) const { return threadShouldExit() || ! alive->load(); }

void TollbellAudioProcessor::settleCancelledGeneration()
{
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state != WorkflowState::Generating)
            return;
        workflow.state = WorkflowState::Recorded; // out of Generating, so the output can be invalidated
    }
    invalidateGeneratedOutput();
    if (isTimelineValid())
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
    {
        const juce::ScopedLock sl (stateLock);
        outputStaleForRate = isTimelineValid();
    }
    const auto rateText = std::isfinite (sampleRate) && std::abs (sampleRate) < 9.0e18
                              ? juce::String (static_cast<juce::int64> (std::llround (sampleRate)))
                              : juce::String (sampleRate);
    setWorkflowState (WorkflowState::Error, WorkflowMessages::unsupportedHostRate (rateText));
}

void TollbellAudioProcessor::markOutputForSampleRate()
{
    // After a refused rate, the error it left is replaced by what the new rate means.
    const bool wasRefused = hostRateRefused.exchange (false);
    double analysisRate = 0.0;
    {
        const juce::ScopedLock sl (analysisLock);
        if (analysis.timeline.isValid())
            analysisRate = analysis.timeline.sampleRate;
    }
    if (analysisRate <= 0.0)
    {
        const juce::ScopedLock sl (stateLock);
        if (wasRefused && workflow.state == WorkflowState::Error)
            setWorkflowState (WorkflowState::Idle, WorkflowMessages::exportHint());
        return;
    }
    const bool matches = std::abs (analysisRate - currentSampleRate.load()) <= 1.0;

    const juce::ScopedLock sl (stateLock);
    if (! matches
        && (workflow.state == WorkflowState::Ready || workflow.state == WorkflowState::Recorded
            || (wasRefused && workflow.state == WorkflowState::Error)))
    {
        outputStaleForRate = true;
        setWorkflowState (WorkflowState::Error, WorkflowMessages::rateMismatch());
    }
    else if (matches && outputStaleForRate)
    {
        outputStaleForRate = false;
        if (workflow.state != WorkflowState::Error)
            return;
        if (workflow.outputWav.isNotEmpty() && juce::File (workflow.outputWav).existsAsFile())
            setWorkflowState (WorkflowState::Ready, WorkflowMessages::done());
        else
            setWorkflowState (WorkflowState::Recorded, WorkflowMessages::settingsChanged());
    }
}

void TollbellAudioProcessor::regenerationCheck()
{
    if (! regenerationPending.exchange (false) || ! isTimelineValid())
        return;

    // The job posts this check as its last act; let its thread finish returning, or the
    // new request would only be queued again with nobody left to start it.
    waitForThreadToExit (workerExitWaitMs);
    startSpeechGeneration();
}

void TollbellAudioProcessor::run()
{
    if (! runGuarded ([this] { runGenerationJob(); }, "generation"))
        setWorkflowState (WorkflowState::Error, WorkflowMessages::generationFailed());
}

void TollbellAudioProcessor::runGenerationJob()
{
    if (! generationRequested.exchange (false))
        return;

    struct FinishedCount
    {
        std::atomic<int32_t>& count;
        ~FinishedCount() { ++count; }
    } finished { generationFinishedCount };

    const auto alive = jobs.token();
    auto cancelled = [this, &alive] { return shouldStopGeneration (alive); };
    if (cancelled())
        return;

    const auto settings = copyRenderSettings();
    const auto timeline = getAnalysis().timeline;
    if (! timeline.isValid())
        return;

    juce::String oldOutput;
    {
        const juce::ScopedLock sl (stateLock);
        oldOutput = workflow.outputWav;
    }
    const auto target = projectOutputFile();

    auto render = renderCueTrack (timeline, settings, target, cancelled);
    if (render.outcome == CueTrackRender::Outcome::cancelled)
        return;
    if (render.outcome != CueTrackRender::Outcome::voiceMissing && ! isTimelineValid())
    {
        target.deleteFile(); // the timeline was cleared while it rendered
        return;
    }
    if (! render.ok())
    {
        const auto message =
            render.outcome == CueTrackRender::Outcome::renderFailed && render.error.isEmpty() ? WorkflowMessages::generationFailed() : render.error;
        setWorkflowState (WorkflowState::Error, message);
        DiagnosticLog::getInstance().log ("failed: " + render.error, "generate");
        jobs.post ([this] { regenerationCheck(); });
        return;
    }

    auto& cues = render.cues;
    const auto yieldedCount = std::count_if (cues.begin(), cues.end(), [] (const GeneratedCue& cue) { return cue.yielded; });
    const auto count = static_cast<int32_t> (cues.size());
    DiagnosticLog::getInstance().log (
        "ok cues=" + juce::String (count)
            + (yieldedCount == 0 ? juce::String() : " (" + juce::String (static_cast<int> (yieldedCount)) + " yielded for room)") + " -> "
            + target.getFullPathName(),
        "generate");
    {
        const juce::ScopedLock sl (generatedCuesLock);
        generatedCues = std::move (cues);
        generatedCuesTimeline = timeline;
        generatedCuesSettings = settings;
    }
    scheduleRebuildCuePreview();
    {
        const juce::ScopedLock sl (stateLock);
        workflow.outputWav = target.getFullPathName();
        workflow.generatedCueCount = count;
        workflow.waveformReady = false;
        workflow.previewLoading = true;
        ++workflow.outputRevision;
        workflow.state = WorkflowState::Ready;
        workflow.statusMessage = WorkflowMessages::done();
    }

    const juce::File old (oldOutput);
    if (oldOutput.isNotEmpty() && old.existsAsFile() && ! oldOutput.equalsIgnoreCase (target.getFullPathName())
        && ProjectOutputPaths::isLegacyOutputWav (old))
        old.deleteFile();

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
    if (! jobs.isOpen())
        return;

    ++cuePreviewRequestSerial;

    if (! isTimelineValid())
    {
        {
            const juce::ScopedLock sl (cuePreviewLock);
            cuePreviewRows.clear();
            ++cuePreviewRevision;
        }
        cuePreviewBusy = false;
        return;
    }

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

            const int32_t serial = cuePreviewRequestSerial.load();
            const auto timeline = getAnalysis().timeline;
            const auto settings = copyRenderSettings();
            std::optional<std::vector<GeneratedCue>> rendered;
            {
                const juce::ScopedLock sl (generatedCuesLock);
                if (! generatedCues.empty() && generatedCuesSettings == settings && generatedCuesTimeline == timeline)
                    rendered = generatedCues;
            }
            auto rows = buildCuePreviewRows (
                rendered ? *rendered : generateCues (timeline, settings.mode, settings.bars, settings.previews, settings.language), timeline);

            if (! alive->load())
            {
                cuePreviewBusy = false;
                return;
            }

            jobs.post (
                [this, alive, serial, rows = std::move (rows)]() mutable
                {
                    cuePreviewBusy = false;
                    if (! alive->load())
                        return;
                    if (cuePreviewRequestSerial.load() != serial)
                    {
                        scheduleRebuildCuePreview();
                        return;
                    }
                    const juce::ScopedLock sl (cuePreviewLock);
                    cuePreviewRows = std::move (rows);
                    ++cuePreviewRevision;
                });
            if (jobs.isSuspended() || ! alive->load())
                cuePreviewBusy = false; // nothing was posted
        });
}

void TollbellAudioProcessor::dropPreview()
{
    thumbnail.clear();
    thumbnailCache.clear();
    previewPlayer.clear();
}

void TollbellAudioProcessor::invalidateGeneratedOutput()
{
    if (! isTimelineValid())
        return;

    bool discard = false;
    juce::String rememberedOutput;
    int32_t rememberedSlot = 0;
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state == WorkflowState::Generating)
            return;

        const juce::File output (workflow.outputWav);
        discard = workflow.state == WorkflowState::Ready || (workflow.outputWav.isNotEmpty() && output.existsAsFile());
        rememberedOutput = workflow.outputWav;
        rememberedSlot = cueSlotId;

        if (discard)
        {
            workflow.outputWav.clear();
            workflow.waveformReady = false;
            workflow.previewLoading = false;
            workflow.generatedCueCount = 0;
            ++workflow.outputRevision;
        }
        if (workflow.state == WorkflowState::Ready || workflow.state == WorkflowState::Recorded)
        {
            workflow.state = WorkflowState::Recorded;
            workflow.statusMessage = WorkflowMessages::settingsChanged();
        }
    }

    if (! discard)
        return;

    ++previewEpoch;
    {
        const juce::ScopedLock sl (generatedCuesLock);
        generatedCues.clear();
    }
    dropPreview();

    if (rememberedSlot <= 0)
    {
        if (rememberedOutput.isNotEmpty())
            ProjectOutputPaths::deleteIfOwnOutput (juce::File (rememberedOutput));
    }
    else
    {
        ProjectOutputPaths::deleteCueOutput (rememberedSlot);
    }
}

void TollbellAudioProcessor::clearOutputPreview()
{
    ++previewEpoch;
    const bool timelineValid = isTimelineValid();
    {
        const juce::ScopedLock sl (stateLock);
        workflow.outputWav.clear();
        workflow.waveformReady = false;
        workflow.previewLoading = false;
        workflow.generatedCueCount = 0;
        ++workflow.outputRevision;
        if (timelineValid && workflow.state == WorkflowState::Ready)
            workflow.state = WorkflowState::Recorded;
    }
    dropPreview();
}

void TollbellAudioProcessor::resetSessionState()
{
    ++previewEpoch;
    {
        const juce::ScopedLock sl (transportLock);
        recorder.resetToIdle();
        lastPollPlaying = false;
        activePassLogged = false;
    }
    installAnalysis ({});
    {
        const juce::ScopedLock sl (stateLock);
        cueSlotId = 0;
        outputStaleForRate = false;
        workflowBeforePass.reset();
        workflow.outputWav.clear();
        workflow.hasCachedRecording = false;
        workflow.waveformReady = false;
        workflow.previewLoading = false;
        workflow.generatedCueCount = 0;
        workflow.recordingSummary.clear();
        workflow.recordedBarEvents = 0;
        workflow.tempoChanges = 0;
        workflow.timeSigChanges = 0;
        ++workflow.outputRevision;
    }
    {
        const juce::ScopedLock sl (generatedCuesLock);
        generatedCues.clear();
    }
    dropPreview();
    {
        const juce::ScopedLock sl (cuePreviewLock);
        cuePreviewRows.clear();
        ++cuePreviewRevision;
    }
    setWorkflowState (WorkflowState::Idle, WorkflowMessages::exportHint());
}

void TollbellAudioProcessor::clearSession()
{
    DiagnosticLog::getInstance().log ("Session cleared", {});
    generationRequested = false;

    int32_t slot = 0;
    juce::String output;
    {
        const juce::ScopedLock sl (stateLock);
        slot = cueSlotId;
        output = workflow.outputWav;
    }

    resetSessionState();

    if (output.isNotEmpty())
        ProjectOutputPaths::deleteIfOwnOutput (juce::File (output));

    if (slot >= 1)
    {
        const auto slotWav = ProjectOutputPaths::cueWavFile (slot);
        if (slotWav.existsAsFile() && ! slotWav.getFullPathName().equalsIgnoreCase (output))
            slotWav.deleteFile();
        ProjectOutputPaths::deleteCueOutput (slot);
    }

    ProjectOutputPaths::rootFolder().getChildFile ("analysis.json").deleteFile();
}

juce::File TollbellAudioProcessor::projectOutputFile()
{
    int32_t slot = 0;
    {
        const juce::ScopedLock sl (stateLock);
        slot = cueSlotId;
    }

    if (slot < 1)
    {
        slot = ProjectOutputPaths::firstFreeSlot();
        const juce::ScopedLock sl (stateLock);
        cueSlotId = slot;
    }

    const auto file = ProjectOutputPaths::cueWavFile (slot);
    file.getParentDirectory().createDirectory();
    return file;
}

BarCueOptions TollbellAudioProcessor::clampBarCueOptions (const BarCueOptions& options) const
{
    const juce::ScopedLock sl (analysisLock);
    return tollbell::clampBarCueOptions (options, analysis.timeline.isValid() ? analysis.timeline.totalBars : 0);
}

//==============================================================================
void TollbellAudioProcessor::writeBarCueOptions (const BarCueOptions& options)
{
    workflow.render.bars = options;
    displayCustomStart = options.customStartBar;
    displayUsesCustomStart = options.useCustomStartBar;
}

void TollbellAudioProcessor::afterRegeneratingSetterWrite()
{
    invalidateGeneratedOutput();
    if (isTimelineValid())
        startSpeechGeneration();
    if (getWorkflowSnapshot().state != WorkflowState::Generating)
        scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setBarReadingMode (BarReadingMode mode)
{
    if (writeSetting (&RenderSettings::mode, mode))
        afterRegeneratingSetterWrite();
}

void TollbellAudioProcessor::setAnnouncementLanguage (AnnouncementLanguage language)
{
    if (writeSetting (&RenderSettings::language, language))
        afterRegeneratingSetterWrite();
}

void TollbellAudioProcessor::setSpeechVoicePack (SpeechVoicePack pack)
{
    if (! writeSetting (&RenderSettings::voice, pack))
        return;
    invalidateGeneratedOutput();
    if (isTimelineValid())
        startSpeechGeneration();
}

void TollbellAudioProcessor::setBarCueOptions (const BarCueOptions& options)
{
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state == WorkflowState::Generating)
            return;
        const auto clamped = clampBarCueOptions (options);
        if (clamped == workflow.render.bars)
            return;
        writeBarCueOptions (clamped);
    }
    invalidateGeneratedOutput();
    scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setPreviewCueOptions (const PreviewCueOptions& options)
{
    if (! writeSetting (&RenderSettings::previews, options))
        return;
    invalidateGeneratedOutput();
    scheduleRebuildCuePreview();
}

void TollbellAudioProcessor::setPreviewMuted (bool muted)
{
    previewMuted = muted;
    const juce::ScopedLock sl (stateLock);
    workflow.previewMuted = muted;
}

void logDebugLines (const AnalysisSnapshot& snapshot, const char* category)
{
    juce::StringArray lines;
    lines.addLines (snapshot.buildDebugLogText());
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            DiagnosticLog::getInstance().log (line.trim(), category);
}

void TollbellAudioProcessor::relocalizeStatusMessage()
{
    const juce::ScopedLock sl (stateLock);
    workflow.statusMessage = rewordStatusMessage (workflow.state, workflow.statusMessage);
}

void TollbellAudioProcessor::abortRecordingPassForImport()
{
    const juce::ScopedLock sl (transportLock);
    if (! recorder.active)
        return;
    DiagnosticLog::getInstance().log ("Aborting active recording pass for MIDI import", "import");
    abandonRecordingPass();
}

void TollbellAudioProcessor::completeMidiImport (const juce::File& file, const ProjectTimeline& timeline)
{
    AnalysisSnapshot snapshot;
    snapshot.timeline = timeline;
    snapshot.recordedAtMs = juce::Time::currentTimeMillis();
    snapshot.barEventCount = static_cast<int32_t> (timeline.barSampleMap.size());
    applyRecordingSnapshot (snapshot);
    setWorkflowState (WorkflowState::Recorded, WorkflowMessages::importedFromMidi());

    juce::String line;
    line << "MIDI " << file.getFileName() << " | bars=" << timeline.totalBars << " | tempoChanges=" << static_cast<int> (timeline.tempoChanges.size())
         << " | tsChanges=" << static_cast<int> (timeline.timeSigChanges.size());
    DiagnosticLog::getInstance().log (line, "import");
    logDebugLines (snapshot, "import");

    if (isTimelineValid())
        startSpeechGeneration();
}

void TollbellAudioProcessor::requestMidiImportParse (const juce::File& file, std::function<void (MidiImportResult)> callback)
{
    const double rate = currentSampleRate.load();
    const int32_t session = editorSession.load();
    jobs.launch (
        [this, file, rate, session, callback = std::move (callback)]() mutable
        {
            auto result = std::make_shared<MidiImportResult> (MidiTimelineImporter::buildFromFile (file, rate));
            // The callback belongs to the editor that asked: dropped once that editor closed.
            jobs.post (
                [this, session, result, callback = std::move (callback)]() mutable
                {
                    if (editorSession.load() == session)
                        callback (std::move (*result));
                });
        });
}

} // namespace tollbell
