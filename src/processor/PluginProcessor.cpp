#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "locale/UiLocale.h"
#include "processor/HostDetection.h"
#include "support/DiagnosticLog.h"

namespace tollbell
{

namespace
{
constexpr int editorCloseJobWaitMs = 3000;
constexpr int destructorThreadWaitMs = 6000;
constexpr int destructorJobWaitMs = 6000;
constexpr int destructorUpdateCheckWaitMs = 6000;
} // namespace

juce::AudioProcessor::BusesProperties TollbellAudioProcessor::makeBusesProperties()
{
    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

TollbellAudioProcessor::TollbellAudioProcessor (std::optional<HostKind> hostKindOverride)
    : juce::AudioProcessor (makeBusesProperties()),
      juce::Thread ("TollbellGeneration")
{
    formatManager.registerBasicFormats();

    hostKind = hostKindOverride.value_or (detectHostKind());
    recorder.hostKind = hostKind;

    juce::String startLine;
    startLine << "Tollbell " << TOLLBELL_VERSION_STRING << " buildId=" << TOLLBELL_BUILD_NUMBER << " host=" << hostShortName (hostKind)
              << " recordEngine=" << hostRecordEngineId (hostKind);
    DiagnosticLog::getInstance().log (startLine, "app");

    recorder.resetToIdle();
    setWorkflowState (WorkflowState::Idle, WorkflowMessages::exportHint());

    if (! announcementLanguageOverride)
        setAnnouncementLanguage (UiLocale::isEnglish() ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese);
}

void TollbellAudioProcessor::signalShutdownToJobs()
{
    jobs.suspend();
    ++editorSession;
    ++previewEpoch;
    signalThreadShouldExit();
    ++cuePreviewRequestSerial;
    cuePreviewBusy = false;
    requestInFlight = false;
    regenerationPending = false;
    finalizeScheduled = false;
    const juce::ScopedLock sl (transportLock);
    abandonRecordingPass();
}

TollbellAudioProcessor::~TollbellAudioProcessor()
{
    signalShutdownToJobs();
    updateChecker.cancelAndWait (destructorUpdateCheckWaitMs);
    stopThread (destructorThreadWaitMs);
    jobs.waitForAll (destructorJobWaitMs);
    thumbnail.clear();
    thumbnailCache.clear();
}

void TollbellAudioProcessor::prepareForShutdown()
{
    DiagnosticLog::getInstance().log ("prepareForShutdown", "app");
    const bool rowsWereBeingBuilt = cuePreviewBusy.load();
    signalShutdownToJobs();
    // A running release check only drops its answer: it touches nothing of this instance,
    // so closing the window does not wait for a slow network.
    updateChecker.cancelAndWait (0);
    juce::PopupMenu::dismissAllActiveMenus();
    jobs.waitForAll (editorCloseJobWaitMs);
    waitForThreadToExit (editorCloseJobWaitMs);

    // Only what the closing editor asked for is gone: the instance goes on sounding,
    // polling and finishing its own work with its window closed.
    settleCancelledGeneration();
    reopenWorkingPeriod();
    if (rowsWereBeingBuilt)
        scheduleRebuildCuePreview(); // the rebuild that the close cancelled
    if (getWorkflowSnapshot().previewLoading)
        loadPreviewFromOutput(); // the load that the close cancelled
}

void TollbellAudioProcessor::reopenWorkingPeriod() { jobs.resume(); }

void TollbellAudioProcessor::requestUpdateCheck (std::function<void (const UpdateCheckResult&)> callback)
{
    updateChecker.request (TOLLBELL_VERSION_STRING, std::move (callback), jobs.token());
}

//==============================================================================
const juce::String TollbellAudioProcessor::getName() const { return "Tollbell"; }
double TollbellAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TollbellAudioProcessor::acceptsMidi() const { return true; }
bool TollbellAudioProcessor::producesMidi() const { return false; }
bool TollbellAudioProcessor::isMidiEffect() const { return false; }
bool TollbellAudioProcessor::hasEditor() const { return true; }
int TollbellAudioProcessor::getNumPrograms() { return 1; }
int TollbellAudioProcessor::getCurrentProgram() { return 0; }
void TollbellAudioProcessor::setCurrentProgram (int) {}
const juce::String TollbellAudioProcessor::getProgramName (int) { return "Default"; }
void TollbellAudioProcessor::changeProgramName (int, const juce::String&) {}

bool TollbellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return true;

    const auto main = layouts.getMainOutputChannelSet();
    return main.isDisabled() || main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* TollbellAudioProcessor::createEditor()
{
    reopenWorkingPeriod();
    return new TollbellAudioProcessorEditor (*this);
}

void TollbellAudioProcessor::prepareToPlay (double sampleRate, int)
{
    reopenWorkingPeriod();
    if (! ProjectTimeline::isSupportedSampleRate (sampleRate))
    {
        refuseHostSampleRate (sampleRate);
        return;
    }
    currentSampleRate = sampleRate;
    markOutputForSampleRate();
}

void TollbellAudioProcessor::releaseResources()
{
    // The preview is the session's output, not a playback resource: hosts release and
    // prepare again on every buffer-size change, and the cues must still sound after it.
}

//==============================================================================
WorkflowSnapshot TollbellAudioProcessor::getWorkflowSnapshot() const
{
    const juce::ScopedLock sl (stateLock);
    return workflow;
}

DisplaySnapshot TollbellAudioProcessor::getDisplaySnapshot() const
{
    const juce::ScopedLock sl (displayLock);
    return display;
}

AnalysisSnapshot TollbellAudioProcessor::getAnalysis() const
{
    const juce::ScopedLock sl (analysisLock);
    return analysis;
}

std::vector<CuePreviewRow> TollbellAudioProcessor::getCuePreviewRows() const
{
    const juce::ScopedLock sl (cuePreviewLock);
    return cuePreviewRows;
}

int32_t TollbellAudioProcessor::getCuePreviewRevision() const
{
    const juce::ScopedLock sl (cuePreviewLock);
    return cuePreviewRevision;
}

std::vector<GeneratedCue> TollbellAudioProcessor::getGeneratedCues() const
{
    const juce::ScopedLock sl (generatedCuesLock);
    return generatedCues;
}

int32_t TollbellAudioProcessor::getCueSlotId() const
{
    const juce::ScopedLock sl (stateLock);
    return cueSlotId;
}

bool TollbellAudioProcessor::isPreviewReady() const { return previewPlayer.isReady(); }
size_t TollbellAudioProcessor::getPreviewMemoryBytes() const { return previewPlayer.memoryBytes(); }
bool TollbellAudioProcessor::isPreviewPlayingTheCueTrack() const { return previewPlayer.playsCueTrack(); }
int TollbellAudioProcessor::getPreviewLength() const { return static_cast<int> (previewPlayer.length()); }

bool TollbellAudioProcessor::isRecordingPassActive() const
{
    const juce::ScopedLock sl (transportLock);
    return recorder.active;
}

void TollbellAudioProcessor::setRecorderClock (TimelineRecorder::MillisecondCounter counter)
{
    const juce::ScopedLock sl (transportLock);
    const auto kind = recorder.hostKind;
    recorder = TimelineRecorder (std::move (counter));
    recorder.hostKind = kind;
}

void TollbellAudioProcessor::setAnnouncementLanguageOverride (bool overridden)
{
    const juce::ScopedLock sl (stateLock);
    announcementLanguageOverride = overridden;
}

bool TollbellAudioProcessor::isAnnouncementLanguageOverridden() const
{
    const juce::ScopedLock sl (stateLock);
    return announcementLanguageOverride;
}

} // namespace tollbell

// The plug-in framework's factory entry.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new tollbell::TollbellAudioProcessor(); }
