#pragma once

#include "processor/BackgroundJobs.h"
#include "processor/Session.h"
#include "processor/SessionSnapshots.h"
#include "support/RealtimeQueue.h"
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
// The audio thread never waits, allocates or builds a text here: it only tries
// transportLock (a busy block skips its poll; the next block sees the same transport),
// publishes the display with a try-lock, and hands what happened (a pass started, became
// active, ended) over as fixed-size records through a preallocated queue. The message
// thread takes them every few milliseconds (a timer, or `handOver` called directly): it
// writes their log lines, sets the session's state and finishes an ended pass, all outside
// any lock the audio thread takes.
//
// Locks: transportLock (the recorder and the poll's state) is tried by the audio thread
// for a whole poll and held by the message thread only to copy or reset the recorder;
// displayLock only guards the published display record while it is copied.
class RecordingPass : private juce::Timer
{
public:
    // A pass is armed in a Steinberg host, or in a Linux host measured to record one.
    RecordingPass (Session& session, BackgroundJobs& jobs, const HostTraits& host, const std::atomic<double>& hostRate);
    ~RecordingPass() override;

    // Message thread, after a recorded timeline was adopted by the session.
    std::function<void()> onTimelineRecorded;

    // Audio thread: one block's poll. `requestInFlight` and `nonRealtime` keep a pass from
    // starting (a report being sent, an offline bounce). Not on the message thread, and
    // not while the jobs are suspended. `barBeat`: the beat within the bar the host gave
    // with this position, where JUCE's client passes it on without it (an LV2 host's).
    void poll (const juce::AudioPlayHead::PositionInfo& position, bool requestInFlight, bool nonRealtime,
               std::optional<double> barBeat = {}) noexcept;
    // A poll without a position (the host gave none): a pass that is not running stops
    // counting as playing.
    void pollWithoutPosition() noexcept;
    // Any thread: true when no pass runs or is being finished.
    bool isIdleNow() const noexcept { return ! passRunning.load() && ! finishing.load(); }

    // Message thread: acts on what the audio thread handed over (its log lines in order,
    // the session's recording state, the finish of an ended pass). The timer calls it.
    void handOver();

    // A pass can start in this host (any thread).
    bool hostRecordsPasses() const noexcept { return host.recordsPasses; }

    DisplaySnapshot display() const;                              // displayLock
    bool isActive() const noexcept { return passRunning.load(); } // any thread

    // A running pass is dropped: the recorder back to idle, the record showing what it
    // showed before the pass. Any thread but the audio thread.
    void abandon();
    // Before a MIDI import: a running pass is dropped (logged). Message thread.
    void abandonForImport();
    // The recorder and the poll's state back to a new instance's (a cleared session).
    void reset();

    // Injectable millisecond counter of the recorder (tests).
    void setRecorderClock (TimelineRecorder::MillisecondCounter counter);

    // What the audio thread hands over: numbers only, written into a preallocated slot.
    struct Event
    {
        enum class Kind : uint8_t
        {
            started, // a pass began at `sample` (bar 1) at `rate`
            active,  // the pass runs from `sample` with `count` bar events so far
            ended    // the transport stopped: `count` boundaries, `events`, `sample` reached, `polls`
        };
        Kind kind = Kind::started;
        uint32_t pass = 0; // the pass it belongs to (1, 2, ...)
        int64_t timeMs = 0;
        int64_t sample = 0;
        int32_t count = 0;
        int32_t events = 0;
        int32_t polls = 0;
        double rate = 0.0;
    };

private:
    void timerCallback() override { handOver(); }
    void pollLocked (const juce::AudioPlayHead::PositionInfo& position, bool requestInFlight, bool nonRealtime,
                     std::optional<double> barBeat) noexcept;
    void handOverEvent (const Event& event) noexcept;
    void logEvent (const Event& event) const;
    void finishEndedPass();
    // With transportLock held: the recorder back to idle; the passes so far never reach
    // the session again.
    void dropPassLocked();
    void updateDisplay (const juce::AudioPlayHead::PositionInfo& position, std::optional<int64_t> hostSample, const ProjectTimeline* timeline,
                        bool passActive) noexcept;
    void publishDisplay() noexcept;

    Session& session;
    BackgroundJobs& jobs;
    const HostTraits host; // whether a pass arms, its engine, the display rule, the position repairs
    BarStartFromSignature barStarts;
    QuarterNotesFromSamples quarterNotes;
    const std::atomic<double>& hostRate;

    mutable juce::CriticalSection transportLock;
    TimelineRecorder recorder;
    bool lastPollPlaying = false;
    bool activePassHandedOver = false;
    uint32_t passSerial = 0; // the pass the recorder holds or held last

    std::atomic<bool> passRunning { false };
    std::atomic<bool> finishing { false };      // a pass ended and the message thread has not finished it yet
    std::atomic<uint32_t> droppedThrough { 0 }; // passes up to this one were abandoned: their events only log
    RealtimeQueue<Event, 64> events;
    std::atomic<int32_t> eventsLost { 0 };

    DisplaySnapshot workingDisplay; // the audio thread's own, under transportLock
    BarTracker displayBarTracker;
    mutable juce::CriticalSection displayLock;
    DisplaySnapshot displayRecord; // the published copy

    JUCE_DECLARE_NON_COPYABLE (RecordingPass)
};

} // namespace tollbell
