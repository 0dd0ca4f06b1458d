#pragma once

#include "cues/CueOptions.h"
#include "processor/SessionEnums.h"
#include "processor/SessionSnapshots.h"
#include "timeline/AnalysisSnapshot.h"
#include "timeline/HostKind.h"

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
    HostKind getHostKind() const noexcept { return hostKind; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }
    bool isAnnouncementLanguageOverridden() const;

    //==========================================================================
    // Workflow.
    void setWorkflowState (WorkflowState state, const juce::String& message);
    void postAsync (std::function<void()> function);
    void launchTracked (std::function<void()> function);

    void setAnnouncementLanguage (AnnouncementLanguage language);

    int getTrackedJobCount() const noexcept { return trackedJobCount->load(); }

private:
    static BusesProperties makeBusesProperties();
    bool waitForTrackedJobs (int timeoutMs) const;
    void signalShutdownToJobs();

    // Render settings (stateLock).
    BarReadingMode barReadingMode = BarReadingMode::Standard;
    BarCueOptions barCueOptions;
    PreviewCueOptions previewCueOptions;
    SpeechVoicePack speechVoicePack = SpeechVoicePack::Male;
    AnnouncementLanguage announcementLanguage = AnnouncementLanguage::Chinese;
    bool announcementLanguageOverride = false;

    // Working state.
    AnalysisSnapshot analysis;
    WorkflowSnapshot workflow;
    DisplaySnapshot display;
    int32_t cueSlotId = 0;
    std::atomic<double> currentSampleRate { 44100.0 };
    HostKind hostKind = HostKind::Generic;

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
}

} // namespace tollbell
