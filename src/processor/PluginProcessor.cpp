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
constexpr int destructorJobWaitMs = 6000;
constexpr int destructorUpdateCheckWaitMs = 6000;
} // namespace

juce::AudioProcessor::BusesProperties TollbellAudioProcessor::makeBusesProperties()
{
    // The cues (and the click, while the click's own output is not in use), and the click on
    // an output of its own, off until the host or the user turns it on, as aux outputs are.
    return BusesProperties().withOutput ("Cues", juce::AudioChannelSet::stereo(), true).withOutput ("Click", juce::AudioChannelSet::stereo(), false);
}

TollbellAudioProcessor::TollbellAudioProcessor (std::optional<HostTraits> hostOverride)
    : juce::AudioProcessor (makeBusesProperties()),
      host (hostOverride ? *hostOverride : detectHost (wrapperType))
{
    if (positionDetail != nullptr)
        positionDetail->owner = this;
    formatManager.registerBasicFormats();
    recordingPass.onTimelineRecorded = [this] { startSpeechGeneration(); };

    juce::String startLine;
    startLine << "Tollbell " << TOLLBELL_VERSION_STRING << " buildId=" << TOLLBELL_BUILD_NUMBER << " host=" << host.shortName
              << " recordEngine=" << host.recordEngineId;
    if (host.linuxName != nullptr)
        startLine << " linuxHost=" << host.linuxName << " pass=" << (host.recordsPasses ? host.passEngineId : "midi-only");
    DiagnosticLog::getInstance().log (startLine, "app");

    setWorkflowState (WorkflowState::Idle, WorkflowMessages::exportHint());

    if (! session.isLanguageOverridden())
        setAnnouncementLanguage (UiLocale::isEnglish() ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese);
}

void TollbellAudioProcessor::signalShutdownToJobs()
{
    jobs.suspend();
    ++editorSession;
    ++previewEpoch;
    generation.signalStop();
    ++cuePreviewRequestSerial;
    cuePreviewBusy = false;
    requestInFlight = false;
    generation.dropAnotherRequest();
    recordingPass.abandon();
}

TollbellAudioProcessor::~TollbellAudioProcessor()
{
    signalShutdownToJobs();
    updateChecker.cancelAndWait (destructorUpdateCheckWaitMs);
    generation.stopAndWaitForTheJob(); // the job reads this instance: it ends before the instance does
    // So do the other jobs (preview load, cue list, report): each may read this instance, so
    // none may outlive it. Each checks its token at every step that can take long, so the
    // wait is short; it is never cut off.
    while (! jobs.waitForAll (destructorJobWaitMs))
        DiagnosticLog::getInstance().log ("Closing waits for " + juce::String (jobs.running()) + " background job(s) to end", "app");
    clearThumbnails();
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
    generation.waitForExit (editorCloseJobWaitMs);

    // Only what the closing editor asked for is gone: the instance goes on sounding,
    // polling and finishing its own work with its window closed.
    settleCancelledGeneration();
    jobs.resume();
    if (rowsWereBeingBuilt)
        scheduleRebuildCuePreview(); // the rebuild that the close cancelled
    if (getWorkflowSnapshot().previewLoading)
        loadPreviewFromOutput(); // the load that the close cancelled
}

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

    // Each output off, mono or stereo.
    for (const auto& set : layouts.outputBuses)
        if (! (set.isDisabled() || set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo()))
            return false;
    return true;
}

juce::AudioProcessorEditor* TollbellAudioProcessor::createEditor()
{
    jobs.resume();
    return new TollbellAudioProcessorEditor (*this);
}

void TollbellAudioProcessor::prepareToPlay (double sampleRate, int)
{
    jobs.resume();
    if (! ProjectTimeline::isSupportedSampleRate (sampleRate))
    {
        refuseHostSampleRate (sampleRate);
        return;
    }
    currentSampleRate = sampleRate;
    // After a refused rate, the error it left is replaced by what the new rate means.
    session.hostRateChanged (sampleRate, hostRateRefused.exchange (false));
}

void TollbellAudioProcessor::releaseResources()
{
    // The preview is the session's output, not a playback resource: hosts release and
    // prepare again on every buffer-size change, and the cues must still sound after it.
}

} // namespace tollbell

// The plug-in framework's factory entry.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new tollbell::TollbellAudioProcessor(); }
