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

    // State (read by the processor's poll and diagnostics).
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
    HostKind hostKind = HostKind::Generic;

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

    // The furthest quarter-note position the pass has reached; after a jump back the host
    // replays what the pass already holds, and those polls record nothing.
    double furthestPpq = -1.0e300;
    int64_t lastPollSample = -1;

    MillisecondCounter millisecondCounter;
};

} // namespace tollbell
