/*
 * Draws one frame of the busy spinner as stroked arcs around the centre of the area. Three glow
 * arcs lie outside the radius, then a faint full ring, then the bright accent arc on top. Every
 * arc but the ring spans the same sweep from `angle`, so advancing `angle` turns all of them
 * together.
 */
#include "preview/UiSpinner.h"

#include "style/UiTheme.h"

namespace tollbell::UiSpinner
{

namespace
{
constexpr float sweep = 4.523894f; // 0.72 of a turn

} // namespace

// The radius is 0.38 of the shorter side, e.g. a 100 × 60 area gives 22.8.
float radiusFor (juce::Rectangle<float> area) { return 0.38f * std::min (area.getWidth(), area.getHeight()); }
// The width grows with size and scale but never falls under 2.5, e.g. size 58 at scale 1 gives
// 3.19.
float baseWidthFor (float scale, float size) { return std::max (2.5f, size * scale * 0.055f); }

void paint (juce::Graphics& g, const ThemePalette& palette, juce::Rectangle<float> area, float scale, float size, float angle)
{
    const auto c = area.getCentre();
    const float r = radiusFor (area), w = baseWidthFor (scale, size);
    auto stroke = [&] (float radius, float width, juce::Colour colour, float from, float to)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // The outermost, widest glow is drawn first, and each later ring lies further in with a
    // smaller alpha factor. The accent arc is stroked last so it sits over the faint ring.
    stroke (r + 4.2f * scale, w + 1.8f, UiTheme::withAlphaTimes (palette.glow, 0.36f), angle, angle + sweep);
    stroke (r + 2.8f * scale, w + 1.2f, UiTheme::withAlphaTimes (palette.glow, 0.24f), angle, angle + sweep);
    stroke (r + 1.4f * scale, w + 0.6f, UiTheme::withAlphaTimes (palette.glow, 0.12f), angle, angle + sweep);
    stroke (r, w, palette.accent.withAlpha (static_cast<juce::uint8> (0x38)), 0.0f, juce::MathConstants<float>::twoPi);
    stroke (r, w, palette.accent, angle, angle + sweep);
}

} // namespace tollbell::UiSpinner
