#pragma once

// Reading a text against what is drawn behind it on a rendered image.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tollbell::test
{

inline double luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// The contrast ratio of two colours: 1 (same) to 21 (black on white).
inline double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The colour most pixels of an area have: what a text there is read against.
inline juce::Colour backgroundOf (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).withAlpha (1.0f).getARGB() & 0xFFF0F0F0u];
    juce::uint32 most = 0;
    int best = -1;
    for (const auto& [colour, count] : counts)
        if (count > best)
            most = colour, best = count;
    return juce::Colour (most | 0xFF000000u);
}

// How a text reads as drawn: the contrast against the area's background of its inked pixels
// (the 99.5th percentile, so that neither a stray pixel of another drawing nor the thin
// edges of strokes count).
inline double inkContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    const auto behind = backgroundOf (image, area);
    std::vector<double> contrasts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            contrasts.push_back (contrast (image.getPixelAt (x, y).withAlpha (1.0f), behind));
    if (contrasts.empty())
        return 1.0;
    std::sort (contrasts.begin(), contrasts.end());
    return contrasts[static_cast<size_t> (0.995 * static_cast<double> (contrasts.size() - 1))];
}

} // namespace tollbell::test
