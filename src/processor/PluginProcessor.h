#pragma once

#include "cues/CueGenerator.h"
#include "cues/CueOptions.h"
#include "cues/CuePreviewRows.h"
#include "processor/SessionEnums.h"
#include "processor/SessionSnapshots.h"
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
class TollbellAudioProcessor : public juce::AudioProcessor,
                               public juce::Thread
{
public:
    // Tests pass a host kind; in a real host it is detected.
    explicit TollbellAudioProcessor (std::optional<HostKind> hostKindOverride = std::nullopt);
    ~TollbellAudioProcessor() override;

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

    // The generation job of the worker thread "TollbellGeneration".
    void run() override;

    // Called by the editor while it is being destroyed: turns callbacks off and waits,
    // bounded, for the tracked jobs.
    void prepareForShutdown();

    //==========================================================================
    // Snapshot access: each copies the whole record under its lock.
    WorkflowSnapshot getWorkflowSnapshot() const;
    DisplaySnapshot getDisplaySnapshot() const;
    AnalysisSnapshot getAnalysis() const;
    std::vector<CuePreviewRow> getCuePreviewRows() const;
    int32_t getCuePreviewRevision() const;
    std::vector<GeneratedCue> getGeneratedCues() const;
    HostKind getHostKind() const noexcept { return hostKind; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }
    bool isAnnouncementLanguageOverridden() const;
    void setAnnouncementLanguageOverride (bool overridden);
    int32_t getCueSlotId() const;
    bool isPreviewReady() const;
    int getPreviewLength() const;
    int32_t getGenerationStartedCount() const noexcept { return generationStartedCount.load(); }
    int32_t getGenerationFinishedCount() const noexcept { return generationFinishedCount.load(); }
    bool isCuePreviewBusy() const noexcept { return cuePreviewBusy.load(); }
    bool isRecordingPassActive() const;
    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    void setRequestInFlight (bool inFlight) noexcept { requestInFlight = inFlight; }

    //==========================================================================
    // Workflow and background jobs.
    void setWorkflowState (WorkflowState state, const juce::String& message);
    void postAsync (std::function<void()> function);
    void launchTracked (std::function<void()> function);
    void startSpeechGeneration();
    void scheduleRebuildCuePreview();
    void invalidateGeneratedOutput();
    void clearOutputPreview();
    void resetSessionState();
    void clearSession();
    juce::File projectOutputFile();
    BarCueOptions clampBarCueOptions (const BarCueOptions& options) const;

    void setBarReadingMode (BarReadingMode mode);
    void setBarCueOptions (const BarCueOptions& options);
    void setSpeechVoicePack (SpeechVoicePack pack);
    void setAnnouncementLanguage (AnnouncementLanguage language);
    void setPreviewCueOptions (const PreviewCueOptions& options);
    void setPreviewMuted (bool muted);

    void requestMidiImportParse (const juce::File& file, std::function<void (MidiImportResult)> callback);

    //==========================================================================
    // Recording pass control and the audio callback's halves.
    void pollHostTransport (const juce::AudioPlayHead::PositionInfo* position);
    void finishRecordingIfNeeded();
    void applyRecordingSnapshot (const AnalysisSnapshot& snapshot);
    void loadPreviewFromOutput();

    int getTrackedJobCount() const noexcept { return trackedJobCount->load(); }

    // Injectable millisecond counter of the recorder (tests).
    void setRecorderClock (TimelineRecorder::MillisecondCounter counter);

private:
    static BusesProperties makeBusesProperties();
    bool waitForTrackedJobs (int timeoutMs) const;
    void signalShutdownToJobs();
    bool shouldStopGeneration() const;
    void regenerationCheck();
    void afterRegeneratingSetterWrite();

    // What a background job works from: the render settings copied under stateLock.
    struct RenderSettings
    {
        BarReadingMode mode;
        BarCueOptions bars;
        PreviewCueOptions previews;
        SpeechVoicePack voice;
        AnnouncementLanguage language;
    };
    RenderSettings copyRenderSettings() const;

    // The setters' common step: refused while generating or when unchanged; otherwise the
    // setting and its workflow mirror are written together under stateLock.
    template <typename Value>
    bool writeSetting (Value& setting, Value& mirror, const Value& value)
    {
        const juce::ScopedLock sl (stateLock);
        if (workflow.state == WorkflowState::Generating || setting == value)
            return false;
        setting = mirror = value;
        return true;
    }
    void deleteIfOwnOutput (const juce::File& file) const;
    void dropPreview(); // thumbnail, its cache and the preview buffer
    bool isTimelineValid() const;
    void writeBarCueOptions (const BarCueOptions& options); // with stateLock held
    void installAnalysis (AnalysisSnapshot snapshot);
    void updateDisplay (const juce::AudioPlayHead::PositionInfo& position, std::optional<int64_t> hostSample,
                        const ProjectTimeline* timeline, bool passActive);

    // Render settings (stateLock).
    BarReadingMode barReadingMode = BarReadingMode::Standard;
    BarCueOptions barCueOptions;
    PreviewCueOptions previewCueOptions;
    SpeechVoicePack speechVoicePack = SpeechVoicePack::Male;
    AnnouncementLanguage announcementLanguage = AnnouncementLanguage::Chinese;
    bool announcementLanguageOverride = false;
    // The custom start bar as the audio thread's display reads it.
    std::atomic<bool> displayUsesCustomStart { false };
    std::atomic<int32_t> displayCustomStart { 1 };

    // Working state. The analysis has a lock of its own that is held only to copy or
    // swap it; the audio thread only tries it and skips the block's work when it is busy.
    AnalysisSnapshot analysis;
    mutable juce::CriticalSection analysisLock;
    std::vector<GeneratedCue> generatedCues;
    mutable juce::CriticalSection generatedCuesLock;
    std::vector<CuePreviewRow> cuePreviewRows;
    int32_t cuePreviewRevision = 0;
    WorkflowSnapshot workflow;
    DisplaySnapshot display;
    int32_t cueSlotId = 0;
    std::atomic<double> currentSampleRate { 44100.0 };
    HostKind hostKind = HostKind::Generic;
    TimelineRecorder recorder;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };
    std::unique_ptr<juce::AudioBuffer<float>> previewBuffer;
    bool previewReady = false;

    // Atomics and flags. The two shared ones outlive the processor so that a job that
    // ends after destruction only touches them.
    std::shared_ptr<std::atomic<bool>> asyncAlive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> asyncSuspended { false };
    std::shared_ptr<std::atomic<int32_t>> trackedJobCount = std::make_shared<std::atomic<int32_t>> (0);
    std::atomic<bool> generationRequested { false };
    std::atomic<bool> regenerationPending { false };
    std::atomic<int32_t> generationStartedCount { 0 };
    std::atomic<int32_t> generationFinishedCount { 0 };
    std::atomic<int32_t> cuePreviewRequestSerial { 0 };
    std::atomic<bool> cuePreviewBusy { false };
    std::atomic<int32_t> previewEpoch { 0 };
    std::atomic<bool> previewMuted { false };
    std::atomic<bool> requestInFlight { false };

    // Recording pass control.
    mutable juce::CriticalSection transportLock;
    BarTracker displayBarTracker;
    bool lastPollPlaying = false;
    bool activePassLogged = false;
    std::atomic<bool> finalizeScheduled { false };
    // The values the display texts show, so the texts are rebuilt only when they change.
    std::optional<double> shownBpm;
    std::optional<std::pair<int, int>> shownTimeSig;
    bool displayTextsShown = false;

    // Locks (recursive, priority-inheriting). Order: transport before display;
    // preview released before state.
    mutable juce::CriticalSection stateLock;
    mutable juce::CriticalSection cuePreviewLock;
    mutable juce::CriticalSection displayLock;
    mutable juce::CriticalSection previewLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TollbellAudioProcessor)
};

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
} // namespace WorkflowMessages

} // namespace tollbell
