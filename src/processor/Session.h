#pragma once

#include "cues/CueGenerator.h"
#include "cues/CueOptions.h"
#include "cues/CuePreviewRows.h"
#include "processor/SessionSnapshots.h"
#include "timeline/AnalysisSnapshot.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace tollbell
{

// The session of one plug-in instance: the analysis, the render settings, the workflow
// record and its state machine, the cues the last render used and the cue list's rows.
// It does no slow work and starts nothing: the processor's jobs ask it, and it answers
// and records under its locks.
//
// Threads: every operation may be called from any thread but the audio thread, unless it
// says otherwise. Locks, in the only order in which one may be held while taking the next:
//
//   stateLock -> analysisLock -> renderedCuesLock -> cueListLock
//
// (a caller may hold its own outer locks, such as the recording pass's transport lock,
// before any of them). No operation calls out while holding a lock.
class Session
{
public:
    Session();

    //==========================================================================
    // Copies, each taken under its lock.
    WorkflowSnapshot record() const;
    AnalysisSnapshot analysis() const;
    ProjectTimeline timeline() const;
    bool hasTimeline() const;
    RenderSettings renderSettings() const;
    std::vector<CuePreviewRow> cuePreviewRows() const;
    int32_t cuePreviewRevision() const;
    std::vector<GeneratedCue> renderedCues() const;
    // The cues of the last render while `timeline` and `settings` are the ones it used.
    std::optional<std::vector<GeneratedCue>> renderedCuesFor (const ProjectTimeline& timeline, const RenderSettings& settings) const;
    WorkflowState state() const;
    juce::String outputPath() const;

    // Audio thread: runs `use` with the analysis' timeline (nullptr when it has none) only
    // when the analysis lock is free at once; false when it was busy (nothing ran).
    template <typename Use>
    bool tryWithTimeline (Use&& use) const
    {
        const juce::ScopedTryLock attempt (analysisLock);
        if (! attempt.isLocked())
            return false;
        use (installed.timeline.isValid() ? &installed.timeline : nullptr);
        return true;
    }

    // Whether an analysis with a valid timeline is installed, without any lock: what the
    // audio thread decides a pass from (a reader holding the analysis lock must never keep
    // a pass from starting). Any thread.
    bool hasTimelineNow() const noexcept { return timelineInstalled.load(); }

    // The bar the display counts from: the custom start bar while it is on. Any thread
    // (atomics; the audio thread's display reads it).
    std::optional<int32_t> displayCountsFrom() const noexcept;

    //==========================================================================
    // The state machine.
    void setState (WorkflowState state, const UiMessage& message); // logged when it changes
    bool isLanguageOverridden() const;
    void setLanguageOverridden (bool overridden);
    void setPreviewMuted (bool muted);

    // A render setting, refused (false) while generating or when unchanged.
    template <typename Value>
    bool writeSetting (Value RenderSettings::*setting, const Value& value)
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state == WorkflowState::Generating || workflow.render.*setting == value)
            return false;
        workflow.render.*setting = value;
        return true;
    }
    // The bar options clamped to the analysis' bars; refused like writeSetting.
    bool writeBarCueOptions (const BarCueOptions& options);
    BarCueOptions clampBarCueOptions (const BarCueOptions& options) const;
    // Render settings read from a saved state, written as they are (the bar options are
    // clamped when the analysis arrives).
    void restoreRenderSettings (const RenderSettings& settings, bool languageOverridden);

    // A new analysis (recorded, imported or restored): installed, summarised in the record
    // and the bar options clamped to it. The state is the caller's to set.
    void adoptAnalysis (const AnalysisSnapshot& snapshot);
    // Everything back to a new instance's session but the render settings: no analysis,
    // no output, no rows, Idle.
    void reset();

    //==========================================================================
    // Generating and its output.
    // The analysis was made at another rate than the host's: the output waits (Error).
    void refuseForRate();
    // The render finished: `output` holds `cueCount` cues; Ready, the waveform loading (the
    // status also says when the count-in asked for had no bar to count).
    void finishGenerating (const juce::String& output, int32_t cueCount, bool countInMissing = false);
    // A generation that ended without a result leaves Generating: Recorded with a timeline,
    // else Idle. False when it was not generating.
    bool settleCancelledGeneration();
    // A setting changed: the output no longer stands for the settings. Returns the output
    // path the caller must delete (with the rendered cues dropped) or nothing when there
    // was no output; Ready becomes Recorded. Nothing while generating or without timeline.
    std::optional<juce::String> discardOutput();
    // The output record emptied (no WAV); Ready becomes Recorded.
    void clearOutputRecord();
    void storeRenderedCues (std::vector<GeneratedCue> cues, const ProjectTimeline& timeline, const RenderSettings& settings);
    void setCuePreviewRows (std::vector<CuePreviewRow> rows);

    // A saved state's output: recorded as the session's WAV; `exists` starts its loading.
    void restoreOutput (const juce::String& path, bool exists);
    // A restored analysis with its WAV loaded is Ready.
    void promoteRestoredToReady();
    // The waveform and the preview are being loaded from the output.
    void beginPreviewLoad();
    void endPreviewLoad (bool waveformReady);

    //==========================================================================
    // The host's sample rate.
    // The host prepared at `rate`: the output waits while the analysis was made at
    // another rate, and comes back when the rates agree again. `afterRefusedRate` says the
    // previous rate was refused: its error is then replaced.
    void hostRateChanged (double rate, bool afterRefusedRate);
    // The host named a rate outside the supported range (`rateText` as it is shown).
    void refuseHostRate (const juce::String& rateText);

    //==========================================================================
    // A recording pass. Enter is idempotent and remembers what the record showed before.
    void enterRecordingActive();
    // The pass was abandoned: the record shows what it showed before, if it still shows
    // the pass.
    void restoreStateBeforePass();
    void forgetStateBeforePass();

private:
    void setStateLocked (WorkflowState state, const UiMessage& message);
    void writeBarCueOptionsLocked (const BarCueOptions& options);
    void dropRenderedCues();
    void clearCuePreviewRows();
    void clearAnalysis();

    mutable juce::CriticalSection stateLock;
    WorkflowSnapshot workflow;
    bool languageOverridden = false;
    // Set while the output stands for another sample rate than the host's.
    bool outputStaleForRate = false;
    // What the record showed when the running pass began.
    std::optional<std::pair<WorkflowState, UiMessage>> beforePass;
    std::atomic<bool> displayUsesCustomStart { false };
    std::atomic<int32_t> displayCustomStart { 1 };

    // Held only to copy, swap or read; the audio thread only tries it.
    mutable juce::CriticalSection analysisLock;
    AnalysisSnapshot installed;
    std::atomic<bool> timelineInstalled { false }; // installed.timeline.isValid(), set with it

    // What the last render used: the cue list shows its cues (with those that gave way for
    // room) while the timeline and the settings still match.
    mutable juce::CriticalSection renderedCuesLock;
    std::vector<GeneratedCue> rendered;
    ProjectTimeline renderedFrom;
    RenderSettings renderedWith;

    mutable juce::CriticalSection cueListLock;
    std::vector<CuePreviewRow> rows;
    int32_t rowsRevision = 0;

    JUCE_DECLARE_NON_COPYABLE (Session)
};

// Logs each non-empty line of the analysis' debug listing under `category`.
void logDebugLines (const AnalysisSnapshot& snapshot, const char* category);

} // namespace tollbell
