#pragma once

#include "timeline/BarTracker.h"
#include "timeline/HostKind.h"
#include "timeline/ProjectTimeline.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tollbell
{

struct RecordedBarBoundary
{
    int64_t sample = 0;
    double barStartPpq = 0.0;
    double ppq = 0.0;
    double bpm = 120.0;
    int32_t num = 4;
    int32_t den = 4;
};

struct RecordedMeterEvent // a tempo observation
{
    int64_t sample = 0;
    int32_t bar = 0;
    double bpm = 120.0;
    double ppq = 0.0;
};

struct RecordedTimeSigSample
{
    int64_t sample = 0;
    int32_t bar = 0;
    int32_t num = 4;
    int32_t den = 4;
    double ppq = 0.0;
};

struct RecordedBarEvent
{
    int64_t sample = 0;
    int32_t bar = 0;
    double bpm = 120.0;
    int32_t num = 4;
    int32_t den = 4;
    double ppq = 0.0;
};

// Collects what the host transport reports during one playback pass and turns it into a
// timeline afterwards. The per-poll operations append at most one record per list and
// scan nothing (they run on the audio thread); every repair happens in finalizeTimeline.
class TimelineRecorder
{
public:
    using MillisecondCounter = std::function<uint32_t()>;

    // The counter defaults to the system's uptime milliseconds; tests pass their own.
    explicit TimelineRecorder (MillisecondCounter counter = {});

    // Idle values; the lists keep their capacity.
    void resetToIdle();

    // Whether a playing host at this position is at the project start (first 2048 samples,
    // before the first bar's end): where a pass may begin.
    static bool isPassStartPosition (const PositionInfo& position, int64_t hostSample) noexcept;

    void beginPass (const PositionInfo& position, int64_t startSample, double rate);

    // One poll of a running pass while the host plays: rate, poll count and reach, then the
    // three observations. `hostSample` is none when the host gave no sample.
    void observe (const PositionInfo& position, std::optional<int64_t> hostSample, double rate);

    void recordBoundary (const PositionInfo& position, int64_t sample);
    void tryRecordMeterChange (const PositionInfo& position, int64_t sample);
    void recordTimeSignature (const PositionInfo& position, int64_t sample);
    void ensureBarAnchorBeforeEnd();
    void extendByWallClock (double rate);
    void endPass (double rate);

    std::optional<ProjectTimeline> finalizeTimeline (double currentSampleRate) const;

    static std::vector<RecordedBarBoundary> dedupeBarBoundaries (std::vector<RecordedBarBoundary> boundaries, double sampleRate);
    static void finalizeBoundaryMetersFromGaps (std::vector<RecordedBarBoundary>& boundaries, double sampleRate,
                                                const std::vector<RecordedMeterEvent>& tempi, const std::vector<RecordedTimeSigSample>& signatures);

    // 2, 4 or 6 quarter notes: which bar length a gap matches within 18 %, or 0.
    static int classifyGap (int64_t gapSamples, double bpm, double sampleRate) noexcept;

    // The host the passes come from (its repairs differ: HostTraits::keepsDensePasses).
    void setHost (const HostTraits& traits) noexcept { host = traits; }

    // One poll while the host plays and a pass may record: before a pass the tracker
    // follows the host, and a pass begins when the host plays from the project start
    // (not when it was already playing). True when one began.
    bool beginPassIfAtStart (const PositionInfo& position, int64_t hostSample, double rate);
    // At the end of every poll: whether the host plays now and did at the last poll. A
    // running pass ends when the host stops.
    void followTransport (bool playing, bool playingLastPoll, double rate);

    // What the pass holds (read by the poll, its log lines, benchmarks and tests).
    bool isActive() const noexcept { return active; }
    bool hasEnded() const noexcept { return passEnded; }
    double passRate() const noexcept { return sampleRate; }
    int64_t startSample() const noexcept { return passStartSample; }
    int64_t reachedSample() const noexcept { return maxSample; } // the furthest sample the pass reached
    int32_t polls() const noexcept { return pollCount; }
    const std::vector<RecordedBarBoundary>& recordedBoundaries() const noexcept { return boundaries; }
    const std::vector<RecordedBarEvent>& recordedBarEvents() const noexcept { return barEvents; }
    const std::vector<RecordedMeterEvent>& recordedTempi() const noexcept { return meterEvents; }
    const std::vector<RecordedTimeSigSample>& recordedSignatures() const noexcept { return timeSigSamples; }
    const BarTracker& tracker() const noexcept { return barTracker; }
    // The events the log counts: the bar starts recorded, or the bar events without them.
    int32_t eventCount() const noexcept { return static_cast<int32_t> (! boundaries.empty() ? boundaries.size() : barEvents.size()); }

private:
    uint32_t nowMs() const;

    // The steps of finalizeTimeline, in their order.
    void repairLateSignatures (std::vector<RecordedBarBoundary>& boundaries, size_t reportedCount,
                               const std::vector<RecordedMeterEvent>& sortedTempi) const;
    void fillMissedBars (std::vector<RecordedBarBoundary>& boundaries, size_t reportedCount, const std::vector<RecordedMeterEvent>& sortedTempi,
                         const std::vector<RecordedTimeSigSample>& sortedSigs) const;
    void addTempoChanges (ProjectTimeline& timeline, const std::vector<RecordedBarEvent>& events, std::vector<RecordedMeterEvent> tempi,
                          int64_t shift) const;
    static void addSignatureChanges (ProjectTimeline& timeline, const std::vector<RecordedBarEvent>& events);
    // How long before its observed sample a reported bar start lay (0 when it cannot be said).
    int64_t barLineLateness (const RecordedBarBoundary& bar, double rate) const noexcept;
    // A bar start is seen within one host block; no block is longer than this.
    static constexpr int64_t maxBarLineLateness = 16384;

    bool active = false;
    bool wasPlaying = false;
    bool passEnded = false;
    bool hasTempoBaseline = false;
    bool hasHostMeter = false;
    int64_t passStartSample = 0;
    int64_t maxSample = 0;
    double sampleRate = 0.0;
    uint32_t passStartMs = 0;
    uint32_t passEndMs = 0;
    int32_t pollCount = 0;
    // The largest advance between two polls (a block, capped): how far a bar start the
    // pass saw can lie from the true one.
    int64_t pollStep = 0;
    double lastBarStartPpq = -1.0;
    double lastTempoBpm = 0.0;
    double startBpm = 120.0;
    int32_t startNum = 4, startDen = 4;
    std::vector<RecordedBarEvent> barEvents;
    std::vector<RecordedBarBoundary> boundaries;
    std::vector<RecordedMeterEvent> meterEvents;
    std::vector<RecordedTimeSigSample> timeSigSamples;
    BarTracker barTracker;
    HostTraits host = HostTraits::of (HostKind::Generic);

    // The furthest quarter-note position the pass has reached; after a jump back the host
    // replays what the pass already holds, and those polls record nothing.
    double furthestPpq = -1.0e300;
    int64_t lastPollSample = -1;

    MillisecondCounter millisecondCounter;
};

} // namespace tollbell
