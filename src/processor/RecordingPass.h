#pragma once

#include "processor/BackgroundJobs.h"
#include "processor/Session.h"
#include "processor/SessionSnapshots.h"
#include "timeline/BarStartFromSignature.h"
#include "timeline/BarTracker.h"
#include "timeline/HostKind.h"
#include "timeline/QuarterNotesFromSamples.h"
#include "timeline/TimelineRecorder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <optional>

namespace tollbell
{

// The recording pass over the host's transport, and the live display record the same poll
// writes. Each audio block the transport is polled: the display follows it; in a host
// that arms a pass (no analysis yet) a pass starts at the project start, collects the
// transport while it plays and ends when it stops. The recorded timeline becomes the
// session's analysis on the message thread, and `onTimelineRecorded` is called there.
//
// Locks: transportLock (the recorder and the poll's state) is the outermost of the
// instance: it is held by the audio thread for a whole poll and by the message thread
// while a pass is finished or abandoned; the session's locks may be taken under it, and
// displayLock (the display record) after those.
class RecordingPass
{
public:
    // A pass is armed in a Steinberg host, or in a Linux host measured to record one.
    RecordingPass (Session& session, BackgroundJobs& jobs, HostKind hostKind, std::optional<LinuxHost> linuxHost,
                   const std::atomic<double>& hostRate);

    // Message thread, after a recorded timeline was adopted by the session.
    std::function<void()> onTimelineRecorded;

    // Audio thread: one block's poll. `requestInFlight` and `nonRealtime` keep a pass from
    // starting (a report being sent, an offline bounce). Not on the message thread, and
    // not while the jobs are suspended.
    void poll (const juce::AudioPlayHead::PositionInfo& position, bool requestInFlight, bool nonRealtime);
    // A poll without a position (the host gave none): a pass that is not running stops
    // counting as playing, and an ended pass is finished.
    void pollWithoutPosition();
    // Audio thread: true when no pass runs (false too when the transport lock was busy).
    bool isIdleNow() const;

    // A pass can start in this host (any thread).
    bool hostRecordsPasses() const noexcept { return recordsPasses; }

    DisplaySnapshot display() const; // displayLock
    bool isActive() const;           // transportLock

    // A running pass is dropped: the recorder back to idle, the record showing what it
    // showed before the pass. Any thread but the audio thread.
    void abandon();
    // Before a MIDI import: a running pass is dropped (logged). Message thread.
    void abandonForImport();
    // The recorder and the poll's state back to a new instance's (a cleared session).
    void reset();
    // A posted finish not yet run is dropped (its period is closing).
    void dropScheduledFinish() noexcept { finalizeScheduled = false; }

    // Injectable millisecond counter of the recorder (tests).
    void setRecorderClock (TimelineRecorder::MillisecondCounter counter);

private:
    void finishRecordingIfNeeded(); // with transportLock held
    void abandonLocked();           // with transportLock held
    void updateDisplay (const juce::AudioPlayHead::PositionInfo& position, std::optional<int64_t> hostSample, const ProjectTimeline* timeline,
                        bool passActive);

    Session& session;
    BackgroundJobs& jobs;
    const HostKind hostKind;
    const bool recordsPasses;
    const char* const engineId;         // the record engine named in the log
    const bool followBarStarts;         // the host's last bar start is followed from its signature
    const bool quarterNotesFromSamples; // the host's position is integrated from its samples
    BarStartFromSignature barStarts;
    QuarterNotesFromSamples quarterNotes;
    const std::atomic<double>& hostRate;

    mutable juce::CriticalSection transportLock;
    TimelineRecorder recorder;
    bool lastPollPlaying = false;
    bool activePassLogged = false;
    std::atomic<bool> finalizeScheduled { false };

    mutable juce::CriticalSection displayLock;
    DisplaySnapshot displayRecord;
    BarTracker displayBarTracker;
    // The values the display texts show, so the texts are rebuilt only when they change.
    std::optional<double> shownBpm;
    std::optional<std::pair<int, int>> shownTimeSig;
    bool displayTextsShown = false;

    JUCE_DECLARE_NON_COPYABLE (RecordingPass)
};

} // namespace tollbell
