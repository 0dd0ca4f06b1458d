/*
 * Drives a recording pass from the audio thread's per-block poll and finishes it on the message
 * thread. `poll` tries `transportLock` and repairs the host position as the host traits ask. It
 * then updates and try-publishes the display, starts, observes and ends the recorder, and pushes
 * numeric events into a fixed queue. A 10 ms timer calls `handOver`, which logs those events and
 * marks the session active. While `finishing` is set, it copies and resets the recorder under the
 * lock, then turns the copy into the session's analysis or into a failure state. `passSerial` and
 * `droppedThrough` make an abandoned pass's events only log.
 */
#include "processor/RecordingPass.h"

#include "processor/WorkflowMessages.h"

#include "locale/UiLocale.h"
#include "support/DiagnosticLog.h"
#include "timeline/HostProfile.h"

namespace tollbell
{

namespace
{
// `atProjectStartStopped` treats host samples 0 to 2048 as being at the project start.
constexpr int64_t projectStartWindow = 2048;

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// This prefers the sample count and otherwise rounds seconds times rate: 1.5 s at 48000 gives
// 72000. Without both, or with a rate of 0, it gives no sample.
std::optional<int64_t> hostSampleOf (const juce::AudioPlayHead::PositionInfo& position, double rate)
{
    if (const auto samples = position.getTimeInSamples())
        return static_cast<int64_t> (*samples);
    if (const auto seconds = position.getTimeInSeconds(); seconds && rate > 0.0)
        return roundToInt64 (*seconds * rate);
    return std::nullopt;
}

constexpr int handOverIntervalMs = 10;
} // namespace

RecordingPass::RecordingPass (Session& s, BackgroundJobs& j, const HostTraits& traits, const std::atomic<double>& rate)
    : session (s),
      jobs (j),
      host (traits),
      hostRate (rate)
{
    recorder.setHost (host);
    recorder.resetToIdle();
    // Without a message manager no timer runs, and `handOver` must be called directly.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (handOverIntervalMs);
}

RecordingPass::~RecordingPass() { stopTimer(); }

DisplaySnapshot RecordingPass::display() const
{
    const juce::ScopedLock sl (displayLock);
    return displayRecord;
}

void RecordingPass::setRecorderClock (TimelineRecorder::MillisecondCounter counter)
{
    const juce::ScopedLock sl (transportLock);
    // A fresh recorder does not know the host, so `setHost` follows it.
    recorder = TimelineRecorder (std::move (counter));
    recorder.setHost (host);
}

void RecordingPass::pollWithoutPosition() noexcept
{
    if (jobs.isSuspended() || onMessageThread())
        return;
    const juce::ScopedTryLock transport (transportLock);
    // A running pass keeps its own view of playing, and a busy lock skips the update.
    if (transport.isLocked() && ! recorder.isActive())
        lastPollPlaying = false;
}

void RecordingPass::dropPassLocked()
{
    recorder.resetToIdle();
    passRunning = false;
    finishing = false;
    activePassHandedOver = false;
    // Events of this pass and all earlier ones now only log in `handOver`, and clearing
    // `finishing` keeps `finishEndedPass` from adopting them.
    droppedThrough = passSerial;
}

void RecordingPass::reset()
{
    {
        const juce::ScopedLock sl (transportLock);
        dropPassLocked();
        barStarts.reset();
        quarterNotes.reset();
        lastPollPlaying = false;
    }
    // Unlike `abandon`, the state saved before the pass is forgotten, not restored.
    session.forgetStateBeforePass();
}

void RecordingPass::abandon()
{
    {
        const juce::ScopedLock sl (transportLock);
        dropPassLocked();
    }
    session.restoreStateBeforePass();
}

void RecordingPass::abandonForImport()
{
    {
        const juce::ScopedLock sl (transportLock);
        // Without an active pass this returns without logging or touching the session.
        if (! recorder.isActive())
            return;
        dropPassLocked();
    }
    DiagnosticLog::getInstance().log ("Aborting active recording pass for MIDI import", "import");
    session.restoreStateBeforePass();
}

void RecordingPass::updateDisplay (const juce::AudioPlayHead::PositionInfo& position, std::optional<int64_t> hostSample,
                                   const ProjectTimeline* timeline, bool passActive) noexcept
{
    // Only the working copy is written here; `publishDisplay` copies it out.
    auto& d = workingDisplay;
    const bool playing = position.getIsPlaying();
    d.isPlaying = playing;
    d.hostSample = hostSample.value_or (-1);

    if (const auto bpm = position.getBpm())
        d.bpmValue = *bpm;
    d.bpmValid = position.getBpm().hasValue();
    const auto sig = position.getTimeSignature();
    d.timeSigValid = sig.hasValue();
    if (sig)
    {
        d.timeSigNumerator = sig->numerator;
        d.timeSigDenominator = sig->denominator;
    }

    const auto count = position.getBarCount();
    // For example, stopped at host sample 1000 with a bar count giving bar 1, no timeline and no
    // pass, this is true.
    d.atProjectStartStopped = host.recordsPasses && timeline == nullptr && ! playing && ! passActive && hostSample
                              && *hostSample < projectStartWindow + 1 && (! count || hostBarFromCount (*count) < 2);

    auto clearBar = [&d]
    {
        d.displayBar = d.projectBar = 0;
        d.displayBarIsRelative = false;
    };

    // While stopped, the bar tracker restarts and no beat or bar is shown.
    if (! playing)
    {
        d.beatPositionValid = false;
        d.barOutsideAnalysis = false;
        displayBarTracker.reset (true);
        clearBar();
        return;
    }

    const auto ppq = position.getPpqPosition();
    // A missing PPQ keeps the last beat position but marks it invalid.
    d.beatPosition = ppq.orFallback (d.beatPosition);
    d.beatPositionValid = ppq.hasValue();
    d.barOutsideAnalysis = false;
    d.displayBarValid = false;

    // Bars come only from an adopted timeline, so none are shown before one exists or during a
    // pass.
    if (timeline == nullptr || passActive)
    {
        clearBar();
        return;
    }
    // A host position past the analysed length, or a bar past its last bar, flags the display as
    // outside the analysis.
    if (hostSample && HostProfile::Preview::mapSampleToPreviewIndex (host, *hostSample, timeline) >= timeline->totalSamples)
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

    const auto bar = HostProfile::resolveDisplayBar (host, position, timeline, hostSample.value_or (0), hostSample.has_value(), displayBarTracker);
    if (! bar)
    {
        clearBar();
        return;
    }

    d.projectBar = *bar;
    int32_t shown = *bar;
    // For example, bar 10 counted from 8 shows 3. Bar 5 counted from 8 would be -2, so it shows 0
    // and `displayBarValid` stays false.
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

void RecordingPass::publishDisplay() noexcept
{
    // A reader copying the record makes this block skip publishing; the next one does.
    const juce::ScopedTryLock sl (displayLock);
    if (sl.isLocked())
        displayRecord = workingDisplay;
}

void RecordingPass::poll (const juce::AudioPlayHead::PositionInfo& pos, bool requestInFlight, bool nonRealtime,
                          std::optional<double> barBeat) noexcept
{
    // The message thread and suspended jobs never poll, so the recorder is only advanced from
    // audio threads.
    if (jobs.isSuspended() || onMessageThread())
        return;
    const juce::ScopedTryLock transport (transportLock);
    if (! transport.isLocked())
        return; // the message thread is copying or resetting the recorder: the next block polls
    pollLocked (pos, requestInFlight, nonRealtime, barBeat);
    publishDisplay();
}

void RecordingPass::pollLocked (const juce::AudioPlayHead::PositionInfo& pos, bool requestInFlight, bool nonRealtime,
                                std::optional<double> barBeat) noexcept
{
    // A host that does not report its bar starts gets them followed from its signature.
    const auto sane = HostProfile::withinLimits (pos);
    // Quarter notes are rebuilt from samples only for hosts that need it. `barBeat` is turned into
    // quarters into the bar when the host gave one.
    const auto integrated =
        host.quarterNotesFromSamples ? quarterNotes.repair (
            sane, hostRate.load(), barBeat ? HostProfile::quartersIntoBar (host, *barBeat, sane.getTimeSignature()) : std::nullopt)
                                     : juce::AudioPlayHead::PositionInfo {};
    const auto& reported = host.quarterNotesFromSamples ? integrated : sane;
    // `position` points at the last repair stage the host uses: bar starts, else quarter notes,
    // else the limited position.
    const auto followed = host.followBarStarts ? barStarts.repair (reported) : juce::AudioPlayHead::PositionInfo {};
    const auto* position = host.followBarStarts ? &followed : &reported;

    const double rate = hostRate.load();
    const bool playing = position->getIsPlaying();
    const auto hostSample = hostSampleOf (*position, rate);

    // The display only tries the analysis: when a reader holds it, this block's display
    // goes without the timeline's bars.
    if (! session.tryWithTimeline ([&] (const ProjectTimeline* timeline) { updateDisplay (*position, hostSample, timeline, recorder.isActive()); }))
        updateDisplay (*position, hostSample, nullptr, recorder.isActive());

    // Whether a pass may start is decided from values this thread reads without a lock, so
    // no reader of the analysis can keep the first blocks of the project from arming it. An
    // offline bounce is not a playback pass: it never starts a recording, and neither does a
    // transport that plays while the last pass is still being finished.
    const bool armed = host.recordsPasses && ! session.hasTimelineNow() && ! requestInFlight && ! nonRealtime && ! finishing.load();

    if (armed && playing)
    {
        // The serial is raised before the event, so this pass's events carry the new number.
        if (recorder.beginPassIfAtStart (*position, hostSample.value_or (0), rate))
        {
            ++passSerial;
            activePassHandedOver = false;
            passRunning = true;
            handOverEvent ({ Event::Kind::started, passSerial, juce::Time::currentTimeMillis(), recorder.startSample(), 0, 0, 0, rate });
        }
        // The recorder observes only while armed and playing.
        if (recorder.isActive())
            recorder.observe (*position, hostSample, rate);
    }

    const bool wasActive = recorder.isActive();
    // `followTransport` compares this block's playing with the last poll's, and may end the pass.
    recorder.followTransport (playing, lastPollPlaying, rate);
    lastPollPlaying = playing;

    // The active event is handed over once per pass, guarded by `activePassHandedOver`.
    if (recorder.isActive() && ! activePassHandedOver)
    {
        activePassHandedOver = true;
        handOverEvent (
            { Event::Kind::active, passSerial, juce::Time::currentTimeMillis(), recorder.startSample(), recorder.eventCount(), 0, 0, rate });
    }
    // An end is a change from active to inactive with `hasEnded`. Setting `finishing` then blocks
    // arming until the message thread finishes the pass.
    if (wasActive && ! recorder.isActive() && recorder.hasEnded())
    {
        passRunning = false;
        finishing = true;
        handOverEvent ({ Event::Kind::ended, passSerial, juce::Time::currentTimeMillis(), recorder.reachedSample(),
                         static_cast<int32_t> (recorder.recordedBoundaries().size()), static_cast<int32_t> (recorder.recordedBarEvents().size()),
                         recorder.polls(), recorder.passRate() });
    }
}

void RecordingPass::handOverEvent (const Event& event) noexcept
{
    // The push fails when all 64 slots are full.
    if (! events.push (event))
        ++eventsLost; // the message thread is stalled; the finish still runs from `finishing`
}

void RecordingPass::logEvent (const Event& e) const
{
    const auto when = juce::Time (e.timeMs);
    juce::String line;
    switch (e.kind)
    {
    case Event::Kind::started:
        line << "pass start engine=" << host.passEngineId << " sample=" << static_cast<juce::int64> (e.sample)
             << " bar=1 rate=" << juce::String (e.rate, 1);
        DiagnosticLog::getInstance().log (line, "record", when);
        return;
    case Event::Kind::active:
        line << "RecordPass active engine=" << host.passEngineId << " startSample=" << static_cast<juce::int64> (e.sample) << " events=" << e.count;
        DiagnosticLog::getInstance().log (line, "state", when);
        return;
    case Event::Kind::ended:
        line << "pass end engine=" << host.recordEngineId << " boundaries=" << e.count << " events=" << e.events
             << " maxSample=" << static_cast<juce::int64> (e.sample) << " polls=" << e.polls;
        DiagnosticLog::getInstance().log (line, "record", when);
        return;
    }
}

void RecordingPass::handOver()
{
    Event event;
    while (events.pop (event))
    {
        logEvent (event);
        // Events of dropped passes, or any taken while suspended, only log. Only an active event
        // changes the session.
        if (event.pass <= droppedThrough.load() || jobs.isSuspended())
            continue;
        if (event.kind == Event::Kind::active)
            session.enterRecordingActive();
    }
    if (const auto lost = eventsLost.exchange (0); lost > 0)
        DiagnosticLog::getInstance().log ("pass events lost=" + juce::String (lost), "record");
    // This is checked on every call, not on an ended event, so the finish still runs when that
    // event was lost.
    if (finishing.load() && ! jobs.isSuspended())
        finishEndedPass();
}

void RecordingPass::finishEndedPass()
{
    // The recorder is copied under the lock and reset at once; everything slow (the
    // repairs, the adoption, the log lines, the generation it starts) runs on the copy
    // while the audio thread polls on.
    TimelineRecorder pass;
    {
        const juce::ScopedLock sl (transportLock);
        // An abandon or reset since the end may have cleared `finishing` or idled the recorder.
        // The copy is then skipped.
        if (! finishing.load() || ! recorder.hasEnded())
            return;
        pass = recorder;
        recorder.resetToIdle();
    }

    session.forgetStateBeforePass();
    // The current host rate is used when positive, and otherwise the rate the pass ran at.
    const double rate = hostRate.load() > 0.0 ? hostRate.load() : pass.passRate();
    pass.ensureBarAnchorBeforeEnd();
    pass.extendByWallClock (rate);
    auto timeline = pass.finalizeTimeline (rate);
    if (timeline && ! timeline->isWithinLimits())
        timeline.reset(); // what a pass records obeys the limits a file or a state does
    const auto eventCount = pass.eventCount();

    if (timeline)
    {
        AnalysisSnapshot snapshot;
        snapshot.timeline = *timeline;
        snapshot.recordedAtMs = juce::Time::currentTimeMillis();
        snapshot.barEventCount = eventCount;
        session.adoptAnalysis (snapshot);
        // `finishing` is cleared only after adoption, so `isIdleNow` stays false until the session
        // holds the analysis.
        finishing = false;

        juce::String ok;
        ok << "pass ok engine=" << host.passEngineId << " events=" << snapshot.barEventCount
           << " samples=" << static_cast<juce::int64> (timeline->totalSamples);
        DiagnosticLog::getInstance().log (ok, "record");
        DiagnosticLog::getInstance().log (snapshot.buildSummaryText().replace ("\n", " | "), "record");
        logDebugLines (snapshot, "record");

        // The callback runs only if the session really holds a timeline after adoption.
        if (session.hasTimeline() && onTimelineRecorded)
            onTimelineRecorded();
        return;
    }
    // A failed pass also clears `finishing`, so the next pass can arm.
    finishing = false;

    juce::String fail;
    fail << "pass fail engine=" << host.passEngineId << " events=" << eventCount << " maxSample=" << static_cast<juce::int64> (pass.reachedSample())
         << " startSample=" << static_cast<juce::int64> (pass.startSample()) << " polls=" << pass.polls()
         << " rate=" << juce::String (hostRate.load(), 1);
    DiagnosticLog::getInstance().log (fail, "record");
    DiagnosticLog::getInstance().log ("finalizeTimeline failed", "record");

    // With an earlier timeline still held, the failure shows as an error; without one, the session
    // returns to idle with the export hint.
    if (session.hasTimeline())
        session.setState (WorkflowState::Error, WorkflowMessages::recordingFailed());
    else
        session.setState (WorkflowState::Idle, WorkflowMessages::exportHint());
}

} // namespace tollbell
