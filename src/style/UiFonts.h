#pragma once

#include "platform/PlatformServices.h"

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
// JUCE 7 has no font fallback, so every font here is made of several faces (a
// FallbackTypeface): each character is set in the first face that has a glyph for it, so
// a mixed text is drawn in runs (Latin letters, digits, punctuation and symbols in Inter
// or the monospaced face; Han characters and full-width punctuation in the Chinese face),
// whichever component draws it.
juce::Font fontForText (const juce::String& text, float height, UiFontWeight weight = UiFontWeight::Regular);
bool containsCjk (const juce::String& text);

// Han characters need about 12 pixels for their strokes to be told apart: the height to draw
// `text` at, `height` (already scaled by the window's `scale`) raised to 12 * scale when the
// text has Han characters.
inline constexpr float leastCjkHeight = 12.0f;
float readableHeight (const juce::String& text, float height, float scale);

// Inter at a weight, then the Chinese face (a weight whose face cannot be made falls back
// to the next lighter one; with no face at all, a family the platform resolves).
juce::Font getUiFont (float height, UiFontWeight weight = UiFontWeight::Regular);

// The Chinese face first, then Inter: for Chinese-only elements.
juce::Font getCjkUiFont (float height);

// The platform's default monospaced face when it draws Latin letters and digits, then Inter
// and the Chinese face (stencilled tags, numeric displays, the status display).
juce::Font getMonoDisplayFont (float height, int styleFlags = juce::Font::plain);

// The typefaces behind them: none when they cannot be made. The Chinese face is the first
// of the platform's list that can be read and draws Han characters (a collection's face
// chosen by its family); a face found wanting is logged once and not read again; when
// none is found the log says once what to install, and the next call searches again.
juce::Typeface::Ptr getInterTypeface (UiFontWeight weight);
juce::Typeface::Ptr getCachedChineseTypeface();
juce::Typeface::Ptr getUiTypeface (UiFontWeight weight);

// The search behind getCachedChineseTypeface over a given list of faces.
juce::Typeface::Ptr chineseTypefaceFrom (const std::vector<platform::FontFace>& faces);

} // namespace tollbell
