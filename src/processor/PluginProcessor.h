#pragma once

#include "cues/CueGenerator.h"
#include "cues/CueOptions.h"
#include "cues/CuePreviewRows.h"
#include "locale/SessionEnums.h"
#include "processor/BackgroundJobs.h"
#include "processor/FeedbackReport.h"
#include "processor/PreviewPlayer.h"
#include "processor/SessionSnapshots.h"
#include "support/UpdateChecker.h"
#include "timeline/AnalysisSnapshot.h"
#include "timeline/BarTracker.h"
#include "timeline/HostKind.h"
#include "timeline/MidiTimelineImporter.h"
#include "timeline/TimelineRecorder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tollbell
{

// One plug-in instance: its render settings, analysis, output and workflow, and the
// background machinery that does the slow work. The editor reads copies of the
// snapshots and calls the operations below; it never touches members directly.
//
// Threads: "message" is the host's message thread, "audio" the host's audio thread,
// "worker" the generation thread, "job" a tracked one-shot thread. Unless an operation
// says otherwise it is for the message thread.
//
// Locks, in the only order in which one may be taken while another is held (a lock on
// the left may be held while taking one on its right, never the other way):
//
//   transportLock -> stateLock -> analysisLock -> generatedCuesLock -> cuePreviewLock
//                 -> displayLock -> previewLock
//
// - transportLock: the recorder and the poll's own state. Held by the audio thread for a
//   whole poll and by the message thread while it finishes a pass.
// - stateLock: the render settings, the workflow record and the slot.
// - analysisLock: the analysis; held only to copy, swap or read it. The audio thread only
//   tries it, and releases it before it takes stateLock.
// - generatedCuesLock, cuePreviewLock: the generated cues and the cue preview rows.
// - displayLock: the display record, written by the poll.
// - previewLock: the preview player's own lock (PreviewPlayer); the innermost lock, held
//   by the audio thread while it writes a block, so nothing is taken or allocated while
//   holding it.
//
// All of them are juce::CriticalSection (recursive). No job holds a lock while posting.
class TollbellAudioProcessor : public juce::AudioProcessor, public juce::Thread
{
public:
    // Tests pass a host kind; in a real host it is detected.
    explicit TollbellAudioProcessor (std::optional<HostKind> hostKindOverride = std::nullopt);
    ~TollbellAudioProcessor() override;

    //==========================================================================
    // What the host calls. Message thread, except processBlock (audio thread).
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==========================================================================
    // What the editor reads. Each copies under its lock (named); any thread but the
    // audio thread.
    WorkflowSnapshot getWorkflowSnapshot() const;         // stateLock
    DisplaySnapshot getDisplaySnapshot() const;           // displayLock
    AnalysisSnapshot getAnalysis() const;                 // analysisLock
    std::vector<CuePreviewRow> getCuePreviewRows() const; // cuePreviewLock
    int32_t getCuePreviewRevision() const;                // cuePreviewLock
    int32_t getCueSlotId() const;                         // stateLock
    bool isAnnouncementLanguageOverridden() const;        // stateLock
    bool isPreviewReady() const;                          // previewLock
    bool isRecordingPassActive() const;                   // transportLock
    HostKind getHostKind() const noexcept { return hostKind; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }
    int32_t getGenerationStartedCount() const noexcept { return generationStartedCount.load(); }
    int32_t getGenerationFinishedCount() const noexcept { return generationFinishedCount.load(); }
    bool isCuePreviewBusy() const noexcept { return cuePreviewBusy.load(); }
    // A feedback report is being submitted: the editor's setters wait.
    bool isRequestInFlight() const noexcept { return requestInFlight.load(); }
    // Set while the editor is closing: its timers and completions do nothing then.
    bool isAsyncSuspended() const noexcept { return jobs.isSuspended(); }
    // The waveform of the loaded cue WAV (message thread).
    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    //==========================================================================
    // What the editor asks for. Message thread; no processor lock held by the caller.
    void setBarReadingMode (BarReadingMode mode);
    void setBarCueOptions (const BarCueOptions& options);
    void setSpeechVoicePack (SpeechVoicePack pack);
    void setAnnouncementLanguage (AnnouncementLanguage language);
    void setAnnouncementLanguageOverride (bool overridden);
    void setPreviewCueOptions (const PreviewCueOptions& options);
    void setPreviewMuted (bool muted);
    void startSpeechGeneration();
    void clearSession();
    // Says the current status message again in the UI language now chosen (the one write
    // the editor makes into the workflow record; under stateLock).
    void relocalizeStatusMessage();
    void setRequestInFlight (bool inFlight) noexcept { requestInFlight = inFlight; } // any thread

    // The MIDI import: a running recording pass is ended first (the workflow returns to
    // what it showed before it), the file is parsed on a job, and the callback runs on the
    // message thread unless the editor that asked has closed in between.
    void abortRecordingPassForImport();
    void requestMidiImportParse (const juce::File& file, std::function<void (MidiImportResult)> callback);
    // Installs a parsed timeline as the session's analysis ("Timeline imported from MIDI"),
    // logs it and starts generating.
    void completeMidiImport (const juce::File& file, const ProjectTimeline& timeline);

    // The issue report: written to a file on a job (personal paths removed), handed to the
    // mail client, or put on the clipboard when none opens. requestInFlight is set until
    // the callback (message thread) has the outcome.
    FeedbackContext buildFeedbackContext() const;
    void requestFeedbackSubmit (const juce::String& description, std::function<void (const FeedbackSubmitResult&)> callback);

    // Asks the release service for a newer version on a thread of its own; the callback
    // runs on the message thread unless the editor that asked has closed in between. A
    // request while a check runs gets that check's result.
    void requestUpdateCheck (std::function<void (const UpdateCheckResult&)> callback);
    // The skipped version lives here (message thread).
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }

    // Called by the editor while it is being destroyed: drops what that editor asked for,
    // waits (bounded) for running jobs, and leaves the instance working without a window.
    void prepareForShutdown();

    // The generation job of the worker thread "TollbellGeneration".
    void run() override;

private:
    friend struct ProcessorInternals; // tests reach the steps below through it

    //==========================================================================
    // Workflow steps (message thread unless noted; each takes the locks it needs).
    void setWorkflowState (WorkflowState state, const juce::String& message); // any thread; stateLock
    void scheduleRebuildCuePreview();
    void invalidateGeneratedOutput();
    void clearOutputPreview();
    void resetSessionState();
    juce::File projectOutputFile();                                        // message or worker; stateLock
    BarCueOptions clampBarCueOptions (const BarCueOptions& options) const; // analysisLock (stateLock may be held)
    std::vector<GeneratedCue> getGeneratedCues() const;                    // generatedCuesLock
    int getPreviewLength() const;                                          // previewLock
    size_t getPreviewMemoryBytes() const;                                  // previewLock: what the preview holds
    bool isPreviewPlayingTheCueTrack() const;                              // previewLock: the track, not the WAV's samples

    // Recording pass control and the audio callback's halves.
    void pollHostTransport (const juce::AudioPlayHead::PositionInfo* position); // audio; takes transportLock
    void finishRecordingIfNeeded();                                             // audio or message, with transportLock held
    void applyRecordingSnapshot (const AnalysisSnapshot& snapshot);             // message; analysisLock, then stateLock
    void loadPreviewFromOutput();                                               // message

    // Injectable millisecond counter of the recorder (tests).
    void setRecorderClock (TimelineRecorder::MillisecondCounter counter);

    static BusesProperties makeBusesProperties();
    void signalShutdownToJobs();
    void runGenerationJob();
    void abandonRecordingPass(); // with transportLock held
    void settleCancelledGeneration();
    void reopenWorkingPeriod();
    void markOutputForSampleRate();
    void refuseHostSampleRate (double sampleRate);
    bool shouldStopGeneration (const BackgroundJobs::Token& alive) const;
    void regenerationCheck();
    void afterRegeneratingSetterWrite();

    // What a background job works from: the render settings copied under stateLock.
    RenderSettings copyRenderSettings() const;

    // The setters' common step: refused while generating or when unchanged; otherwise the
    // setting is written under stateLock.
    template <typename Value>
    bool writeSetting (Value RenderSettings::*setting, const Value& value)
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state == WorkflowState::Generating || workflow.render.*setting == value)
            return false;
        workflow.render.*setting = value;
        return true;
    }
    void dropPreview(); // thumbnail, its cache and the preview buffer
    bool isTimelineValid() const;
    void writeBarCueOptions (const BarCueOptions& options); // with stateLock held
    void installAnalysis (AnalysisSnapshot snapshot);
    void updateDisplay (const juce::AudioPlayHead::PositionInfo& position, std::optional<int64_t> hostSample, const ProjectTimeline* timeline,
                        bool passActive);

    // The render settings live in workflow.render (stateLock).
    bool announcementLanguageOverride = false;
    // The custom start bar as the audio thread's display reads it.
    std::atomic<bool> displayUsesCustomStart { false };
    std::atomic<int32_t> displayCustomStart { 1 };

    // Working state. The analysis has a lock of its own that is held only to copy or
    // swap it; the audio thread only tries it and skips the block's work when it is busy.
    AnalysisSnapshot analysis;
    mutable juce::CriticalSection analysisLock;
    std::vector<GeneratedCue> generatedCues;
    // What the generated cues were made from: the cue list shows them (with the cues that
    // gave way for room) while the timeline and the settings still match.
    ProjectTimeline generatedCuesTimeline;
    RenderSettings generatedCuesSettings;
    mutable juce::CriticalSection generatedCuesLock;
    std::vector<CuePreviewRow> cuePreviewRows;
    int32_t cuePreviewRevision = 0;
    WorkflowSnapshot workflow;
    DisplaySnapshot display;
    int32_t cueSlotId = 0;
    // Set while the output stands for another sample rate than the host's (stateLock).
    bool outputStaleForRate = false;
    // Set while the host's last prepareToPlay named a rate outside the supported range;
    // currentSampleRate is 0 then, so nothing records, imports or plays at it.
    std::atomic<bool> hostRateRefused { false };
    std::atomic<double> currentSampleRate { 44100.0 };
    HostKind hostKind = HostKind::Generic;
    TimelineRecorder recorder;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };
    PreviewPlayer previewPlayer; // the audio preview; its lock is the innermost

    // Atomics and flags. The working period's token and the job count outlive the
    // processor so that a job that ends after destruction only touches them.
    BackgroundJobs jobs;
    // Advanced whenever an editor closes: a result asked for by that editor is dropped.
    std::atomic<int32_t> editorSession { 0 };
    std::atomic<bool> generationRequested { false };
    std::atomic<bool> regenerationPending { false };
    std::atomic<int32_t> generationStartedCount { 0 };
    std::atomic<int32_t> generationFinishedCount { 0 };
    std::atomic<int32_t> cuePreviewRequestSerial { 0 };
    std::atomic<bool> cuePreviewBusy { false };
    std::atomic<int32_t> previewEpoch { 0 };
    std::atomic<bool> previewMuted { false };
    std::atomic<bool> requestInFlight { false };

    UpdateChecker updateChecker;

    // Recording pass control.
    mutable juce::CriticalSection transportLock;
    BarTracker displayBarTracker;
    bool lastPollPlaying = false;
    bool activePassLogged = false;
    std::atomic<bool> finalizeScheduled { false };
    // What the workflow showed when the running pass began (stateLock), restored when
    // the pass is abandoned.
    std::optional<std::pair<WorkflowState, juce::String>> workflowBeforePass;
    // The values the display texts show, so the texts are rebuilt only when they change.
    std::optional<double> shownBpm;
    std::optional<std::pair<int, int>> shownTimeSig;
    bool displayTextsShown = false;

    // Locks: see the order at the top of the class.
    mutable juce::CriticalSection stateLock;
    mutable juce::CriticalSection cuePreviewLock;
    mutable juce::CriticalSection displayLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TollbellAudioProcessor)
};

// Logs each non-empty line of the analysis' debug listing under `category`.
void logDebugLines (const AnalysisSnapshot& snapshot, const char* category);

// Status texts of the workflow, built in the UI language when called.
namespace WorkflowMessages
{
juce::String exportHint();
juce::String generating();
juce::String done();
juce::String generationFailed();
juce::String rateMismatch();
juce::String settingsChanged();
juce::String loadedFromProject();
juce::String recording();
juce::String recordingFailed();
juce::String importedFromMidi();
// The host's rate as the first word of `rateText` (the rest is ignored, so a message in
// the other language can be rebuilt from its tail).
juce::String unsupportedHostRate (const juce::String& rateText);
} // namespace WorkflowMessages

} // namespace tollbell
