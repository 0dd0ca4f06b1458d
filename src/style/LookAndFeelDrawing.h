#pragma once

// Small drawing helpers the look and feel's files share. Internal to style/.
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace tollbell::drawing
{

inline juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha (static_cast<juce::uint8> (a)); }

// A component counts as disabled when it or any of its parents is.
inline bool isDisabled (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return true;
    return false;
}

inline juce::ColourGradient verticalGradient (juce::Rectangle<float> area, std::initializer_list<std::pair<double, juce::uint32>> stops)
{
    juce::ColourGradient gradient;
    gradient.point1 = { area.getCentreX(), area.getY() };
    gradient.point2 = { area.getCentreX(), area.getBottom() };
    gradient.isRadial = false;
    for (const auto& [at, argb] : stops)
        gradient.addColour (at, juce::Colour (argb));
    return gradient;
}

inline juce::Path pill (juce::Rectangle<float> area, float radius)
{
    juce::Path p;
    p.addRoundedRectangle (area, radius);
    return p;
}

// The grain's fixed sequence, mixed into positions (the same on every paint).
inline uint32_t grainHash (uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

} // namespace tollbell::drawing
