#pragma once

#include "style/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

namespace tollbell::UiTheme
{

// The drawing helpers every view shares. Message thread; they keep no state.

// The colour with its alpha multiplied by a factor (rounded, at most 255): the glow passes.
juce::Colour withAlphaTimes (juce::Colour colour, float factor);

// A view's background: a vertical gradient inside a 12-pixel border (the military theme
// also fills the border).
void fillBackground (juce::Graphics& g, juce::Rectangle<int> bounds, const ThemePalette& palette);

// An engraved rounded frame of three concentric outlines.
void drawEngravedLines (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, UiVisualTheme theme);

// A slotted brass screw head.
void drawCtaScrew (juce::Graphics& g, juce::Point<float> centre, float radius);

// A round indicator lamp, lit or not, with an optional glow.
void drawStatusLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit, bool glow);

// A stencilled status word in the monospaced font, left-aligned; nothing for an empty text
// or area.
void drawMilitaryStatusTag (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour, bool lit, bool glow,
                            float scale);

// Text centred in the area with a soft glow behind it.
void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font, juce::Colour textColour,
                   juce::Colour glowColour);

// A header tab (selected, pressed or hovered).
void drawHeaderTabButton (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, bool selected, bool down, bool highlighted);

// A caption of engraved lines (empty lines dropped), centred in the area.
void drawEngravedCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const ThemePalette& palette, float scale);

// The whole-pixel size drawEngravedCaption needs.
juce::Point<int> measureEngravedCaptionSize (const juce::String& text, float scale);

} // namespace tollbell::UiTheme
