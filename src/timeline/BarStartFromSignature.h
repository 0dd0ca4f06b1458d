#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tollbell
{

// Follows the bar starts of a transport that does not report them: from the project
// start, each bar lasts what its signature says (numerator × 4 / denominator quarter
// notes), the signature being the one reported at the first block of the bar. Ardour's
// VST3 host reports the bar's 1-based number times four where the last bar start belongs
// (measured in Ardour 7.3: 4, 8, 12 … in 4/4, and still 28 in bar 7 of a 3/4 section), so
// its positions get their last bar start from here.
//
// The bars are known from a pass that starts at the project start (quarter-note position
// below 0.05), and stay known over the stretch played so far: a jump back into it finds
// its bar again. A jump ahead beyond it, or a start elsewhere, leaves the last bar start
// out (what a host that does not know it reports); a block without a usable position or
// signature (negative, not a number, 0/0) is passed on without one and changes nothing.
// Audio thread; no allocation.
class BarStartFromSignature
{
public:
    void reset() noexcept;

    // The position with its last bar start replaced by the followed one (or removed while
    // the bars are not known).
    juce::AudioPlayHead::PositionInfo repair (const juce::AudioPlayHead::PositionInfo& position) noexcept;

private:
    // From `start` on, bars of `length` quarter notes (up to the next stretch).
    struct Stretch
    {
        double start = 0.0, length = 0.0;
    };
    static constexpr size_t maxStretches = 256; // signature changes remembered

    bool placeInKnownBars (double ppq) noexcept;

    bool known = false;
    double barStart = 0.0;  // quarter notes
    double barLength = 0.0; // quarter notes
    double furthest = 0.0;  // the furthest bar start reached
    double lastPpq = -1.0;
    std::array<Stretch, maxStretches> stretches {};
    size_t stretchCount = 0;
};

} // namespace tollbell
