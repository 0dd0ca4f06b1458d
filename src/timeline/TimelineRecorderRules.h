#pragma once

// The rules the timeline recorder's live pass and its finishing steps share: tolerances,
// capacities and small computations on bar starts and observations. Internal to
// TimelineRecorder*.cpp.
#include "timeline/TimelineRecorder.h"

#include <algorithm>
#include <cmath>

namespace tollbell::recorderRules
{
inline constexpr int64_t passStartWindow = 2048;
inline constexpr double tempoTolerance = 0.5; // bpm: smaller changes are not stored
inline constexpr int64_t nearBoundary = 4095; // samples
inline constexpr int64_t regridSlack = 4096;  // samples
inline constexpr int32_t maxSynthesisedBars = ProjectTimeline::maxBars;
inline constexpr int64_t maxPollStep = 8192; // samples: larger advances are jumps, not blocks

// The repairs of a late signature. A short pass (this many reported bar starts or fewer)
// gets them; a longer one carries enough reports of its own.
inline constexpr size_t shortPassBarStarts = 54;
// A signature reported less than three quarters of the old bar after the last bar start
// came early: the bar it belongs to began there, and the next bar start is one new bar on.
inline constexpr double earlySignatureShare = 0.75;
// A new bar longer than the old one by more than an eighth of it (a block's rounding is far
// less) stretches the bars after it: they are laid on the new grid.
inline constexpr int64_t longerBarShareDivisor = 8;
// A gap within 15 % of a bar's length is that bar (tempo drift and block rounding).
inline constexpr double oneBarSlack = 0.15;
// The re-grid takes over the host's bar starts up to 5 % past the longer of the two bars.
inline constexpr double regridReach = 1.05;
// A long pass from a host that keeps dense passes is taken as recorded while its repairs
// kept at least nine in ten of its bar starts.
inline constexpr size_t densePassKeptTenths = 9;

// Reserved once so that a typical pass never allocates on the audio thread.
inline constexpr size_t boundaryCapacity = 4096, observationCapacity = 4096;

inline double quartersPerBar (int32_t num, int32_t den) noexcept { return (num < 1 || den < 1) ? 4.0 : 4.0 * num / den; }

// Whether a bar-start distance (quarter notes) is the bar length of the boundary's own
// signature.
inline bool matchesBarLength (double quarters, const RecordedBarBoundary& b) noexcept
{
    return b.num >= 1 && b.den >= 1 && std::abs (quarters - 4.0 * b.num / b.den) <= 0.05;
}

// Whether a bar-start distance is two or more whole bars of the boundary's own signature:
// bar starts the host never reported (the filling step restores them), not a longer bar.
inline bool spansWholeBars (double quarters, const RecordedBarBoundary& b) noexcept
{
    if (b.num < 1 || b.den < 1)
        return false;
    const double bar = 4.0 * b.num / b.den;
    const double bars = std::round (quarters / bar);
    return bars >= 2.0 && std::abs (quarters - bars * bar) <= 0.05;
}

inline int32_t countForQuarterDistance (double dq) noexcept { return dq >= 5.5 ? 6 : (dq >= 3.5 ? 4 : 2); }

inline int64_t tolerance (double rate, double seconds, int64_t fallback) noexcept { return rate > 0.0 ? roundToInt64 (seconds * rate) : fallback; }

// Observations sorted by sample, for "the last one at or before" lookups.
template <typename Observation>
inline std::vector<Observation> sortedBySample (const std::vector<Observation>& list)
{
    auto copy = list;
    std::stable_sort (copy.begin(), copy.end(), [] (const Observation& a, const Observation& b) { return a.sample < b.sample; });
    return copy;
}

template <typename Observation>
inline const Observation* lastAtOrBefore (const std::vector<Observation>& sorted, int64_t sample) noexcept
{
    const auto it = std::upper_bound (sorted.begin(), sorted.end(), sample, [] (int64_t s, const Observation& o) { return s < o.sample; });
    return it == sorted.begin() ? nullptr : &*std::prev (it);
}

inline double tempoAt (const std::vector<RecordedMeterEvent>& sortedTempi, int64_t sample, double fallback) noexcept
{
    const auto* o = lastAtOrBefore (sortedTempi, sample);
    return o != nullptr ? o->bpm : fallback;
}

inline void sortBySample (std::vector<RecordedBarBoundary>& b)
{
    std::stable_sort (b.begin(), b.end(), [] (const RecordedBarBoundary& x, const RecordedBarBoundary& y) { return x.sample < y.sample; });
}

inline void setSignature (RecordedBarBoundary& b, int32_t num, int32_t den) noexcept
{
    b.num = num;
    b.den = den;
}

// Seconds of one bar of num/den at bpm (the recorder multiplies by the rate where it needs samples).
inline double barSeconds (int32_t num, int32_t den, double bpm) noexcept { return (num * 60.0 / bpm) * (4.0 / den); }
} // namespace tollbell::recorderRules
