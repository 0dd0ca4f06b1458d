/*
 * Implements the session's accessors and transitions, each of which takes the lock guarding the
 * data it touches and copies out or writes under it. The workflow record, its state machine and
 * the render settings live under stateLock. The installed analysis lives under analysisLock and is
 * mirrored by the timelineInstalled atomic for the audio thread. The last render's cues and their
 * inputs live under renderedCuesLock, and the cue list rows and their revision under cueListLock.
 * Operations needing two locks either take them in the header's order or release one before taking
 * the next, and large values are destroyed after their lock is dropped.
 */
#include "processor/Session.h"

#include "processor/WorkflowMessages.h"
#include "support/DiagnosticLog.h"

namespace tollbell
{

Session::Session() = default;

//==============================================================================
WorkflowSnapshot Session::record() const
{
    const juce::ScopedLock sl (stateLock);
    // Returned by value, so the caller holds a consistent record even as other threads change the
    // session afterwards.
    return workflow;
}

AnalysisSnapshot Session::analysis() const
{
    const juce::ScopedLock sl (analysisLock);
    return installed;
}

ProjectTimeline Session::timeline() const
{
    const juce::ScopedLock sl (analysisLock);
    return installed.timeline;
}

bool Session::hasTimeline() const
{
    const juce::ScopedLock sl (analysisLock);
    return installed.timeline.isValid();
}

RenderSettings Session::renderSettings() const
{
    const juce::ScopedLock sl (stateLock);
    return workflow.render;
}

WorkflowState Session::state() const
{
    const juce::ScopedLock sl (stateLock);
    return workflow.state;
}

juce::String Session::outputPath() const
{
    const juce::ScopedLock sl (stateLock);
    return workflow.outputWav;
}

std::vector<CuePreviewRow> Session::cuePreviewRows() const
{
    const juce::ScopedLock sl (cueListLock);
    return rows;
}

int32_t Session::cuePreviewRevision() const
{
    const juce::ScopedLock sl (cueListLock);
    return rowsRevision;
}

std::vector<GeneratedCue> Session::renderedCues() const
{
    const juce::ScopedLock sl (renderedCuesLock);
    return rendered;
}

std::optional<std::vector<GeneratedCue>> Session::renderedCuesFor (const ProjectTimeline& timeline, const RenderSettings& settings) const
{
    const juce::ScopedLock sl (renderedCuesLock);
    // No stored cues, or a change in either the timeline or the settings, yields nullopt, so cues
    // from an older analysis are not reused even when the settings still match.
    if (rendered.empty() || renderedWith != settings || renderedFrom != timeline)
        return std::nullopt;
    return rendered;
}

std::optional<int32_t> Session::displayCountsFrom() const noexcept
{
    // The flag and the bar are separate atomics written together in writeBarCueOptionsLocked; the
    // flag is read first, then the bar.
    if (! displayUsesCustomStart.load())
        return std::nullopt;
    return displayCustomStart.load();
}

//==============================================================================
void Session::setState (WorkflowState state, const UiMessage& message)
{
    const juce::ScopedLock sl (stateLock);
    setStateLocked (state, message);
}

void Session::setStateLocked (WorkflowState state, const UiMessage& message)
{
    // An identical state and message return early, so repeated calls write no duplicate log line.
    if (workflow.state == state && workflow.status == message)
        return;
    workflow.state = state;
    workflow.status = message;
    DiagnosticLog::getInstance().log (juce::String (workflowStateName (state)) + ": " + message.text(), "state");
}

bool Session::isLanguageOverridden() const
{
    const juce::ScopedLock sl (stateLock);
    return languageOverridden;
}

void Session::setLanguageOverridden (bool overridden)
{
    const juce::ScopedLock sl (stateLock);
    languageOverridden = overridden;
}

void Session::setPreviewMuted (bool muted)
{
    const juce::ScopedLock sl (stateLock);
    workflow.previewMuted = muted;
}

BarCueOptions Session::clampBarCueOptions (const BarCueOptions& options) const
{
    const juce::ScopedLock sl (analysisLock);
    // Without a valid timeline the bar limit passed is 0.
    return tollbell::clampBarCueOptions (options, installed.timeline.isValid() ? installed.timeline.totalBars : 0);
}

bool Session::writeBarCueOptions (const BarCueOptions& options)
{
    const juce::ScopedLock sl (stateLock);
    // Refused while Generating, like writeSetting; an unchanged clamped value is also refused, so
    // true always means the stored options changed.
    if (workflow.state == WorkflowState::Generating)
        return false;
    // Called with stateLock held, this takes analysisLock, which the lock order allows.
    const auto clamped = clampBarCueOptions (options);
    if (clamped == workflow.render.bars)
        return false;
    writeBarCueOptionsLocked (clamped);
    return true;
}

void Session::writeBarCueOptionsLocked (const BarCueOptions& options)
{
    workflow.render.bars = options;
    // Mirrors the start bar into atomics so displayCountsFrom can read it on the audio thread
    // without stateLock.
    displayCustomStart = options.customStartBar;
    displayUsesCustomStart = options.useCustomStartBar;
}

void Session::restoreRenderSettings (const RenderSettings& settings, bool overridden)
{
    const juce::ScopedLock sl (stateLock);
    workflow.render.mode = settings.mode;
    // Written unclamped but through writeBarCueOptionsLocked so the display atomics follow;
    // clamping waits for adoptAnalysis.
    writeBarCueOptionsLocked (settings.bars);
    workflow.render.previews = settings.previews;
    workflow.render.sections = settings.sections;
    workflow.render.click = settings.click;
    workflow.render.voice = settings.voice;
    languageOverridden = overridden;
    workflow.render.language = settings.language;
}

void Session::adoptAnalysis (const AnalysisSnapshot& snapshot)
{
    {
        // The copy is made before analysisLock is taken, and the swap moves the previous analysis
        // into `copy`, so neither the copy nor the destruction holds up a tryWithTimeline caller.
        auto copy = snapshot;
        {
            const juce::ScopedLock sl (analysisLock);
            std::swap (installed, copy);
            // Set under the same lock as the swap, so hasTimelineNow agrees with the installed
            // timeline.
            timelineInstalled = installed.timeline.isValid();
        }
        // the previous analysis is released here, outside the lock
    }
    // Read from the caller's snapshot rather than `installed`, so stateLock is taken without
    // analysisLock.
    const auto& t = snapshot.timeline;
    const juce::ScopedLock sl (stateLock);
    // Clamps the current bar options to the new bar count; an invalid timeline clamps against 0.
    const auto clamped = tollbell::clampBarCueOptions (workflow.render.bars, t.isValid() ? t.totalBars : 0);
    workflow.hasCachedRecording = t.isValid();
    workflow.recordingSummary = snapshot.buildSummaryText();
    workflow.recordedBarEvents = snapshot.barEventCount;
    // Counts changes, not entries: 3 tempo entries give 2 changes and 1 gives 0, and the max with
    // 1 keeps an empty list at 0 instead of wrapping the size_t below zero.
    workflow.tempoChanges = static_cast<int32_t> (std::max<size_t> (t.tempoChanges.size(), 1) - 1);
    workflow.timeSigChanges = static_cast<int32_t> (std::max<size_t> (t.timeSigChanges.size(), 1) - 1);
    workflow.analysisStartBar = t.analysisStartBar;
    workflow.analysisEndBar = t.totalBars;
    workflow.projectLengthSamples = t.totalSamples;
    workflow.recordedSampleRate = t.sampleRate;
    writeBarCueOptionsLocked (clamped);
}

void Session::clearAnalysis()
{
    // The removed analysis ends up in `empty` and is destroyed after the lock scope closes.
    AnalysisSnapshot empty;
    {
        const juce::ScopedLock sl (analysisLock);
        std::swap (installed, empty);
        timelineInstalled = false;
    }
}

void Session::reset()
{
    // Render settings and languageOverridden are kept; only analysis, output, pass and cue data
    // are cleared.
    clearAnalysis();
    {
        const juce::ScopedLock sl (stateLock);
        outputStaleForRate = false;
        beforePass.reset();
        workflow.outputWav.clear();
        workflow.hasCachedRecording = false;
        workflow.waveformReady = false;
        workflow.previewLoading = false;
        workflow.generatedCueCount = 0;
        workflow.recordingSummary.clear();
        workflow.recordedBarEvents = 0;
        workflow.tempoChanges = 0;
        workflow.timeSigChanges = 0;
        // Incremented rather than reset, so the revision still changes across a reset.
        ++workflow.outputRevision;
    }
    // These take their own locks after stateLock is released, and setState then retakes stateLock,
    // so no two are held at once.
    dropRenderedCues();
    clearCuePreviewRows();
    setState (WorkflowState::Idle, WorkflowMessages::exportHint());
}

//==============================================================================
void Session::refuseForRate()
{
    const juce::ScopedLock sl (stateLock);
    outputStaleForRate = true;
    // Marks the output stale so a later hostRateChanged at a matching rate can lift this Error.
    setStateLocked (WorkflowState::Error, WorkflowMessages::rateMismatch());
}

void Session::finishGenerating (const juce::String& output, int32_t cueCount, bool countInMissing)
{
    const juce::ScopedLock sl (stateLock);
    workflow.outputWav = output;
    workflow.generatedCueCount = cueCount;
    workflow.waveformReady = false;
    // The new WAV still has to be loaded: previewLoading stays set and waveformReady cleared until
    // endPreviewLoad reports.
    workflow.previewLoading = true;
    ++workflow.outputRevision;
    // State and status are written directly, not through setStateLocked, so this transition is not
    // logged.
    workflow.state = WorkflowState::Ready;
    workflow.status = countInMissing ? WorkflowMessages::doneWithoutCountIn() : WorkflowMessages::done();
}

bool Session::settleCancelledGeneration()
{
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state != WorkflowState::Generating)
            return false;
        workflow.state = WorkflowState::Recorded; // out of Generating, so the output can be discarded
    }
    return true;
}

std::optional<juce::String> Session::discardOutput()
{
    // Without a timeline nothing changes; hasTimeline takes and releases analysisLock before
    // stateLock is held.
    if (! hasTimeline())
        return std::nullopt;

    bool discard = false;
    juce::String output;
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state == WorkflowState::Generating)
            return std::nullopt;

        // An output counts as present when the state is Ready or a file still exists at the stored
        // path, as in Recorded after a restore.
        discard = workflow.state == WorkflowState::Ready || (workflow.outputWav.isNotEmpty() && juce::File (workflow.outputWav).existsAsFile());
        output = workflow.outputWav;
        if (discard)
        {
            workflow.outputWav.clear();
            workflow.waveformReady = false;
            workflow.previewLoading = false;
            workflow.generatedCueCount = 0;
            ++workflow.outputRevision;
        }
        // Ready and Recorded both settle to Recorded with the settings-changed status even when
        // nothing was discarded; other states keep theirs.
        if (workflow.state == WorkflowState::Ready || workflow.state == WorkflowState::Recorded)
        {
            workflow.state = WorkflowState::Recorded;
            workflow.status = WorkflowMessages::settingsChanged();
        }
    }
    if (! discard)
        return std::nullopt;
    // Rendered cues are dropped only when an output was discarded, after stateLock is released.
    dropRenderedCues();
    return output;
}

void Session::clearOutputRecord()
{
    // Timeline validity is read before stateLock is taken, so the two locks are not held together
    // here.
    const bool timelineValid = hasTimeline();
    const juce::ScopedLock sl (stateLock);
    workflow.outputWav.clear();
    workflow.waveformReady = false;
    workflow.previewLoading = false;
    workflow.generatedCueCount = 0;
    ++workflow.outputRevision;
    // Only Ready steps back, and only with a valid timeline; every other state is kept.
    if (timelineValid && workflow.state == WorkflowState::Ready)
        workflow.state = WorkflowState::Recorded;
}

void Session::storeRenderedCues (std::vector<GeneratedCue> cues, const ProjectTimeline& timeline, const RenderSettings& settings)
{
    const juce::ScopedLock sl (renderedCuesLock);
    rendered = std::move (cues);
    renderedFrom = timeline;
    renderedWith = settings;
}

void Session::dropRenderedCues()
{
    // Swapped into a local so the old cues are freed after renderedCuesLock is released;
    // renderedFrom and renderedWith stay, but renderedCuesFor returns nothing while `rendered` is
    // empty.
    std::vector<GeneratedCue> dropped;
    {
        const juce::ScopedLock sl (renderedCuesLock);
        std::swap (rendered, dropped);
    }
}

void Session::setCuePreviewRows (std::vector<CuePreviewRow> newRows)
{
    const juce::ScopedLock sl (cueListLock);
    rows = std::move (newRows);
    // The revision rises on every write, clears included, so a reader comparing cuePreviewRevision
    // sees each change.
    ++rowsRevision;
}

void Session::clearCuePreviewRows() { setCuePreviewRows ({}); }

void Session::restoreOutput (const juce::String& path, bool exists)
{
    const juce::ScopedLock sl (stateLock);
    workflow.outputWav = path;
    // Without a file only the path is recorded; the preview flags and revision are left alone.
    if (exists)
    {
        workflow.waveformReady = false;
        workflow.previewLoading = true;
        ++workflow.outputRevision;
    }
}

void Session::promoteRestoredToReady()
{
    const bool valid = hasTimeline();
    const juce::ScopedLock sl (stateLock);
    // Only Recorded with a valid timeline is promoted; an Error, such as a rate mismatch, is kept.
    if (valid && workflow.state == WorkflowState::Recorded)
        workflow.state = WorkflowState::Ready;
}

void Session::beginPreviewLoad()
{
    const juce::ScopedLock sl (stateLock);
    workflow.waveformReady = false;
    workflow.previewLoading = true;
    // Both the start and the end of a load bump outputRevision so observers pick up the flag
    // changes.
    ++workflow.outputRevision;
}

void Session::endPreviewLoad (bool waveformReady)
{
    const juce::ScopedLock sl (stateLock);
    workflow.previewLoading = false;
    workflow.waveformReady = waveformReady;
    ++workflow.outputRevision;
}

//==============================================================================
void Session::hostRateChanged (double rate, bool afterRefusedRate)
{
    // 0 stands for no valid analysis; the rate is copied under analysisLock, which is released
    // before stateLock is taken.
    double analysisRate = 0.0;
    {
        const juce::ScopedLock sl (analysisLock);
        if (installed.timeline.isValid())
            analysisRate = installed.timeline.sampleRate;
    }
    const juce::ScopedLock sl (stateLock);
    if (analysisRate <= 0.0)
    {
        // With no analysis nothing can be stale; only an Error left by a refused rate returns to
        // Idle.
        if (afterRefusedRate && workflow.state == WorkflowState::Error)
            setStateLocked (WorkflowState::Idle, WorkflowMessages::exportHint());
        return;
    }
    // Rates within 1 Hz count as equal: 44100 against 44100.5 matches, 44100 against 48000 does
    // not.
    const bool matches = std::abs (analysisRate - rate) <= 1.0;
    if (! matches
        && (workflow.state == WorkflowState::Ready || workflow.state == WorkflowState::Recorded
            || (afterRefusedRate && workflow.state == WorkflowState::Error)))
    {
        // Only Ready, Recorded or a refused-rate Error go to Error here; Generating, Idle and
        // others are left alone.
        outputStaleForRate = true;
        setStateLocked (WorkflowState::Error, WorkflowMessages::rateMismatch());
    }
    else if (matches && outputStaleForRate)
    {
        outputStaleForRate = false;
        // Only the Error state is lifted; a state the session has moved to since keeps its status.
        if (workflow.state != WorkflowState::Error)
            return;
        // Ready returns only if the WAV file still exists; otherwise the record shows Recorded
        // with the settings-changed status.
        if (workflow.outputWav.isNotEmpty() && juce::File (workflow.outputWav).existsAsFile())
            setStateLocked (WorkflowState::Ready, WorkflowMessages::done());
        else
            setStateLocked (WorkflowState::Recorded, WorkflowMessages::settingsChanged());
    }
}

void Session::refuseHostRate (const juce::String& rateText)
{
    const bool timelineValid = hasTimeline();
    const juce::ScopedLock sl (stateLock);
    // Staleness is set only with a valid timeline, so a matching rate later restores Ready or
    // Recorded only when an analysis exists.
    outputStaleForRate = timelineValid;
    setStateLocked (WorkflowState::Error, WorkflowMessages::unsupportedHostRate (rateText));
}

//==============================================================================
void Session::enterRecordingActive()
{
    const juce::ScopedLock sl (stateLock);
    // Repeated calls return here, so beforePass keeps the state from before the first call rather
    // than RecordingActive.
    if (workflow.state == WorkflowState::RecordingActive)
        return;
    beforePass = std::make_pair (workflow.state, workflow.status);
    setStateLocked (WorkflowState::RecordingActive, WorkflowMessages::recording());
}

void Session::restoreStateBeforePass()
{
    const juce::ScopedLock sl (stateLock);
    if (! beforePass)
        return;
    const auto before = *beforePass;
    // Cleared even when not applied, so the next pass saves its own prior state.
    beforePass.reset();
    // If the state moved away from RecordingActive during the pass, that newer state is kept.
    if (workflow.state == WorkflowState::RecordingActive)
        setStateLocked (before.first, before.second);
}

void Session::forgetStateBeforePass()
{
    const juce::ScopedLock sl (stateLock);
    beforePass.reset();
}

} // namespace tollbell
