#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tollbell
{

struct TimeSignature
{
    int32_t num = 4;
    int32_t den = 4;

    bool operator== (const TimeSignature&) const = default;
};

struct TempoChange
{
    int32_t bar = 1;
    double beatInBar = 1.0;
    double bpm = 120.0;
    double announceBpm = 0.0; // 0 or less: not set

    // The tempo to speak for this change.
    double announcedBpm() const noexcept { return announceBpm > 0.0 ? announceBpm : bpm; }

    bool operator== (const TempoChange&) const = default;
};

struct TimeSigChange
{
    int32_t bar = 1;
    int32_t num = 4;
    int32_t den = 4;

    TimeSignature signature() const noexcept { return { num, den }; }

    bool operator== (const TimeSigChange&) const = default;
};

struct BarSample
{
    int32_t bar = 1;
    int64_t sample = 0;

    bool operator== (const BarSample&) const = default;
};

// A marker or cue point of the project: its text and the bar it names (the bar it falls
// in, or the next one when it falls in the second half of a bar), and where it lies.
struct TimelineMarker
{
    int32_t bar = 1;
    juce::String text;
    // Where it lies when that is not the line of `bar`: beat `atBeat` (in the bar's beats,
    // above 1) of bar `atBar`, the bar it falls in (`bar` or the one before). An `atBeat` of
    // 1: on the line of `bar`.
    int32_t atBar = 0;
    double atBeat = 1.0;

    bool isOnBarLine() const noexcept { return atBeat <= 1.0; }

    bool operator== (const TimelineMarker&) const = default;
};

// The project's musical time: sample rate, length, tempo and signature changes by bar,
// and the measured start sample of each bar. A plain value type.
struct ProjectTimeline
{
    double sampleRate = 44100.0;
    int64_t totalSamples = 0;
    int64_t analysisStartSample = 0;
    int32_t analysisStartBar = 1;
    int32_t totalBars = 0;
    std::vector<TempoChange> tempoChanges;
    std::vector<TimeSigChange> timeSigChanges;
    std::vector<BarSample> barSampleMap;
    // The project's markers in the order they lie (empty for a recorded pass and for a
    // file without any); of two at one place the later stands.
    std::vector<TimelineMarker> markers;

    // The one validity test every consumer uses.
    bool isValid() const noexcept { return totalBars >= 1 && totalSamples >= 1 && sampleRate > 0.0; }

    // The largest project the plug-in takes in (from a file or a saved state): beyond it
    // the per-bar work and the 32-bit sample counts of the cue WAV would not hold.
    // Every number is checked, because a saved state can hold anything: what lies beyond
    // these ranges is no project a host plays, and would overflow the arithmetic of
    // cue generation, the texts and the renderer.
    static constexpr int32_t maxBars = 100000;
    static constexpr int64_t maxTotalSamples = 2147483647; // 2^31 - 1
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;
    // Every tempo a MIDI file can hold is above 3.5 bpm (its slowest quarter note lasts 2^24
    // microseconds); below 1 bpm a position's arithmetic runs out of range.
    static constexpr double minBpm = 1.0;
    static constexpr double maxBpm = 1.0e7;
    static constexpr double maxBeatInBar = 1.0e6;
    static constexpr int32_t maxSignatureValue = 1 << 30;
    static constexpr int maxMarkerTextLength = 256; // characters kept of a marker's text
    static constexpr size_t maxMarkers = 4 * static_cast<size_t> (maxBars);
    bool isWithinLimits() const noexcept;
    // The sample rates the product works at, wherever a rate enters (host, import,
    // command line); NaN and infinities are outside.
    static constexpr bool isSupportedSampleRate (double rate) noexcept { return rate >= minSampleRate && rate <= maxSampleRate; }

    // Lookups by bar (see the definitions on each).
    double tempoAtBar (int32_t bar) const noexcept;
    TimeSignature timeSignatureAtBar (int32_t bar) const noexcept;

    // Sample position of a (1-based, fractional) beat of a bar. Allocation-free: it runs
    // on the audio thread once per block.
    int64_t barBeatToSample (int32_t bar, double beat) const noexcept;

    // barBeatToSample (b, 1.0) for every bar b of [firstBar, lastBar], in one pass over
    // the map instead of one search per bar.
    std::vector<int64_t> barStartSamples (int32_t firstBar, int32_t lastBar) const;

    bool operator== (const ProjectTimeline&) const = default;

private:
    int64_t measuredBarBeatToSample (size_t entryIndex, int32_t bar, double beat) const noexcept;
    int64_t tempoMapBarBeatToSample (int32_t bar, double beat) const noexcept;
    // Fills the entries of `starts` (bar firstBar + i) that are negative with the tempo map's
    // bar starts, in one walk.
    void tempoMapBarStarts (int32_t firstBar, std::vector<int64_t>& starts) const noexcept;
    template <typename Visit>
    void walkTempoMapSegments (Visit&& visit) const noexcept;
};

// Tempo in force at the first beat of each bar of a range: a change inside a bar (after
// beat 1.01) counts from the next bar. Built in one pass over an ordered tempo list.
class TempoAtBarStart
{
public:
    TempoAtBarStart (const std::vector<TempoChange>& changes, int32_t firstBar, int32_t lastBar);

    // 120 when the list is empty.
    double at (int32_t bar) const;

    // The walk for one bar, over the list in its own order.
    static double walk (const std::vector<TempoChange>& changes, int32_t bar);

private:
    const std::vector<TempoChange>& changes;
    int32_t first = 1;
    std::vector<double> table;
};

// The signature in force at a bar by the rule of ProjectTimeline::timeSignatureAtBar (the
// last entry in list order whose bar is at or before it; 4/4 before any), answered by a
// search instead of a walk over the list: for loops over the bars of a timeline that may
// hold a change at every bar. Lists in any order; built once per loop.
class SignatureAtBar
{
public:
    explicit SignatureAtBar (const std::vector<TimeSigChange>& changes);

    TimeSignature at (int32_t bar) const noexcept;

private:
    std::vector<int32_t> bars;          // ascending
    std::vector<TimeSignature> inForce; // [i]: the rule's answer for bars[i] <= bar < bars[i + 1]
};

// True when a change list is ordered by bar, as every producer writes it.
template <typename Change>
bool isOrderedByBar (const std::vector<Change>& changes) noexcept
{
    for (size_t i = 1; i < changes.size(); ++i)
        if (changes[i].bar < changes[i - 1].bar)
            return false;
    return true;
}

// Seconds per beat under a signature denominator and a tempo in quarter notes per minute.
inline double secondsPerBeat (int32_t den, double bpm) noexcept { return (4.0 / static_cast<double> (den)) * (60.0 / bpm); }

// Round half away from zero, saturating at the int64 range (non-finite values give 0).
int64_t roundToInt64 (double value) noexcept;

} // namespace tollbell
