#pragma once

#include "cues/ClickTrack.h"

#include <cstdint>

namespace tollbell
{

// The render settings' enumerations. Their numbers are stored in the plug-in state: keep
// them.

enum class BarReadingMode : int32_t
{
    Standard = 0,
    Tactical = 1
};

enum class AnnouncementLanguage : int32_t
{
    Chinese = 0,
    English = 1
};

enum class SpeechVoicePack : int32_t
{
    Male = 0,
    Female = 1
};

// Which bars get a spoken number.
struct BarCueOptions
{
    bool announceBars = true; // false: bar cues are generated but silent
    bool useCustomStartBar = false;
    int32_t customStartBar = 1; // project bar spoken as "1"
    bool useCustomEndBar = false;
    int32_t customEndBar = 1; // last project bar with a cue

    bool operator== (const BarCueOptions&) const = default;
};

// Whether the previews one bar ahead of a change are sounded.
struct PreviewCueOptions
{
    bool announceTempoPreview = true;
    bool announceTimeSigPreview = true;

    bool operator== (const PreviewCueOptions&) const = default;
};

// What the project's markers and its first counted bar add: the section a marker names and
// the arrangement calls it gives, spoken in the bar before it, and a count of the beats of
// the bar before the first counted bar.
struct SectionCueOptions
{
    bool announceSections = true;
    bool countIn = false;
    bool announceCalls = true;
    // The bar before each section counted on its beats as the count-in is, the section's
    // name (and its calls) said in the bar before that.
    bool countSections = false;

    bool operator== (const SectionCueOptions&) const = default;
};

// Everything a render depends on besides the timeline: what an instance stores in its
// state, what its workflow record shows and what the command line takes.
struct RenderSettings
{
    BarReadingMode mode = BarReadingMode::Standard;
    BarCueOptions bars;
    PreviewCueOptions previews;
    SectionCueOptions sections;
    SpeechVoicePack voice = SpeechVoicePack::Male;
    AnnouncementLanguage language = AnnouncementLanguage::Chinese;
    // The click: off unless asked for; mixed into the cue WAV when so set (a click of its
    // own is rendered beside it by its own call).
    ClickTrack::Options click;

    bool operator== (const RenderSettings&) const = default;
};

} // namespace tollbell

namespace tollbell
{

// Keeps the bar options within what the analysis allows: the custom start within
// 0..9999; the custom end within 1..totalBars while it is on (1 without a valid
// analysis, totalBars = 0), else within 1..9999; and never before the custom start
// when both are on.
inline BarCueOptions clampBarCueOptions (BarCueOptions options, int32_t validTotalBars)
{
    constexpr int32_t maxBar = 9999;
    if (options.customStartBar < 0)
        options.customStartBar = 0;
    else if (options.customStartBar > maxBar)
        options.customStartBar = maxBar;

    if (options.useCustomEndBar)
    {
        const int32_t limit = validTotalBars >= 1 ? validTotalBars : 1;
        options.customEndBar = options.customEndBar <= 0 ? 1 : (options.customEndBar < limit ? options.customEndBar : limit);
    }
    else
    {
        options.customEndBar = options.customEndBar < 1 ? 1 : (options.customEndBar > maxBar ? maxBar : options.customEndBar);
    }

    if (options.useCustomStartBar && options.useCustomEndBar && options.customEndBar < options.customStartBar)
        options.customEndBar = options.customStartBar;
    return options;
}

} // namespace tollbell
