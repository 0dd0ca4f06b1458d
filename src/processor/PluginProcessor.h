#pragma once

#include "formats/HostPositionDetail.h"

#include "cues/CueGenerator.h"
#include "cues/CueOptions.h"
#include "cues/CuePreviewRows.h"
#include "processor/BackgroundJobs.h"
#include "processor/FeedbackReport.h"
#include "processor/GenerationService.h"
#include "processor/OutputSlots.h"
#include "processor/PreviewPlayer.h"
#include "processor/RecordingPass.h"
#include "processor/Session.h"
#include "processor/SessionSnapshots.h"
#include "processor/WorkflowMessages.h"
#include "processor/WorkflowState.h"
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

// One plug-in instance, as the host sees it. It owns the parts that do the work and wires
// them together; the editor reads copies of the snapshots and calls the operations below.
//
// - Session: the analysis, render settings, workflow record and cue list (Session.h);
// - GenerationService: the worker that renders the cue WAV (GenerationService.h);
// - RecordingPass: the pass over the host's transport and the live display (RecordingPass.h);
// - OutputSlots: this instance's cue files (OutputSlots.h);
// - PreviewPlayer: the audio preview the audio thread plays (PreviewPlayer.h);
// - BackgroundJobs: one-shot jobs and completions posted to the message thread.
//
// Threads: "message" is the host's message thread, "audio" the host's audio thread,
// "worker" the generation thread, "job" a tracked one-shot thread. Unless an operation
// says otherwise it is for the message thread.
//
// Locks, in the only order in which one may be taken while another is held (a lock on
// the left may be held while taking one on its right, never the other way):
//
//   transportLock -> stateLock -> analysisLock -> renderedCuesLock -> cueListLock
//                 -> displayLock -> previewLock
//
// transportLock and displayLock are the recording pass's, the next four the session's,
// previewLock the preview player's (the innermost: held by the audio thread while it
// writes a block, so nothing is taken or allocated while holding it). All of them are
// juce::CriticalSection (recursive). No job holds a lock while posting.
class TollbellAudioProcessor : public juce::AudioProcessor
{
public:
    // Tests pass a host (or a host family's); in a real host it is detected.
    explicit TollbellAudioProcessor (std::optional<HostTraits> hostOverride = std::nullopt);
    explicit TollbellAudioProcessor (HostKind kind)
        : TollbellAudioProcessor (HostTraits::of (kind))
    {
    }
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
    // What the editor reads: copies, each under its part's lock; any thread but the audio
    // thread.
    WorkflowSnapshot getWorkflowSnapshot() const { return session.record(); }
    DisplaySnapshot getDisplaySnapshot() const { return recordingPass.display(); }
    AnalysisSnapshot getAnalysis() const { return session.analysis(); }
    std::vector<CuePreviewRow> getCuePreviewRows() const { return session.cuePreviewRows(); }
    int32_t getCuePreviewRevision() const { return session.cuePreviewRevision(); }
    int32_t getCueSlotId() const noexcept { return outputSlots.slot(); }
    bool isAnnouncementLanguageOverridden() const { return session.isLanguageOverridden(); }
    bool isPreviewReady() const { return previewPlayer.isReady(); }
    bool isRecordingPassActive() const { return recordingPass.isActive(); }
    HostKind getHostKind() const noexcept { return host.kind; }
    const HostTraits& getHostTraits() const noexcept { return host; }
    // A recording pass can give this host's project its timeline: a Steinberg host, or a
    // Linux host measured to report what the pass needs.
    bool hostRecordsPasses() const noexcept { return recordingPass.hostRecordsPasses(); }
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }
    int32_t getGenerationStartedCount() const noexcept { return generation.startedCount(); }
    int32_t getGenerationFinishedCount() const noexcept { return generation.finishedCount(); }
    bool isCuePreviewBusy() const noexcept { return cuePreviewBusy.load(); }
    // A feedback report is being submitted: the editor's setters wait.
    bool isRequestInFlight() const noexcept { return requestInFlight.load(); }
    // Set while the editor is closing: its timers and completions do nothing then.
    bool isAsyncSuspended() const noexcept { return jobs.isSuspended(); }
    // The waveform of the loaded cue WAV (message thread).
    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    // The waveform of the click's own WAV beside it, when one was loaded with the cues
    // (empty otherwise; message thread).
    juce::AudioThumbnail& getClickThumbnail() noexcept { return clickThumbnail; }
    // Silences the click of its own in the preview (the cues go on); the host's mute above
    // silences both.
    void setPreviewClickMuted (bool muted) { previewPlayer.setClickMuted (muted); }
    // The preview's cues on the left channel and its click on the right (saved with the
    // project; off in new instances and in projects saved before it).
    void setCuesLeftClickRight (bool on) { previewPlayer.setCuesLeftClickRight (on); }
    bool isCuesLeftClickRight() const noexcept { return previewPlayer.isCuesLeftClickRight(); }
    bool isPreviewClickMuted() const noexcept { return previewPlayer.isClickMuted(); }
    // Whether the click plays on its own output ("Click", the second): while the host has that
    // output on, and where the host cannot say whether it listens to it (an LV2 host has every
    // port connected, used or not), while the user also says so. Any thread.
    bool isClickOutputInUse() const noexcept;
    bool hostSaysWhetherClickOutputIsUsed() const noexcept { return wrapperType != wrapperType_LV2; }
    void setClickOutputChosen (bool on) noexcept { clickOutputChosen = on; }
    bool isClickOutputChosen() const noexcept { return clickOutputChosen.load(); }

    //==========================================================================
    // What the editor asks for. Message thread; no lock held by the caller.
    void setBarReadingMode (BarReadingMode mode);
    void setBarCueOptions (const BarCueOptions& options);
    void setSpeechVoicePack (SpeechVoicePack pack);
    void setAnnouncementLanguage (AnnouncementLanguage language);
    void setAnnouncementLanguageOverride (bool overridden) { session.setLanguageOverridden (overridden); }
    void setPreviewCueOptions (const PreviewCueOptions& options);
    void setSectionCueOptions (const SectionCueOptions& options);
    void setClickOptions (const ClickTrack::Options& options);
    void setPreviewMuted (bool muted);
    void startSpeechGeneration();
    void clearSession();
    void setRequestInFlight (bool inFlight) noexcept { requestInFlight = inFlight; } // any thread

    // The workflow's state and status text (any thread; logged when they change).
    void setWorkflowState (WorkflowState state, const UiMessage& message) { session.setState (state, message); }
    // Installs an analysis (recorded, imported or restored): the record summarises it and
    // the bar options are clamped to it. The state is the caller's to set.
    void applyRecordingSnapshot (const AnalysisSnapshot& snapshot) { session.adoptAnalysis (snapshot); }

    // The MIDI import: a running recording pass is ended first (the workflow returns to
    // what it showed before it), the file is parsed on a job, and the callback runs on the
    // message thread unless the editor that asked has closed in between.
    void abortRecordingPassForImport() { recordingPass.abandonForImport(); }
    void requestMidiImportParse (const juce::File& file, std::function<void (MidiImportResult)> callback);
    // What reads the dropped file on the import's job (MidiTimelineImporter::buildFromFile;
    // a test gives one that blocks as a file on a stalled network mount does). Message thread.
    using MidiFileReader = MidiImportResult (*) (const juce::File&, double);
    void setMidiFileReader (MidiFileReader reader) noexcept { midiFileReader = reader; }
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

    // The output WAV's waveform and preview, loaded on a job; and both dropped with the
    // output record.
    void loadPreviewFromOutput();
    void clearOutputPreview();

    // Called by the editor while it is being destroyed: drops what that editor asked for,
    // waits (bounded) for running jobs, and leaves the instance working without a window.
    void prepareForShutdown();

    //==========================================================================
    // The parts, for tests and tools that drive one at a time. The editor uses only the
    // operations above.
    Session& getSession() noexcept { return session; }
    OutputSlots& getOutputSlots() noexcept { return outputSlots; }
    RecordingPass& getRecordingPass() noexcept { return recordingPass; }
    const PreviewPlayer& getPreviewPlayer() const noexcept { return previewPlayer; }
    BackgroundJobs& getBackgroundJobs() noexcept { return jobs; }

private:
    // The steps the operations above share (message thread unless noted).
    void pollHostTransport (const juce::AudioPlayHead::PositionInfo* position); // audio
    // Audio thread, with the analysis lock held: the block's preview at the host position.
    void renderPreviewBlock (const juce::AudioPlayHead::PositionInfo& position, const ProjectTimeline* timeline, juce::AudioBuffer<float>& buffer,
                             juce::AudioBuffer<float>& clickBuffer, bool cuesMuted);
    juce::AudioBuffer<float> outputBusOf (juce::AudioBuffer<float>& buffer, int busIndex) const noexcept;
    void scheduleRebuildCuePreview();
    void invalidateGeneratedOutput();
    void resetSessionState();
    void dropPreview(); // thumbnails, their cache and the preview player
    void clearThumbnails();
    void afterRegeneratingSetterWrite();
    void regenerationCheck();
    void settleCancelledGeneration();
    void refuseHostSampleRate (double sampleRate);
    void signalShutdownToJobs();
    // The generation job (worker thread).
    void runGenerationJob (const std::function<bool()>& stopRequested);
    static BusesProperties makeBusesProperties();

    const HostTraits host; // the host's family (`kind`) and everything that differs between hosts
    // What the LV2 entry point read of the host's position before this run (null elsewhere).
    HostPositionDetail* const positionDetail = takeOfferedHostPositionDetail();
    std::atomic<double> currentSampleRate { 44100.0 };
    // Set while the host's last prepareToPlay named a rate outside the supported range;
    // currentSampleRate is 0 then, so nothing records, imports or plays at it.
    std::atomic<bool> hostRateRefused { false };

    // The working period's token and the job count outlive the processor, so that a job
    // that ends after destruction only touches them.
    BackgroundJobs jobs;
    MidiFileReader midiFileReader = &MidiTimelineImporter::buildFromFile;
    Session session;
    OutputSlots outputSlots;
    RecordingPass recordingPass { session, jobs, host, currentSampleRate };
    PreviewPlayer previewPlayer;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };
    juce::AudioThumbnail clickThumbnail { 512, formatManager, thumbnailCache };

    // Advanced whenever an editor closes: a result asked for by that editor is dropped.
    std::atomic<int32_t> editorSession { 0 };
    std::atomic<int32_t> cuePreviewRequestSerial { 0 };
    std::atomic<bool> cuePreviewBusy { false };
    std::atomic<int32_t> previewEpoch { 0 };
    std::atomic<bool> previewMuted { false };
    std::atomic<bool> clickOutputChosen { false }; // the user's word where the host cannot say
    std::atomic<bool> requestInFlight { false };

    UpdateChecker updateChecker;
    // Last, so that its worker is stopped before the parts its job uses go.
    GenerationService generation { [this] (const std::function<bool()>& stop) { runGenerationJob (stop); },
                                   [this] { setWorkflowState (WorkflowState::Error, WorkflowMessages::generationFailed()); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TollbellAudioProcessor)
};

} // namespace tollbell
