/*
 * Stateless drawing helpers shared by the views: backgrounds, engraved frames and captions,
 * screws, lamps, glowing text and header tabs. They take colours from a ThemePalette or a
 * UiVisualTheme. Glows are built by redrawing the same text or shape with lower alphas through
 * withAlphaTimes before the solid pass. drawEngravedCaption and measureEngravedCaptionSize share
 * the same line split, scale floor and font, so a measured caption fits what is drawn.
 */
#include "style/UiTheme.h"

#include "style/UiFonts.h"

namespace tollbell::UiTheme
{

juce::Colour withAlphaTimes (juce::Colour c, float factor)
{
    // The result is clamped to 255. For example, alpha 200 with factor 1.5 gives 255, and with
    // factor 0.54 it gives 108.
    return c.withAlpha (static_cast<juce::uint8> (std::min (255, juce::roundToInt (c.getAlpha() * factor))));
}

namespace
{

juce::StringArray nonEmptyLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    // Whitespace-only lines count as empty and are dropped too.
    lines.removeEmptyStrings (true);
    return lines;
}

// Captions never shrink below three quarters of their size. A scale of 0.5 is drawn as 0.75,
// giving a 6.75-pixel font.
float captionScale (float scale) { return std::max (scale, 0.75f); }

// The base height is 9 pixels times the scale, raised for Han text to 12 times the scale.
juce::Font captionFont (const juce::String& text, float s) { return fontForText (text, readableHeight (text, 9.0f * s, s), UiFontWeight::Regular); }
} // namespace

void fillBackground (juce::Graphics& g, juce::Rectangle<int> bounds, const ThemePalette& p)
{
    const auto inner = bounds.reduced (12).toFloat();
    // Only the military theme paints the 12-pixel border; other themes leave it as it already was.
    if (p.theme == UiVisualTheme::Military)
    {
        g.setColour (p.background);
        g.fillRect (bounds);
    }
    // Bounds no wider or taller than 24 pixels leave no inner area, so only the military border
    // fill happens.
    if (inner.isEmpty())
        return;
    // A vertical gradient from a brightened panel colour at the top to a darkened background at
    // the bottom.
    g.setGradientFill (juce::ColourGradient (p.panel.brighter (0.05f), inner.getCentreX(), inner.getY(), p.background.darker (0.1f),
                                             inner.getCentreX(), inner.getBottom(), false));
    g.fillRect (inner);
}

void drawEngravedLines (juce::Graphics& g, juce::Rectangle<float> area, float r, UiVisualTheme theme)
{
    const bool military = theme == UiVisualTheme::Military;

    // Three outlines: a dark outer one, a lighter one inside it, and a fainter dark one inside the
    // first. The military theme draws them thicker and more opaque. Each radius is kept at least 1
    // so small corners stay rounded.
    const auto first = area.reduced (military ? 1.15f : 0.75f);
    const float firstRadius = std::max (r - (military ? 0.35f : 0.5f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (military ? 0x9E : 0x70)));
    g.drawRoundedRectangle (first, firstRadius, military ? 1.35f : 1.0f);

    g.setColour (juce::Colour (military ? 0x52B8D8B0u : 0x298AA0B4u));
    g.drawRoundedRectangle (area.reduced (military ? 2.0f : 1.5f), std::max (r - 0.25f, 1.0f), military ? 1.0f : 0.75f);

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (military ? 0x5C : 0x33)));
    g.drawRoundedRectangle (first.reduced (military ? 0.7f : 0.5f), std::max (firstRadius - 0.5f, 1.0f), military ? 0.85f : 0.5f);
}

void drawCtaScrew (juce::Graphics& g, juce::Point<float> c, float r)
{
    g.setColour (juce::Colour (0xFF2A2418));
    // An outer dark disc of diameter 2r, then a lighter face of 1.64r drawn over it.
    g.fillEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c));
    g.setColour (juce::Colour (0xFF6A5A40));
    g.fillEllipse (juce::Rectangle<float> (1.64f * r, 1.64f * r).withCentre (c));
    g.setColour (juce::Colour (0xD91A1408));
    // The slot spans 0.9r across the centre, with a short highlight stroke above and to the left.
    g.drawLine (c.x - 0.45f * r, c.y, c.x + 0.45f * r, c.y, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1F)));
    g.drawLine (c.x - 0.35f * r, c.y - 0.35f * r, c.x + 0.15f * r, c.y - 0.55f * r, 0.75f);
}

void drawStatusLamp (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour colour, bool lit, bool glow)
{
    if (glow)
    {
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (lit ? 0x59 : 0x14)));
        // The glow disc is twice the lamp's diameter and is drawn first, so the lamp covers its
        // centre.
        g.fillEllipse (juce::Rectangle<float> (4 * r, 4 * r).withCentre (c));
    }
    g.setColour (lit ? colour : colour.withAlpha (static_cast<juce::uint8> (0x2E)));
    g.fillEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (lit ? 0x59 : 0x0D)));
    g.fillEllipse (c.x - 0.45f * r, c.y - 0.55f * r, 0.7f * r, 0.5f * r);
}

void drawMilitaryStatusTag (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour, bool lit, bool glow,
                            float scale)
{
    if (area.isEmpty() || text.isEmpty())
        return;
    g.setFont (getMonoDisplayFont (readableHeight (text, 10.0f * scale, scale)));
    // The glow passes draw the same text at the same place, so their alphas stack under the final
    // solid pass.
    if (lit && glow)
        for (float factor : { 0.42f, 0.28f, 0.14f })
        {
            g.setColour (withAlphaTimes (colour, factor));
            g.drawText (text, area, juce::Justification::centredLeft, false);
        }
    // An unlit tag keeps its colour but at a low alpha.
    g.setColour (lit ? colour : colour.withAlpha (static_cast<juce::uint8> (0x2E)));
    g.drawText (text, area, juce::Justification::centredLeft, false);
}

void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font, juce::Colour textColour,
                   juce::Colour glowColour)
{
    g.setFont (font);
    // Three passes at falling alphas stack into the glow before the text colour is drawn over
    // them.
    for (float factor : { 0.54f, 0.36f, 0.18f })
    {
        g.setColour (withAlphaTimes (glowColour, factor));
        g.drawText (text, area, juce::Justification::centred, false);
    }
    g.setColour (textColour);
    g.drawText (text, area, juce::Justification::centred, false);
}

void drawHeaderTabButton (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& p, bool selected, bool down, bool highlighted)
{
    auto fill = selected ? p.selected : p.control;
    if (down)
    {
        area = area.translated (0.0f, 0.5f);
        fill = fill.darker (0.08f);
    }
    else if (highlighted)
    {
        fill = fill.brighter (0.06f);
    }
    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);

    // The outline is inset half a pixel so its 1-pixel stroke lies on whole pixels.
    const auto outline = juce::Rectangle<float> (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f);
    const bool military = p.theme == UiVisualTheme::Military;
    if (selected)
        g.setColour (military ? p.rim.withAlpha (static_cast<juce::uint8> (0xA6)) : p.accent.withAlpha (static_cast<juce::uint8> (0xD9)));
    else if (! military)
        g.setColour (p.rim.withAlpha (static_cast<juce::uint8> (0x80)));
    else
        return;
    g.drawRoundedRectangle (outline, 6.0f, 1.0f);
}

void drawEngravedCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const ThemePalette& p, float scale)
{
    if (area.isEmpty() || text.isEmpty())
        return;
    const auto lines = nonEmptyLines (text);
    if (lines.isEmpty())
        return;

    const float s = captionScale (scale);
    const auto font = captionFont (text, s);
    const float lineHeight = font.getHeight() * 1.08f, gap = 2.0f * s;
    const auto n = static_cast<float> (lines.size());

    const auto bg = p.background;
    // Relative luminance with the standard Rec. 709 weights. A background of 0x202020 gives about
    // 0.125, which counts as dark.
    const float luminance = 0.2126f * bg.getFloatRed() + 0.7152f * bg.getFloatGreen() + 0.0722f * bg.getFloatBlue();
    const bool dark = luminance <= 0.45f;
    const auto shadow = juce::Colours::black.withAlpha (static_cast<juce::uint8> (dark ? 0x94 : 0x47));
    const auto highlight = juce::Colours::white.withAlpha (static_cast<juce::uint8> (dark ? 0x24 : 0x8C));
    const auto ink = dark ? juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x6B)) : juce::Colour (0x851A1A1Au);

    g.setFont (font);
    // Centres the whole block of lines vertically. Two lines at height 10.8 with a gap of 2 span
    // 23.6, so the first starts 11.8 above the centre.
    float y = area.getCentreY() - (n * lineHeight + (n - 1.0f) * gap) / 2.0f;
    for (const auto& line : lines)
    {
        const juce::Rectangle<float> row (area.getX(), y, area.getWidth(), lineHeight);
        g.setColour (shadow);
        // Shadow below, highlight above, then the ink on top; both offsets keep a floor so they
        // stay visible at small scales.
        g.drawText (line, row.translated (0.0f, std::max (0.65f * s, 0.5f)), juce::Justification::centred, false);
        g.setColour (highlight);
        g.drawText (line, row.translated (0.0f, -std::max (0.45f * s, 0.35f)), juce::Justification::centred, false);
        g.setColour (ink);
        g.drawText (line, row, juce::Justification::centred, false);
        y += lineHeight + gap;
    }
}

juce::Point<int> measureEngravedCaptionSize (const juce::String& text, float scale)
{
    const auto lines = nonEmptyLines (text);
    if (lines.isEmpty())
        return {};
    const float s = captionScale (scale);
    const auto font = captionFont (text, s);
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max (widest, font.getStringWidthFloat (line));
    const int n = lines.size();
    // Adds 12 pixels times the scale on each side. For a widest line of 50.3 at scale 1, the width
    // is 51 + 24 = 75.
    const int width = juce::roundToInt (std::ceil (widest)) + 2 * juce::roundToInt (12.0f * s);
    // Line heights are rounded per line. With a font 9 high, a line is 10 pixels, so two lines
    // with their gap make 22.
    const int height = n * juce::roundToInt (font.getHeight() * 1.08f) + (n - 1) * juce::roundToInt (2.0f * s);
    return { width, height };
}

} // namespace tollbell::UiTheme
