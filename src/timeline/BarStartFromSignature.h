#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tollbell
{

// Follows the bar starts of a transport that does not report them: from the project
// start, each bar lasts what its signature says (numerator × 4 / denominator quarter
// notes), the signature being the one reported at the first block of the bar. Ardour's
// VST3 host reports the bar's 1-based number times four where the last bar start belongs
// (measured in Ardour 7.3: 4, 8, 12 … in 4/4, and still 28 in bar 7 of a 3/4 section), so
// its positions get their last bar start from here.
//
// The bars are known only from a pass that starts at the project start (quarter-note
// position below 0.05); after a jump back, or before such a start, the last bar start is
// left out, which is what a host that does not know it reports. Audio thread; no
// allocation.
class BarStartFromSignature
{
public:
    void reset() noexcept;

    // The position with its last bar start replaced by the followed one (or removed while
    // the bars are not known).
    juce::AudioPlayHead::PositionInfo repair (const juce::AudioPlayHead::PositionInfo& position) noexcept;

private:
    bool known = false;
    double barStart = 0.0;  // quarter notes
    double barLength = 0.0; // quarter notes
    double lastPpq = -1.0;
};

} // namespace tollbell
