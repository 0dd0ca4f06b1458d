#pragma once

#include "style/ThemePalette.h"

namespace tollbell::UiSpinner
{

// One frame of the busy spinner: a rotating arc with a soft glow, centred in the area.
// Keeps no state; the caller advances `angle` (radians). Message thread.
void paint (juce::Graphics& g, const ThemePalette& palette, juce::Rectangle<float> area, float scale, float size, float angle);

// The arc's radius and base stroke width for an area, scale and size.
float radiusFor (juce::Rectangle<float> area);
float baseWidthFor (float scale, float size);

} // namespace tollbell::UiSpinner
