#pragma once

#include <juce_events/juce_events.h>

namespace tollbell::bench
{

// JUCE's GUI side for benchmarks that paint or build components. Never shut down: other
// statics of the program still use JUCE at exit.
inline void initialiseJuceOnce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

} // namespace tollbell::bench
