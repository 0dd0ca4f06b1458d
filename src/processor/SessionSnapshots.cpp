/*
 * Turns the audio thread's numeric display snapshot into the tempo and signature texts the UI
 * shows, with placeholders until the host reports either.
 */
#include "processor/SessionSnapshots.h"

#include <cmath>

namespace tollbell
{

juce::String displayTempoText (const DisplaySnapshot& display)
{
    if (! display.bpmValid)
        return "--";
    const double bpm = display.bpmValue;
    const double whole = std::trunc (bpm);
    // Non-finite values and magnitudes above 9e15 print as plain doubles, keeping the int64 cast
    // below in range.
    if (! std::isfinite (bpm) || std::abs (whole) > 9.0e15)
        return juce::String (bpm);
    // 120.004 gives "120"; 119.5 gives "119.5".
    if (std::abs (bpm - whole) < 0.01)
        return juce::String (static_cast<juce::int64> (whole));
    return juce::String (bpm, 1);
}

juce::String displayTimeSigText (const DisplaySnapshot& display)
{
    if (! display.timeSigValid)
        return "--/--";
    return juce::String (display.timeSigNumerator) + "/" + juce::String (display.timeSigDenominator);
}

} // namespace tollbell
