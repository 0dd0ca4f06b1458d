#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace tollbell
{

using PositionInfo = juce::AudioPlayHead::PositionInfo;

// Counts bars from quarter-note positions alone, for hosts that report no bar count (or
// to follow one that does). Allocation-free: it runs on the audio thread.
struct BarTracker
{
    struct Result
    {
        int32_t bar = 0;
        bool atBarStart = false;
        double barLengthQuarters = 4.0;
    };

    double lastBarStartPpq = -1.0;
    double lastPpq = -1.0;
    int32_t bar = 0;
    bool hasBar = false;
    bool wasAtBarStart = false;
    bool resyncFromHost = true;

    // Reset values; `resync` is whether the host's bar count is taken when present.
    void reset (bool resync = true) noexcept;

    // A fall of more than a sixteenth note resets the tracker (and resyncs). Stores lastPpq.
    void checkBackwardJump (double ppq) noexcept;

    std::optional<Result> update (const juce::AudioPlayHead::PositionInfo& position) noexcept;
};

// The host's bar count as a 1-based bar: counts below 1 are shifted by one.
inline int32_t hostBarFromCount (int64_t count) noexcept { return static_cast<int32_t> (count >= 1 ? count : count + 1); }

} // namespace tollbell
