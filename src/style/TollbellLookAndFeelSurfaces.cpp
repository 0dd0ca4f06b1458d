// The painted parts of the themes: the primary plate, brushed grain, control surfaces,
// switches, icons and glows.
#include "style/TollbellLookAndFeel.h"

#include "locale/UiLocale.h"
#include "style/LookAndFeelDrawing.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"

namespace tollbell
{

using namespace drawing;

void TollbellLookAndFeel::drawPrimaryPlate (juce::Graphics& g, juce::Rectangle<float> area, bool enabled, bool highlighted, bool down, bool attention)
{
    // u scales a plate designed 62 units high: a 63 px plate gives u = 1, and every inset, radius
    // and ring below is in u.
    const float u = (area.getHeight() - 1.0f) / 62.0f;
    // When pressed, the whole plate drops by 0.75 u. Disabled plates never move.
    if (down && enabled)
        area = area.translated (0.0f, 0.75f * u);

    juce::Path face;
    if (military())
    {
        // The military face is a rounded rectangle of radius 6 u, with texture and tints laid over
        // the gradient.
        face = pill (area, 6.0f * u);
        g.setGradientFill (verticalGradient (area, { { 0.0, 0xFF3D7840 }, { 0.38, 0xFF326838 }, { 0.68, 0xFF285830 }, { 1.0, 0xFF1A3220 } }));
        g.fillPath (face);
        UiAssets::drawRoundedTiled (g, area, 6.0f * u, UiAssets::get (UiAssets::Texture::MetalMilitary), 0.38f);
        g.setColour (juce::Colour (0x0A6BFF6Bu));
        g.fillPath (face);
        g.setColour (juce::Colour (0x1A080C10u));
        g.fillRect (area.withTrimmedTop (area.getHeight() * 0.5f));
    }
    else
    {
        // A radius of half the shorter side gives the bezel fully round ends.
        const float bezelRadius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
        const auto bezel = pill (area, bezelRadius);
        g.setGradientFill (verticalGradient (area, { { 0.0, 0xFF1A2834 }, { 0.38, 0xFF141E28 }, { 0.68, 0xFF101820 }, { 1.0, 0xFF0A1018 } }));
        g.fillPath (bezel);
        drawBrushedGrain (g, bezel, area);

        // The face is inset 6.5 u, so a 6.5 u ring of bezel stays visible around it. That is 6.5
        // px on a 63 px plate.
        const auto inner = area.reduced (6.5f * u);
        face = pill (inner, std::min (inner.getWidth(), inner.getHeight()) / 2.0f);
        g.setGradientFill (verticalGradient (inner, { { 0.0, 0xFF2A4854 }, { 0.42, 0xFF223C48 }, { 0.72, 0xFF1C343E }, { 1.0, 0xFF182830 } }));
        g.fillPath (face);
        drawBrushedGrain (g, face, inner);

        // A light band on the top 32 % of the face and a dark band from 52 % down to the bottom
        // shade it as a raised surface.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0FFFFFFFu), inner.getCentreX(), inner.getY(), juce::Colours::transparentWhite,
                                                 inner.getCentreX(), inner.getY() + inner.getHeight() * 0.32f, false));
        g.fillPath (face);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, inner.getCentreX(), inner.getY() + inner.getHeight() * 0.52f,
                                                 juce::Colour (0x38080C10u), inner.getCentreX(), inner.getBottom(), false));
        g.fillPath (face);
    }

    // Taking the bounds of the path lets the shared shading below work for either theme's face.
    const auto faceArea = face.getBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14FFFFFFu), faceArea.getCentreX(), faceArea.getY(), juce::Colours::transparentWhite,
                                             faceArea.getCentreX(), faceArea.getCentreY(), false));
    g.fillPath (face);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, faceArea.getCentreX(), faceArea.getCentreY(),
                                             juce::Colour (0x14080C10u), faceArea.getCentreX(), faceArea.getBottom(), false));
    g.fillPath (face);
    g.setColour (juce::Colour (0x2EFFFFFFu));
    // The top highlight spans only the straight edge between the corners: 6 u in from each end for
    // the military theme, half the face height otherwise.
    const float radius = military() ? 6.0f * u : faceArea.getHeight() / 2.0f;
    g.drawLine (faceArea.getX() + radius, faceArea.getY() + 1.0f, faceArea.getRight() - radius, faceArea.getY() + 1.0f, 1.0f);
    if (! enabled)
    {
        // Plainly out of use: the face sinks into the panel.
        g.setColour (juce::Colour (0x8C000000u));
        g.fillPath (face);
    }
    g.setColour (juce::Colour (0x57080C10u));
    // Scaled to 98 % by 96 % about its centre, the dark outline sits just inside the face's edge.
    g.strokePath (face, juce::PathStrokeType (1.0f), juce::AffineTransform::scale (0.98f, 0.96f, faceArea.getCentreX(), faceArea.getCentreY()));

    {
        juce::Graphics::ScopedSaveState upper (g);
        // The rim is stroked twice, clipped to the plate's upper and lower halves, so each half
        // has its own colour. Disabled plates get about half the opacity.
        g.reduceClipRegion (area.withHeight (area.getHeight() / 2.0f).toNearestInt());
        g.setColour (juce::Colour (military() ? 0xFFE0F878u : 0xFF7AE8F8u).withAlpha (enabled ? 0.55f : 0.24f));
        g.strokePath (face, juce::PathStrokeType (1.0f));
    }
    {
        juce::Graphics::ScopedSaveState lower (g);
        g.reduceClipRegion (area.withTrimmedTop (area.getHeight() / 2.0f).toNearestInt());
        g.setColour (juce::Colour (military() ? 0xFFB8E848u : 0xFFF5C878u).withAlpha (enabled ? 0.62f : 0.28f));
        g.strokePath (face, juce::PathStrokeType (1.0f));
    }
    if (! military())
    {
        g.setColour (juce::Colour (0x8C0C141Cu));
        g.strokePath (pill (area.reduced (0.5f), std::min (area.getWidth(), area.getHeight()) / 2.0f), juce::PathStrokeType (1.0f));
    }
    // The ring is drawn only on enabled plates. It is at least 2 px wide, and 3 u on larger
    // plates.
    if (attention && enabled)
    {
        // Asking to be pressed: the accent's ring around the whole plate.
        const auto ring = area.reduced (1.5f * u);
        g.setColour (palette.accent);
        g.strokePath (military() ? pill (ring, 6.0f * u) : pill (ring, std::min (ring.getWidth(), ring.getHeight()) / 2.0f),
                      juce::PathStrokeType (std::max (2.0f, 3.0f * u)));
    }

    // Pressed wins over highlighted. A disabled plate gets a further dark layer over its earlier
    // sink, and an idle enabled plate returns without any overlay.
    if (down && enabled)
        g.setColour (alpha (juce::Colours::black, 0x1F));
    else if (highlighted && enabled)
        g.setColour (alpha (juce::Colours::white, 0x08));
    else if (! enabled)
        g.setColour (alpha (juce::Colours::black, 0x52));
    else
        return;
    g.fillPath (face);
}

void TollbellLookAndFeel::drawBrushedGrain (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area)
{
    juce::Graphics::ScopedSaveState saved (g);
    // Clipping to the shape keeps both the texture and the specks inside the pill.
    g.reduceClipRegion (shape);
    UiAssets::drawRoundedTiled (g, area, 0.0f, UiAssets::get (UiAssets::Texture::MetalAirport), 0.46f);

    // The number of specks is proportional to the area but at least 24: a 100 by 40 area gives 56.
    const int specks = std::max (24, juce::roundToInt (0.014f * area.getWidth() * area.getHeight()));
    // The same sequence of values goes to grainHash on every call, so one area gets one set of
    // hash inputs on each repaint.
    uint32_t value = 49157;
    for (int i = 0; i < specks; ++i, value += 9781)
    {
        const auto h = grainHash (value);
        // Separate bit ranges of one hash pick the speck's strength m (0 to 1), its x and its y.
        // Positions come from the range mod 1024, so they fall within the area.
        const float m = static_cast<float> ((h >> 4) & 0xff) / 255.0f;
        const float x = area.getX() + static_cast<float> ((h >> 12) % 1024) / 1024.0f * area.getWidth();
        const float y = area.getY() + static_cast<float> ((h >> 22) % 1024) / 1024.0f * area.getHeight();
        // Below 0.32 a speck is a 1 px dark dot of alpha 0.06 to about 0.08, and above 0.9 it is a
        // faint smaller light dot. Values in between draw nothing, so most specks leave no mark.
        if (m < 0.32f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.06f + 0.06f * m));
            g.fillRect (x, y, 1.0f, 1.0f);
        }
        else if (m > 0.9f)
        {
            g.setColour (alpha (juce::Colours::white, 0x08));
            g.fillRect (x, y, 0.75f, 0.75f);
        }
    }
}

void TollbellLookAndFeel::drawAirportControlSurface (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The surface is drawn in units of a 28-unit height, so a 28 px area has unit 1.
    const float unit = area.getHeight() / 28.0f;
    const float radius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    const auto outer = pill (area, radius);
    g.setGradientFill (verticalGradient (area, { { 0.0, 0xFF101010 }, { 1.0, 0xFF020202 } }));
    g.fillPath (outer);
    g.setColour (juce::Colour (0x243A3A38u));
    g.drawLine (area.getX() + radius, area.getY() + 0.5f, area.getRight() - radius, area.getY() + 0.5f, 1.0f);

    const auto inner = area.reduced (3.0f * unit);
    const float innerRadius = std::min (inner.getWidth(), inner.getHeight()) / 2.0f;
    g.setColour (alpha (juce::Colours::black, 0x59));
    // A darker copy of the inner pill, 0.75 units lower, shows under the face as its shadow.
    g.fillPath (pill (inner.translated (0.0f, 0.75f * unit), innerRadius));
    const auto face = pill (inner, innerRadius);
    g.setGradientFill (verticalGradient (inner, { { 0.0, 0xFF323A44 }, { 0.45, 0xFF262E38 }, { 1.0, 0xFF181E26 } }));
    g.fillPath (face);
    g.setGradientFill (juce::ColourGradient (alpha (juce::Colours::black, 0x47), inner.getCentreX(), inner.getY(), juce::Colours::transparentBlack,
                                             inner.getCentreX(), inner.getY() + inner.getHeight() * 0.55f, false));
    g.fillPath (face);
    g.setColour (juce::Colour (0x1FFFFFFFu));
    g.drawLine (inner.getX() + innerRadius, inner.getY() + 0.75f, inner.getRight() - innerRadius, inner.getY() + 0.75f, 0.6f);
}

void TollbellLookAndFeel::drawUiLanguageEmblem (juce::Graphics& g, juce::Rectangle<float> area, bool brighter)
{
    // u follows a 28-unit width but never drops below 0.75. A diagonal from bottom-left to
    // top-right splits the emblem into the CJK glyph's corner and the EN corner.
    const float u = std::max (area.getWidth() / 28.0f, 0.75f);
    const auto inner = area.reduced (1.5f * u, 2.0f * u);
    g.setColour (alpha (palette.textSecondary, 0xE0));
    g.drawLine (inner.getX() + inner.getWidth() * 0.2f, inner.getBottom(), inner.getRight() - inner.getWidth() * 0.2f, inner.getY(),
                std::max (0.95f * u, 0.75f));

    const bool english = UiLocale::isEnglish();
    // The current language is drawn in the accent and the other in the muted colour. When brighter
    // is set, both are lightened by 0.08.
    auto tint = [&] (bool current)
    {
        auto c = current ? palette.accent : palette.textMuted;
        return brighter ? c.brighter (0.08f) : c;
    };
    // For a 28 by 28 area, u is 1 and zhHeight is min(8.4, 7.5) = 7.5. The EN font is then
    // min(7.125, 7) = 7.
    const float zhHeight = std::min (0.3f * std::min (area.getWidth(), area.getHeight()), 7.5f * u);
    g.setColour (tint (! english));
    // The CJK font is kept at least leastCjkHeight times u, unless that exceeds half the area's
    // shorter side.
    g.setFont (getCjkUiFont (std::max (zhHeight, std::min (leastCjkHeight * u, 0.5f * std::min (area.getWidth(), area.getHeight())))));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad")),
                inner.withTrimmedRight (inner.getWidth() / 2.0f).withTrimmedBottom (inner.getHeight() / 2.0f), juce::Justification::centred, false);
    g.setColour (tint (english));
    g.setFont (getUiFont (std::min (0.95f * zhHeight, 7.0f * u), UiFontWeight::SemiBold));
    g.drawText ("EN", inner.withTrimmedLeft (inner.getWidth() / 2.0f).withTrimmedTop (inner.getHeight() / 2.0f), juce::Justification::centred, false);
}

void TollbellLookAndFeel::drawWasteBin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // The bin is a fixed 11.8 by 11 px drawing centred in the area. It does not scale with the
    // area's size.
    const auto box = juce::Rectangle<float> (11.8f, 11.0f).withCentre (area.getCentre());
    const auto x = box.getX(), y = box.getY();
    g.setColour (colour);
    g.drawLine (x, y + 2.0f, x + 11.8f, y + 2.0f, 1.2f);                 // lid
    g.drawRoundedRectangle (x + 4.2f, y, 3.4f, 2.0f, 0.6f, 1.0f);        // handle
    g.drawRoundedRectangle (x + 1.6f, y + 3.2f, 8.6f, 7.8f, 2.0f, 1.1f); // body
    g.setColour (colour.darker (0.35f));
    for (float sx : { 4.2f, 5.9f, 7.6f })
        g.drawLine (x + sx, y + 5.0f, x + sx, y + 9.4f, 0.8f); // slats
}

void TollbellLookAndFeel::drawSpeaker (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool muted)
{
    const float side = std::min (area.getWidth(), area.getHeight());
    // The speaker is drawn on a 28-unit grid sized to the area's shorter side.
    const float u = side / 28.0f;
    // The origin is offset so that grid point (14, 14) falls on the area's centre.
    const auto origin = area.getCentre() - juce::Point<float> (14.0f * u, 14.0f * u);
    auto at = [&] (float x, float y) { return origin + juce::Point<float> (x * u, y * u); };

    juce::Path body;
    body.startNewSubPath (at (6, 11));
    body.lineTo (at (10, 11));
    body.lineTo (at (15, 7));
    body.lineTo (at (15, 21));
    body.lineTo (at (10, 17));
    body.lineTo (at (6, 17));
    body.closeSubPath();
    g.setColour (colour);
    g.fillPath (body);

    // When muted, a slash across the body replaces the waves.
    if (muted)
    {
        g.drawLine (juce::Line<float> (at (8, 8), at (22, 20)), 1.6f * u);
        return;
    }
    juce::Path waves;
    waves.startNewSubPath (at (18, 10.5f));
    waves.quadraticTo (at (20.5f, 14), at (18, 17.5f));
    waves.startNewSubPath (at (20.5f, 8));
    waves.quadraticTo (at (24.5f, 14), at (20.5f, 20));
    g.strokePath (waves, juce::PathStrokeType (1.3f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void TollbellLookAndFeel::drawGlow (juce::Graphics& g, juce::Rectangle<float> light, juce::Colour colour, float r)
{
    // Four ellipses go from the widest and faintest to the light's own size, at 0.84 of the
    // colour's alpha. Their overlap deepens the colour towards the light. With r = 4 the light
    // grows by 3.84, 2.56, 1.28 and 0.
    const float grow[] = { 0.96f, 0.64f, 0.32f, 0.0f };
    const float strength[] = { 0.18f, 0.40f, 0.62f, 0.84f };
    for (int i = 0; i < 4; ++i)
    {
        g.setColour (colour.withMultipliedAlpha (strength[i]));
        g.fillEllipse (light.expanded (grow[i] * r));
    }
}

void TollbellLookAndFeel::drawArrow (juce::Graphics& g, juce::Point<float> c, juce::Colour colour)
{
    juce::Path arrow;
    // A downward triangle 7 px wide: its top edge is 2 px above c and its tip 3 px below.
    arrow.addTriangle (c.x - 3.5f, c.y - 2.0f, c.x + 3.5f, c.y - 2.0f, c.x, c.y + 3.0f);
    g.setColour (colour);
    g.fillPath (arrow);
}

void TollbellLookAndFeel::drawHorizontalSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    // u fits a 62 by 28 design into the area while keeping its shape: a 124 by 40 area gives u =
    // min(2, 1.43) = 1.43.
    const float u = std::min (area.getWidth() / 62.0f, area.getHeight() / 28.0f);
    const auto box = juce::Rectangle<float> (62.0f * u, 28.0f * u).withCentre (area.getCentre());
    drawAirportControlSurface (g, box);

    const float d = 8.0f * u;
    // The light's centre sits 13 u in from one end, which is 3 u of surface, 6 u of gap and half
    // its 8 u diameter. It is at the right end when on and at the left end when off.
    const auto light = juce::Rectangle<float> (d, d).withCentre (
        { on ? box.getRight() - 3.0f * u - 6.0f * u - d / 2.0f : box.getX() + 3.0f * u + 6.0f * u + d / 2.0f, box.getCentreY() });
    g.setColour (juce::Colour (0xFF060A10));
    // A dark well 1.5 u wider than the light is drawn under it in both states.
    g.fillEllipse (light.expanded (1.5f * u));
    if (on)
    {
        drawGlow (g, light, palette.signal, 4.0f * u);
        g.setGradientFill (juce::ColourGradient (palette.signal.brighter (0.5f), light.getCentreX(), light.getY(), palette.signal, light.getCentreX(),
                                                 light.getBottom(), false));
        g.fillEllipse (light);
    }
    else
    {
        g.setColour (juce::Colour (0xFF141C26));
        g.fillEllipse (light);
        g.setColour (alpha (palette.signal, 0x26));
        g.drawEllipse (light, 0.75f * u);
    }
}

void TollbellLookAndFeel::drawMilitaryToggle (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    // u fits a 22 by 46 design after leaving 8 px of width and 4 px of height, and never drops
    // below 0.1. A 30 by 50 area gives u = 1.
    const float u = std::max (0.1f, std::min ((area.getWidth() - 8.0f) / 22.0f, (area.getHeight() - 4.0f) / 46.0f));
    const auto box = juce::Rectangle<float> (22.0f * u, 46.0f * u).withCentre (area.getCentre());

    g.setColour (alpha (juce::Colours::black, 0x61));
    g.fillRoundedRectangle (box.translated (0.0f, 1.5f * u), 4.0f * u);
    g.setGradientFill (verticalGradient (box, { { 0.0, 0xFF2A2E28 }, { 1.0, 0xFF0E100E } }));
    g.fillRoundedRectangle (box, 4.0f * u);
    UiAssets::drawRoundedTiled (g, box, 4.0f * u, UiAssets::get (UiAssets::Texture::MetalWellMilitary), 0.34f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14FFFFFFu), box.getCentreX(), box.getY(), juce::Colours::transparentWhite,
                                             box.getCentreX(), box.getCentreY(), false));
    g.fillRoundedRectangle (box, 4.0f * u);

    // The slot is centred 28 u below the top of the box, so it spans 17 u to 39 u.
    const auto slot = juce::Rectangle<float> (6.0f * u, 22.0f * u).withCentre ({ box.getCentreX(), box.getY() + 28.0f * u });
    g.setGradientFill (verticalGradient (slot, { { 0.0, 0xFF0A0C0A }, { 1.0, 0xFF040504 } }));
    g.fillRoundedRectangle (slot, 3.0f * u);

    const auto light = juce::Rectangle<float> (10.0f * u, 10.0f * u).withCentre ({ box.getCentreX(), box.getY() + 8.5f * u });
    if (on)
        drawGlow (g, light, juce::Colour (0xFF6BFF6B), 4.5f * u);
    g.setColour (juce::Colour (on ? 0xFF6BFF6Bu : 0xFF263326u));
    g.fillEllipse (light);

    // The lever head sits 3.5 u inside the slot's top end when on and its bottom end when off.
    const auto head =
        juce::Rectangle<float> (12.0f * u, 9.0f * u).withCentre ({ box.getCentreX(), on ? slot.getY() + 3.5f * u : slot.getBottom() - 3.5f * u });
    g.setGradientFill (verticalGradient (head, { { 0.0, 0xFF383D33 }, { 1.0, 0xFF1A1C17 } }));
    g.fillRoundedRectangle (head, 2.5f * u);
    g.setColour (juce::Colour (0x99474D42u));
    g.drawRoundedRectangle (head, 2.5f * u, 0.8f * u);
    g.setColour (alpha (juce::Colours::black, 0x8C));
    g.drawRoundedRectangle (head.expanded (0.6f * u), 3.0f * u, 0.6f * u);
}

} // namespace tollbell
