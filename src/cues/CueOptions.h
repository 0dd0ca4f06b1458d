#pragma once

#include <cstdint>

namespace tollbell
{

// Which bars get a spoken number.
struct BarCueOptions
{
    bool announceBars = true;       // false: bar cues are generated but silent
    bool useCustomStartBar = false;
    int32_t customStartBar = 1;     // project bar spoken as "1"
    bool useCustomEndBar = false;
    int32_t customEndBar = 1;       // last project bar with a cue

    bool operator== (const BarCueOptions&) const = default;
};

// Whether the previews one bar ahead of a change are sounded.
struct PreviewCueOptions
{
    bool announceTempoPreview = true;
    bool announceTimeSigPreview = true;

    bool operator== (const PreviewCueOptions&) const = default;
};

} // namespace tollbell
