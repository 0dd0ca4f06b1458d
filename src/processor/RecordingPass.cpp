#include "processor/RecordingPass.h"

#include "processor/WorkflowMessages.h"

#include "locale/UiLocale.h"
#include "support/DiagnosticLog.h"
#include "timeline/HostProfile.h"

namespace tollbell
{

namespace
{
constexpr int64_t projectStartWindow = 2048;

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

std::optional<int64_t> hostSampleOf (const juce::AudioPlayHead::PositionInfo& position, double rate)
{
    if (const auto samples = position.getTimeInSamples())
        return static_cast<int64_t> (*samples);
    if (const auto seconds = position.getTimeInSeconds(); seconds && rate > 0.0)
        return roundToInt64 (*seconds * rate);
    return std::nullopt;
}

// The display's tempo text: the integer part when the tempo is within 0.01 of it,
// else one decimal.
juce::String displayTempoText (double bpm)
{
    const double whole = std::trunc (bpm);
    if (std::abs (bpm - whole) < 0.01 || ! std::isfinite (bpm))
        return juce::String (static_cast<juce::int64> (roundToInt64 (whole)));
    return juce::String (bpm, 1);
}
} // namespace

RecordingPass::RecordingPass (Session& s, BackgroundJobs& j, HostKind kind, std::optional<LinuxHost> linuxHost, const std::atomic<double>& rate)
    : session (s),
      jobs (j),
      hostKind (kind),
      recordsPasses (kind == HostKind::Cubase || (linuxHost && linuxHost->recordsPasses)),
      engineId (recordsPasses && kind != HostKind::Cubase ? linuxHost->engineId : hostRecordEngineId (kind)),
      followBarStarts (linuxHost && linuxHost->followBarStarts),
      quarterNotesFromSamples (linuxHost && linuxHost->quarterNotesFromSamples),
      hostRate (rate)
{
    recorder.hostKind = hostKind;
    recorder.resetToIdle();
}

DisplaySnapshot RecordingPass::display() const
{
    const juce::ScopedLock sl (displayLock);
    return displayRecord;
}

bool RecordingPass::isActive() const
{
    const juce::ScopedLock sl (transportLock);
    return recorder.active;
}

bool RecordingPass::isIdleNow() const
{
    const juce::ScopedTryLock transport (transportLock);
    return transport.isLocked() && ! recorder.active;
}

void RecordingPass::setRecorderClock (TimelineRecorder::MillisecondCounter counter)
{
    const juce::ScopedLock sl (transportLock);
    recorder = TimelineRecorder (std::move (counter));
    recorder.hostKind = hostKind;
}

void RecordingPass::pollWithoutPosition()
{
    if (jobs.isSuspended() || onMessageThread())
        return;
    const juce::ScopedLock transport (transportLock);
    if (! recorder.active)
        lastPollPlaying = false;
    finishRecordingIfNeeded();
}

void RecordingPass::reset()
{
    const juce::ScopedLock sl (transportLock);
    recorder.resetToIdle();
    barStarts.reset();
    quarterNotes.reset();
    lastPollPlaying = false;
    activePassLogged = false;
}

void RecordingPass::abandon()
{
    const juce::ScopedLock sl (transportLock);
    abandonLocked();
}

void RecordingPass::abandonForImport()
{
    const juce::ScopedLock sl (transportLock);
    if (! recorder.active)
        return;
    DiagnosticLog::getInstance().log ("Aborting active recording pass for MIDI import", "import");
    abandonLocked();
}

void RecordingPass::updateDisplay (const juce::AudioPlayHead::PositionInfo& position, std::optional<int64_t> hostSample,
                                   const ProjectTimeline* timeline, bool passActive)
{
    const juce::ScopedLock sl (displayLock);
    auto& d = displayRecord;
    const bool playing = position.getIsPlaying();
    d.isPlaying = playing;
    d.hostSample = hostSample.value_or (-1);

    // Texts are rebuilt only when the value they show changes.
    const auto bpm = position.getBpm();
    const std::optional<double> bpmShown = bpm ? std::optional<double> (*bpm) : std::nullopt;
    if (! displayTextsShown || bpmShown != shownBpm)
    {
        d.displayBpm = bpm ? displayTempoText (*bpm) : juce::String ("--");
        shownBpm = bpmShown;
    }
    if (bpm)
    {
        d.bpmValue = *bpm;
        d.bpmValid = true;
    }
    else
    {
        d.bpmValid = false;
    }

    const auto sig = position.getTimeSignature();
    const std::optional<std::pair<int, int>> sigShown =
        sig ? std::optional<std::pair<int, int>> ({ sig->numerator, sig->denominator }) : std::nullopt;
    if (! displayTextsShown || sigShown != shownTimeSig)
    {
        d.displayTimeSig = sig ? juce::String (sig->numerator) + "/" + juce::String (sig->denominator) : juce::String ("--/--");
        shownTimeSig = sigShown;
    }
    displayTextsShown = true;

    const auto count = position.getBarCount();
    d.atProjectStartStopped = recordsPasses && timeline == nullptr && ! playing && ! passActive && hostSample && *hostSample < projectStartWindow + 1
                              && (! count || hostBarFromCount (*count) < 2);

    auto clearBar = [&d]
    {
        d.displayBar = d.projectBar = 0;
        d.displayBarIsRelative = false;
    };

    if (! playing)
    {
        d.beatPositionValid = false;
        d.barOutsideAnalysis = false;
        displayBarTracker.reset (true);
        clearBar();
        return;
    }

    const auto ppq = position.getPpqPosition();
    d.beatPosition = ppq.orFallback (d.beatPosition);
    d.beatPositionValid = ppq.hasValue();
    d.barOutsideAnalysis = false;
    d.displayBarValid = false;

    if (timeline == nullptr || passActive)
    {
        clearBar();
        return;
    }
    if (hostSample && HostProfile::Preview::mapSampleToPreviewIndex (hostKind, *hostSample, timeline) >= timeline->totalSamples)
    {
        d.barOutsideAnalysis = true;
        clearBar();
        return;
    }
    if (count && hostBarFromCount (*count) > timeline->totalBars)
    {
        d.barOutsideAnalysis = true;
        clearBar();
        return;
    }

    const auto bar =
        HostProfile::resolveDisplayBar (hostKind, position, timeline, hostSample.value_or (0), hostSample.has_value(), displayBarTracker);
    if (! bar)
    {
        clearBar();
        return;
    }

    d.projectBar = *bar;
    int32_t shown = *bar;
    if (const auto countsFrom = session.displayCountsFrom())
    {
        d.displayBarIsRelative = true;
        shown = *bar - *countsFrom + 1;
        if (shown < 1)
        {
            d.displayBar = 0;
            return;
        }
    }
    else
    {
        d.displayBarIsRelative = false;
    }
    d.displayBar = shown;
    d.displayBarValid = true;
}

void RecordingPass::poll (const juce::AudioPlayHead::PositionInfo& pos, bool requestInFlight, bool nonRealtime)
{
    if (jobs.isSuspended() || onMessageThread())
        return;

    const juce::ScopedLock transport (transportLock);
    // A host that does not report its bar starts gets them followed from its signature.
    const auto integrated = quarterNotesFromSamples ? quarterNotes.repair (pos, hostRate.load()) : juce::AudioPlayHead::PositionInfo {};
    const auto& reported = quarterNotesFromSamples ? integrated : pos;
    const auto followed = followBarStarts ? barStarts.repair (reported) : juce::AudioPlayHead::PositionInfo {};
    const auto* position = followBarStarts ? &followed : &reported;

    const double rate = hostRate.load();
    const bool playing = position->getIsPlaying();
    const auto hostSample = hostSampleOf (*position, rate);

    // The analysis is only tried: when the message thread is swapping it, this poll
    // proceeds as if there were none. It is released before the pass is finished, which
    // takes stateLock (see the lock order).
    bool hasTimeline = false;
    const bool analysisKnown = session.tryWithTimeline (
        [&] (const ProjectTimeline* timeline)
        {
            hasTimeline = timeline != nullptr;
            updateDisplay (*position, hostSample, timeline, recorder.active);
        });
    if (! analysisKnown)
        updateDisplay (*position, hostSample, nullptr, recorder.active);

    // An offline bounce is not a playback pass: it never starts a recording.
    const bool armed = recordsPasses && analysisKnown && ! hasTimeline && ! requestInFlight && ! nonRealtime;

    if (armed || recorder.active)
    {
        if (armed && playing && ! recorder.active && ! recorder.wasPlaying)
        {
            recorder.barTracker.update (*position);
            const auto start = hostSample.value_or (0);
            if (TimelineRecorder::isPassStartPosition (*position, start))
            {
                const auto startSample = std::max<int64_t> (start, 0);
                recorder.beginPass (*position, startSample, rate);
                juce::String line;
                line << "pass start engine=" << engineId << " sample=" << static_cast<juce::int64> (startSample)
                     << " bar=1 rate=" << juce::String (rate, 1);
                DiagnosticLog::getInstance().log (line, "record");
            }
        }

        if (armed && playing && recorder.active)
            recorder.observe (*position, hostSample, rate);
    }

    if (recorder.active)
    {
        if (! playing && recorder.wasPlaying)
        {
            recorder.endPass (rate);
            recorder.wasPlaying = false;
        }
        else
        {
            recorder.wasPlaying = playing;
            if (recorder.active && lastPollPlaying && ! playing)
                recorder.endPass (recorder.sampleRate);
        }
    }
    else
    {
        recorder.wasPlaying = playing;
    }
    lastPollPlaying = playing;

    finishRecordingIfNeeded();
}

void RecordingPass::finishRecordingIfNeeded()
{
    if (jobs.isSuspended())
    {
        abandonLocked();
        return;
    }

    auto eventCount = [this] { return static_cast<int> (! recorder.boundaries.empty() ? recorder.boundaries.size() : recorder.barEvents.size()); };

    if (recorder.active)
    {
        if (! activePassLogged)
        {
            activePassLogged = true;
            juce::String line;
            line << "RecordPass active engine=" << engineId << " startSample=" << static_cast<juce::int64> (recorder.passStartSample)
                 << " events=" << eventCount();
            DiagnosticLog::getInstance().log (line, "state");
        }
        // Written only when the state changes, so a running pass allocates nothing per block.
        session.enterRecordingActive();
        return;
    }

    activePassLogged = false;
    if (! recorder.passEnded)
        return;

    if (! onMessageThread())
    {
        if (! finalizeScheduled.exchange (true))
            jobs.post (
                [this, alive = jobs.token()]
                {
                    finalizeScheduled = false;
                    if (! alive->load())
                        return;
                    const juce::ScopedLock sl (transportLock);
                    finishRecordingIfNeeded();
                });
        return;
    }

    session.forgetStateBeforePass();
    const double rate = hostRate.load() > 0.0 ? hostRate.load() : recorder.sampleRate;
    recorder.ensureBarAnchorBeforeEnd();
    recorder.extendByWallClock (rate);
    const auto timeline = recorder.finalizeTimeline (rate);
    const auto engine = engineId;

    if (timeline)
    {
        AnalysisSnapshot snapshot;
        snapshot.timeline = *timeline;
        snapshot.recordedAtMs = juce::Time::currentTimeMillis();
        snapshot.barEventCount = eventCount();
        session.adoptAnalysis (snapshot);
        recorder.resetToIdle();

        juce::String ok;
        ok << "pass ok engine=" << engine << " events=" << snapshot.barEventCount << " samples=" << static_cast<juce::int64> (timeline->totalSamples);
        DiagnosticLog::getInstance().log (ok, "record");
        DiagnosticLog::getInstance().log (snapshot.buildSummaryText().replace ("\n", " | "), "record");
        logDebugLines (snapshot, "record");

        if (session.hasTimeline() && onTimelineRecorded)
            onTimelineRecorded();
        return;
    }

    juce::String fail;
    fail << "pass fail engine=" << engine << " events=" << eventCount() << " maxSample=" << static_cast<juce::int64> (recorder.maxSample)
         << " startSample=" << static_cast<juce::int64> (recorder.passStartSample) << " polls=" << recorder.pollCount
         << " rate=" << juce::String (hostRate.load(), 1);
    DiagnosticLog::getInstance().log (fail, "record");
    recorder.resetToIdle();
    DiagnosticLog::getInstance().log ("finalizeTimeline failed", "record");

    if (session.hasTimeline())
        session.setState (WorkflowState::Error, WorkflowMessages::recordingFailed());
    else
        session.setState (WorkflowState::Idle, WorkflowMessages::exportHint());
}

void RecordingPass::abandonLocked()
{
    recorder.resetToIdle();
    activePassLogged = false;
    session.restoreStateBeforePass();
}

} // namespace tollbell
