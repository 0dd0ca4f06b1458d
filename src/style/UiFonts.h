#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tollbell
{

// The three embedded Inter weights.
enum class UiFontWeight : int32_t
{
    Regular = 0,
    Medium = 1,
    SemiBold = 2
};

// Fonts of Tollbell's own views. Heights are pixel heights, already scaled by the caller.
// All run on the message thread; the typefaces are created once per process and shared.
//
// JUCE 7 has no font fallback, so no font can mix scripts by itself: fontForText is the one
// rule every view's text goes through. A text with any CJK character, or any other
// character Inter lacks (symbols such as ↻), is set in the Chinese typeface (which carries
// Latin glyphs too); every other text in Inter.
juce::Font fontForText (const juce::String& text, float height, UiFontWeight weight = UiFontWeight::Regular);
bool containsCjk (const juce::String& text);

// Inter at a weight (a weight whose face cannot be made falls back to the next lighter one,
// then to the Chinese face, then to a family the platform resolves).
juce::Font getUiFont (float height, UiFontWeight weight = UiFontWeight::Regular);

// The Chinese typeface, for Chinese-only elements.
juce::Font getCjkUiFont (float height);

// The platform's default monospaced family (stencilled tags, numeric displays).
juce::Font getMonoDisplayFont (float height, int styleFlags = juce::Font::plain);

// The typefaces behind them: none when they cannot be made. A failed Chinese search is
// not remembered, so the next call searches again.
juce::Typeface::Ptr getInterTypeface (UiFontWeight weight);
juce::Typeface::Ptr getCachedChineseTypeface();

} // namespace tollbell
