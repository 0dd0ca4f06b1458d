#include "style/TollbellLookAndFeel.h"

#include "locale/UiLocale.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"

namespace tollbell
{

namespace
{
juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha (static_cast<juce::uint8> (a)); }

// A component counts as disabled when it or any of its parents is.
bool isDisabled (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return true;
    return false;
}

juce::ColourGradient verticalGradient (juce::Rectangle<float> area, std::initializer_list<std::pair<double, juce::uint32>> stops)
{
    juce::ColourGradient gradient;
    gradient.point1 = { area.getCentreX(), area.getY() };
    gradient.point2 = { area.getCentreX(), area.getBottom() };
    gradient.isRadial = false;
    for (const auto& [at, argb] : stops)
        gradient.addColour (at, juce::Colour (argb));
    return gradient;
}

juce::Path pill (juce::Rectangle<float> area, float radius)
{
    juce::Path p;
    p.addRoundedRectangle (area, radius);
    return p;
}

// The grain's fixed sequence, mixed into positions (the same on every paint).
uint32_t grainHash (uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}
} // namespace

TollbellLookAndFeel::TollbellLookAndFeel()
    : palette (themePaletteFor (BarReadingMode::Standard))
{
}

void TollbellLookAndFeel::setReadingMode (BarReadingMode mode)
{
    palette = themePaletteFor (mode);
    const auto& p = palette;
    setColour (juce::ComboBox::backgroundColourId, p.control);
    setColour (juce::ComboBox::textColourId, military() ? p.accent : p.signal);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, p.panel);
    setColour (juce::PopupMenu::textColourId, p.textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.selected);
    setColour (juce::PopupMenu::highlightedTextColourId, p.textPrimary);
    setColour (juce::Label::textColourId, p.textPrimary);
    setColour (juce::Slider::textBoxTextColourId, p.textPrimary);
    setColour (juce::Slider::textBoxBackgroundColourId, p.control);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TooltipWindow::backgroundColourId, p.panel);
    setColour (juce::TooltipWindow::outlineColourId, p.rim);
    setColour (juce::TooltipWindow::textColourId, p.textPrimary);
}

juce::TextLayout TollbellLookAndFeel::tooltipLayout (const juce::String& text) const
{
    constexpr float maxWidth = 280.0f;
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, getUiFont (13.0f * fontScale), palette.textPrimary);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth * fontScale);
    return layout;
}

juce::Rectangle<int> TollbellLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                                            juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (text);
    const auto w = static_cast<int> (std::ceil (layout.getWidth() + 16.0f * fontScale));
    const auto h = static_cast<int> (std::ceil (layout.getHeight() + 10.0f * fontScale));
    return juce::Rectangle<int> (screenPosition.x > parentArea.getCentreX() ? screenPosition.x - (w + 12) : screenPosition.x + 24,
                                 screenPosition.y > parentArea.getCentreY() ? screenPosition.y - (h + 6) : screenPosition.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void TollbellLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (palette.panel);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (palette.rim);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    tooltipLayout (text).draw (g, bounds.reduced (8.0f * fontScale, 5.0f * fontScale));
}

void StyleProperty::placeWithFace (juce::Component& c, juce::Rectangle<int> target, juce::Rectangle<int> faceInParent)
{
    // The face first: laying out the children reads it.
    c.getProperties().set (face, faceInParent.translated (-target.getX(), -target.getY()).toString());
    if (c.getBounds() == target)
        c.resized();
    else
        c.setBounds (target);
    c.repaint();
}

juce::Rectangle<int> StyleProperty::faceOf (const juce::Component& c)
{
    const auto* stored = c.getProperties().getVarPointer (face);
    if (stored == nullptr)
        return c.getLocalBounds();
    return juce::Rectangle<int>::fromString (stored->toString()).getIntersection (c.getLocalBounds());
}

TollbellLookAndFeel::IncDecFace TollbellLookAndFeel::incDecFace (const juce::Slider& slider)
{
    const auto f = StyleProperty::faceOf (slider);
    const int boxWidth = std::min (slider.getTextBoxWidth(), f.getWidth());
    const int boxHeight = std::min (std::max (slider.getTextBoxHeight(), 12), f.getHeight());
    IncDecFace face;
    face.numberBox = { f.getX(), f.getY() + (f.getHeight() - boxHeight) / 2, boxWidth, boxHeight };
    // As the framework sets the buttons: 2 px in from each side, stacked halves.
    auto buttons = f.withTrimmedLeft (boxWidth).reduced (2, 0);
    face.increment = buttons.removeFromTop (buttons.getHeight() - buttons.getHeight() / 2);
    face.decrement = buttons;
    return face;
}

juce::Slider* TollbellLookAndFeel::isSquareIncDecSliderButton (const juce::Component& button)
{
    auto* slider = dynamic_cast<juce::Slider*> (button.getParentComponent());
    return slider != nullptr && StyleProperty::has (*slider, StyleProperty::squareIncDec) ? slider : nullptr;
}

juce::Rectangle<float> TollbellLookAndFeel::incDecButtonFace (const juce::Button& button, const juce::Slider& slider)
{
    const auto face = incDecFace (slider);
    const bool upper = button.getBounds().getCentreY() < face.numberBox.getCentreY();
    return (upper ? face.increment : face.decrement).translated (-button.getX(), -button.getY()).getIntersection (button.getLocalBounds()).toFloat();
}

//==============================================================================
juce::Font TollbellLookAndFeel::getTextButtonFont (juce::TextButton& b, int)
{
    const auto s = fontScale;
    if (isPrimaryButton (b))
        return fontForText (b.getButtonText(), 16.0f * s, UiFontWeight::SemiBold).withExtraKerningFactor (0.1f);
    if (StyleProperty::has (b, StyleProperty::settingsActionButton) && ! isTabButton (b))
        return fontForText (b.getButtonText(), 11.0f * s);
    return fontForText (b.getButtonText(), 13.0f * s);
}

void TollbellLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool highlighted, bool down)
{
    const auto area = b.getLocalBounds().toFloat();
    const bool enabled = ! isDisabled (b);

    if (isPrimaryButton (b))
        return drawPrimaryPlate (g, area, enabled, highlighted, down);
    if (isTabButton (b))
        return UiTheme::drawHeaderTabButton (g, area, palette, b.getToggleState(), down, highlighted);
    if (StyleProperty::has (b, StyleProperty::uiLanguageButton))
    {
        UiTheme::drawHeaderTabButton (g, area, palette, false, down, highlighted);
        return drawUiLanguageEmblem (g, area, down && enabled);
    }
    if (auto* slider = isSquareIncDecSliderButton (b))
    {
        const auto face = incDecButtonFace (b, *slider);
        if (military())
            UiTheme::drawHeaderTabButton (g, face, palette, false, down, highlighted);
        else
            drawAirportControlSurface (g, face);
        return;
    }

    const bool square = StyleProperty::has (b, StyleProperty::squareButton);
    if (square && ! military())
        drawAirportControlSurface (g, area);
    else
        UiTheme::drawHeaderTabButton (g, area, palette, false, down, highlighted);

    if (square && b.getButtonText().isEmpty())
    {
        auto colour = enabled ? palette.textMuted : palette.textSecondary;
        if (highlighted && enabled)
            colour = colour.brighter (0.15f);
        drawWasteBin (g, area, colour);
    }
}

void TollbellLookAndFeel::drawPrimaryPlate (juce::Graphics& g, juce::Rectangle<float> area, bool enabled, bool highlighted, bool down)
{
    const float u = (area.getHeight() - 1.0f) / 62.0f;
    if (down && enabled)
        area = area.translated (0.0f, 0.75f * u);

    juce::Path face;
    if (military())
    {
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
        const float bezelRadius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
        const auto bezel = pill (area, bezelRadius);
        g.setGradientFill (verticalGradient (area, { { 0.0, 0xFF1A2834 }, { 0.38, 0xFF141E28 }, { 0.68, 0xFF101820 }, { 1.0, 0xFF0A1018 } }));
        g.fillPath (bezel);
        drawBrushedGrain (g, bezel, area);

        const auto inner = area.reduced (6.5f * u);
        face = pill (inner, std::min (inner.getWidth(), inner.getHeight()) / 2.0f);
        g.setGradientFill (verticalGradient (inner, { { 0.0, 0xFF2A4854 }, { 0.42, 0xFF223C48 }, { 0.72, 0xFF1C343E }, { 1.0, 0xFF182830 } }));
        g.fillPath (face);
        drawBrushedGrain (g, face, inner);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0FFFFFFFu), inner.getCentreX(), inner.getY(), juce::Colours::transparentWhite,
                                                 inner.getCentreX(), inner.getY() + inner.getHeight() * 0.32f, false));
        g.fillPath (face);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, inner.getCentreX(), inner.getY() + inner.getHeight() * 0.52f,
                                                 juce::Colour (0x38080C10u), inner.getCentreX(), inner.getBottom(), false));
        g.fillPath (face);
    }

    const auto faceArea = face.getBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14FFFFFFu), faceArea.getCentreX(), faceArea.getY(), juce::Colours::transparentWhite,
                                             faceArea.getCentreX(), faceArea.getCentreY(), false));
    g.fillPath (face);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, faceArea.getCentreX(), faceArea.getCentreY(),
                                             juce::Colour (0x14080C10u), faceArea.getCentreX(), faceArea.getBottom(), false));
    g.fillPath (face);
    g.setColour (juce::Colour (0x2EFFFFFFu));
    const float radius = military() ? 6.0f * u : faceArea.getHeight() / 2.0f;
    g.drawLine (faceArea.getX() + radius, faceArea.getY() + 1.0f, faceArea.getRight() - radius, faceArea.getY() + 1.0f, 1.0f);
    if (! enabled)
    {
        // Plainly out of use: the face sinks into the panel.
        g.setColour (juce::Colour (0x8C000000u));
        g.fillPath (face);
    }
    g.setColour (juce::Colour (0x57080C10u));
    g.strokePath (face, juce::PathStrokeType (1.0f), juce::AffineTransform::scale (0.98f, 0.96f, faceArea.getCentreX(), faceArea.getCentreY()));

    {
        juce::Graphics::ScopedSaveState upper (g);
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
    g.reduceClipRegion (shape);
    UiAssets::drawRoundedTiled (g, area, 0.0f, UiAssets::get (UiAssets::Texture::MetalAirport), 0.46f);

    const int specks = std::max (24, juce::roundToInt (0.014f * area.getWidth() * area.getHeight()));
    uint32_t value = 49157;
    for (int i = 0; i < specks; ++i, value += 9781)
    {
        const auto h = grainHash (value);
        const float m = static_cast<float> ((h >> 4) & 0xff) / 255.0f;
        const float x = area.getX() + static_cast<float> ((h >> 12) % 1024) / 1024.0f * area.getWidth();
        const float y = area.getY() + static_cast<float> ((h >> 22) % 1024) / 1024.0f * area.getHeight();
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
    const float u = std::max (area.getWidth() / 28.0f, 0.75f);
    const auto inner = area.reduced (1.5f * u, 2.0f * u);
    g.setColour (alpha (palette.textSecondary, 0xE0));
    g.drawLine (inner.getX() + inner.getWidth() * 0.2f, inner.getBottom(), inner.getRight() - inner.getWidth() * 0.2f, inner.getY(),
                std::max (0.95f * u, 0.75f));

    const bool english = UiLocale::isEnglish();
    auto tint = [&] (bool current)
    {
        auto c = current ? palette.accent : palette.textMuted;
        return brighter ? c.brighter (0.08f) : c;
    };
    const float zhHeight = std::min (0.3f * std::min (area.getWidth(), area.getHeight()), 7.5f * u);
    g.setColour (tint (! english));
    g.setFont (getCjkUiFont (zhHeight));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad")),
                inner.withTrimmedRight (inner.getWidth() / 2.0f).withTrimmedBottom (inner.getHeight() / 2.0f), juce::Justification::centred, false);
    g.setColour (tint (english));
    g.setFont (getUiFont (std::min (0.95f * zhHeight, 7.0f * u), UiFontWeight::SemiBold));
    g.drawText ("EN", inner.withTrimmedLeft (inner.getWidth() / 2.0f).withTrimmedTop (inner.getHeight() / 2.0f), juce::Justification::centred, false);
}

void TollbellLookAndFeel::drawWasteBin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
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
    const float u = side / 28.0f;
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
    arrow.addTriangle (c.x - 3.5f, c.y - 2.0f, c.x + 3.5f, c.y - 2.0f, c.x, c.y + 3.0f);
    g.setColour (colour);
    g.fillPath (arrow);
}

//==============================================================================
void TollbellLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool down)
{
    if (StyleProperty::has (b, StyleProperty::uiLanguageButton))
        return;

    const bool enabled = ! isDisabled (b);
    const auto text = b.getButtonText();
    auto area = b.getLocalBounds().toFloat();
    juce::Colour colour;
    juce::Font font = getTextButtonFont (b, b.getHeight());

    if (auto* slider = isSquareIncDecSliderButton (b))
    {
        area = incDecButtonFace (b, *slider);
        colour = enabled ? palette.textMuted : palette.textSecondary;
        if (highlighted && enabled)
            colour = colour.brighter (0.12f);
        font = fontForText (text, std::min (0.58f * area.getHeight(), 10.0f * fontScale), UiFontWeight::SemiBold);
    }
    else if (isPrimaryButton (b))
    {
        colour = military() ? palette.accent : palette.textMuted;
        if (! enabled)
            colour = alpha (colour, 0x66);
        else if (highlighted)
            colour = colour.brighter (military() ? 0.12f : 0.08f);
        if (down && enabled)
            area = area.translated (0.0f, 0.75f * (area.getHeight() - 1.0f) / 62.0f);
    }
    else if (isTabButton (b))
    {
        colour = b.getToggleState() ? palette.accent : (military() ? palette.textSecondary : palette.textMuted);
        if (! enabled)
            colour = alpha (colour, 0x73);
    }
    else
    {
        colour = enabled ? palette.textMuted : alpha (palette.textSecondary, 0x73);
    }

    g.setFont (font);
    g.setColour (colour);
    if (isPrimaryButton (b) && text.isNotEmpty())
    {
        // The call to action carries a "redo" arrow before its text, drawn (the UI fonts
        // have no glyph for it).
        const float size = font.getHeight() * 0.8f;
        const float textWidth = std::min (font.getStringWidthFloat (text), area.getWidth() - size * 3.0f);
        const float left = area.getCentreX() - (textWidth + size * 1.6f) / 2.0f;
        const auto icon = juce::Rectangle<float> (size, size).withCentre ({ left + size / 2.0f, area.getCentreY() });
        juce::Path arrow;
        arrow.addCentredArc (icon.getCentreX(), icon.getCentreY(), size / 2.0f, size / 2.0f, 0.0f, 0.6f, 5.6f, true);
        g.strokePath (arrow, juce::PathStrokeType (std::max (1.2f, size * 0.14f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        const auto tip = arrow.getCurrentPosition();
        juce::Path head;
        head.addTriangle (tip.x - size * 0.28f, tip.y - size * 0.05f, tip.x + size * 0.22f, tip.y - size * 0.22f, tip.x + size * 0.05f,
                          tip.y + size * 0.28f);
        g.fillPath (head);
        g.drawFittedText (text, juce::Rectangle<float> (left + size * 1.6f, area.getY(), textWidth + 2.0f, area.getHeight()).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.7f);
        return;
    }
    g.drawFittedText (text, area.toNearestInt().reduced (2, 0), juce::Justification::centred, 1, 0.7f);
}

void TollbellLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool down)
{
    const auto area = StyleProperty::faceOf (b).toFloat();
    const bool enabled = ! isDisabled (b);
    const bool on = b.getToggleState();

    if (StyleProperty::has (b, StyleProperty::muteButton))
    {
        UiTheme::drawHeaderTabButton (g, area, palette, on, down, highlighted);
        auto colour = (on && enabled) ? palette.accent : (enabled ? palette.textMuted : palette.textSecondary);
        if (highlighted && enabled)
            colour = colour.brighter (0.12f);
        drawSpeaker (g, area, colour, on);
        return;
    }
    if (StyleProperty::has (b, StyleProperty::checkboxToggle))
    {
        UiTheme::drawHeaderTabButton (g, area, palette, on, down, highlighted);
        if (on)
        {
            const auto inner = area.reduced (8.0f);
            const float w = inner.getWidth(), h = inner.getHeight();
            juce::Path tick;
            tick.startNewSubPath (inner.getX() + 0.18f * w, inner.getY() + 0.52f * h);
            tick.lineTo (inner.getX() + 0.42f * w, inner.getY() + 0.76f * h);
            tick.lineTo (inner.getX() + 0.86f * w, inner.getY() + 0.22f * h);
            g.setColour (palette.accent);
            g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        return;
    }

    // A switch at the left, its text to the right.
    const bool vertical = StyleProperty::has (b, StyleProperty::verticalSwitch);
    const float switchWidth =
        vertical ? std::min (area.getWidth(), area.getHeight() * 0.6f) : std::min (area.getWidth(), area.getHeight() * 62.0f / 28.0f);
    const auto switchArea = area.withWidth (switchWidth);
    {
        if (! enabled)
            g.beginTransparencyLayer (0.45f);
        if (vertical && StyleProperty::has (b, StyleProperty::verticalAirportSwitch))
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, switchArea.getCentreX(), switchArea.getCentreY()));
            const auto turned = juce::Rectangle<float> (switchArea.getHeight(), switchArea.getWidth()).withCentre (switchArea.getCentre());
            drawHorizontalSwitch (g, turned, on);
        }
        else if (vertical || (! StyleProperty::has (b, StyleProperty::horizontalSwitch) && military()))
        {
            drawMilitaryToggle (g, switchArea, on);
        }
        else
        {
            drawHorizontalSwitch (g, switchArea, on);
        }
        if (! enabled)
            g.endTransparencyLayer();
    }

    const auto text = b.getButtonText();
    if (text.isEmpty())
        return;
    g.setFont (fontForText (text, 13.0f));
    g.setColour (on ? (enabled ? palette.accent : alpha (palette.accent, 0x73)) : (enabled ? palette.textMuted : palette.textSecondary));
    g.drawFittedText (text, area.withTrimmedLeft (switchWidth + 6.0f).toNearestInt(), juce::Justification::centredLeft, 1, 0.7f);
}

void TollbellLookAndFeel::drawHorizontalSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const float u = std::min (area.getWidth() / 62.0f, area.getHeight() / 28.0f);
    const auto box = juce::Rectangle<float> (62.0f * u, 28.0f * u).withCentre (area.getCentre());
    drawAirportControlSurface (g, box);

    const float d = 8.0f * u;
    const auto light = juce::Rectangle<float> (d, d).withCentre (
        { on ? box.getRight() - 3.0f * u - 6.0f * u - d / 2.0f : box.getX() + 3.0f * u + 6.0f * u + d / 2.0f, box.getCentreY() });
    g.setColour (juce::Colour (0xFF060A10));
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

    const auto slot = juce::Rectangle<float> (6.0f * u, 22.0f * u).withCentre ({ box.getCentreX(), box.getY() + 28.0f * u });
    g.setGradientFill (verticalGradient (slot, { { 0.0, 0xFF0A0C0A }, { 1.0, 0xFF040504 } }));
    g.fillRoundedRectangle (slot, 3.0f * u);

    const auto light = juce::Rectangle<float> (10.0f * u, 10.0f * u).withCentre ({ box.getCentreX(), box.getY() + 8.5f * u });
    if (on)
        drawGlow (g, light, juce::Colour (0xFF6BFF6B), 4.5f * u);
    g.setColour (juce::Colour (on ? 0xFF6BFF6Bu : 0xFF263326u));
    g.fillEllipse (light);

    const auto head =
        juce::Rectangle<float> (12.0f * u, 9.0f * u).withCentre ({ box.getCentreX(), on ? slot.getY() + 3.5f * u : slot.getBottom() - 3.5f * u });
    g.setGradientFill (verticalGradient (head, { { 0.0, 0xFF383D33 }, { 1.0, 0xFF1A1C17 } }));
    g.fillRoundedRectangle (head, 2.5f * u);
    g.setColour (juce::Colour (0x99474D42u));
    g.drawRoundedRectangle (head, 2.5f * u, 0.8f * u);
    g.setColour (alpha (juce::Colours::black, 0x8C));
    g.drawRoundedRectangle (head.expanded (0.6f * u), 3.0f * u, 0.6f * u);
}

//==============================================================================
juce::Font TollbellLookAndFeel::getPopupMenuFont() { return getUiFont (13.0f * fontScale); }

void TollbellLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool, bool isHighlighted,
                                             bool isTicked, bool, const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (palette.rim);
        g.fillRect (area.getX() + 4, area.getY(), area.getWidth() - 8, 1);
        return;
    }
    if (isHighlighted)
    {
        g.setColour (palette.selected);
        g.fillRect (area);
    }

    const auto font = fontForText (text, getPopupMenuFont().getHeight());
    auto textArea = area.reduced (8, 1);
    if (isTicked)
    {
        const int cell = std::min (18, textArea.getWidth());
        g.setColour (palette.accent);
        g.setFont (getUiFont (font.getHeight()));
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")), textArea.removeFromLeft (cell), juce::Justification::centred, false);
    }
    g.setFont (font);
    g.setColour (textColour != nullptr ? *textColour : palette.textPrimary);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.7f);
    if (shortcutKeyText.isNotEmpty())
        g.drawText (shortcutKeyText, area, juce::Justification::centredRight, true);
}

juce::Font TollbellLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (StyleProperty::has (box, StyleProperty::readingModeSelector))
    {
        const float height = juce::jlimit (10.0f * fontScale, 12.0f * fontScale, 0.52f * std::max (1.0f, static_cast<float> (box.getHeight())));
        return fontForText (box.getText(), height);
    }
    return fontForText (box.getText(), LookAndFeel_V4::getComboBoxFont (box).getHeight());
}

void TollbellLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    const auto area = juce::Rectangle<float> (static_cast<float> (width), static_cast<float> (height));
    const bool enabled = ! isDisabled (box);
    const float arrowZone = military() ? 24.0f : 24.0f;
    const juce::Point<float> arrowCentre (area.getRight() - arrowZone / 2.0f, area.getCentreY());
    if (military())
    {
        UiTheme::drawHeaderTabButton (g, area, palette, false, isButtonDown, false);
        drawArrow (g, arrowCentre, enabled ? palette.textMuted : alpha (palette.textMuted, 0x73));
        return;
    }
    drawAirportControlSurface (g, area);
    const float unit = area.getHeight() / 28.0f;
    const float divider = area.getRight() - arrowZone;
    g.setColour (alpha (juce::Colours::black, 0x8C));
    g.drawLine (divider, 4.0f * unit, divider, area.getBottom() - 4.0f * unit, 1.0f);
    g.setColour (juce::Colour (0x38566474u));
    g.drawLine (divider + 1.0f, 4.0f * unit, divider + 1.0f, area.getBottom() - 4.0f * unit, 1.0f);
    drawArrow (g, arrowCentre, enabled ? palette.textSecondary : alpha (palette.textSecondary, 0x73));
}

void TollbellLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (military())
    {
        label.setBounds (12, 0, box.getWidth() - 36, box.getHeight());
        label.setJustificationType (juce::Justification::centredLeft);
    }
    else
    {
        label.setBounds (0, 0, box.getWidth() - 24, box.getHeight());
        label.setJustificationType (juce::Justification::centred);
    }
    const auto colour = military() ? palette.accent : palette.signal;
    label.setColour (juce::Label::textColourId, isDisabled (box) ? alpha (colour, 0x73) : colour);
    label.setFont (getComboBoxFont (box));
}

juce::Font TollbellLookAndFeel::getLabelFont (juce::Label& label)
{
    // A number box's editor takes this font too: the number keeps its look while edited.
    if (isSquareIncDecText (label))
        return numberBoxFont (label);
    return fontForText (label.getText(), label.getFont().getHeight());
}

bool TollbellLookAndFeel::isSquareIncDecText (const juce::Label& label)
{
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    return slider != nullptr && StyleProperty::has (*slider, StyleProperty::squareIncDec);
}

// The largest size from 10 (scaled) down that fits the number in its box.
juce::Font TollbellLookAndFeel::numberBoxFont (const juce::Label& label) const
{
    const auto text = label.getText();
    float size = std::max (10.0f * fontScale, 6.0f);
    const float smallest = std::max (6.0f * fontScale, 5.0f);
    auto font = fontForText (text, size);
    while (size > smallest && font.getStringWidthFloat (text) > static_cast<float> (label.getWidth() - 2))
    {
        size -= 0.5f;
        font = fontForText (text, size);
    }
    return font;
}

void TollbellLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int,
                                                 int width, int height, bool isMouseOver, bool isMouseDown, int)
{
    if (isMouseDown || isMouseOver)
    {
        g.setColour (header.findColour (juce::TableHeaderComponent::highlightColourId));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
    g.setFont (fontForText (columnName, static_cast<float> (height) * 0.55f, UiFontWeight::SemiBold));
    g.drawFittedText (columnName, juce::Rectangle<int> (0, 0, width, height).reduced (4, 0), juce::Justification::centredLeft, 1);
}

void TollbellLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (StyleProperty::has (label, StyleProperty::transparentLabel) || StyleProperty::has (label, StyleProperty::plainLabel))
    {
        if (label.isBeingEdited())
            return;
        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (getLabelFont (label));
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 1, label.getMinimumHorizontalScale());
        return;
    }

    if (isSquareIncDecText (label))
    {
        const auto band = incDecFace (*static_cast<juce::Slider*> (label.getParentComponent()))
                              .numberBox.translated (-label.getX(), -label.getY())
                              .getIntersection (label.getLocalBounds());
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRect (band);
        if (label.isBeingEdited())
            return;
        auto colour = label.findColour (juce::Label::textColourId);
        if (isDisabled (label))
            colour = colour.withMultipliedAlpha (0.5f);
        g.setColour (colour);
        g.setFont (numberBoxFont (label));
        g.drawText (label.getText(), band, juce::Justification::centred, false);
        return;
    }
    LookAndFeel_V4::drawLabel (g, label);
}

void TollbellLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                            float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (StyleProperty::has (slider, StyleProperty::squareIncDec))
        return; // no track
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Button* TollbellLookAndFeel::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    auto* button = LookAndFeel_V4::createSliderButton (slider, isIncrement);
    if (StyleProperty::has (slider, StyleProperty::squareIncDec))
        button->setConnectedEdges (0);
    return button;
}

juce::Label* TollbellLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    std::unique_ptr<juce::Label> label (LookAndFeel_V4::createSliderTextBox (slider));
    if (! StyleProperty::has (slider, StyleProperty::squareIncDec))
        return label.release();

    // The number box takes clicks over its slider's full height; it draws, and is edited,
    // in the box's band only.
    struct NumberBox : juce::Label
    {
        juce::Rectangle<int> band() const
        {
            auto* slider = dynamic_cast<juce::Slider*> (getParentComponent());
            if (slider == nullptr)
                return getLocalBounds();
            return incDecFace (*slider).numberBox.translated (-getX(), -getY()).getIntersection (getLocalBounds());
        }
        void resized() override
        {
            if (auto* editor = getCurrentTextEditor())
                editor->setBounds (band());
        }
        void editorShown (juce::TextEditor* editor) override
        {
            editor->setBounds (band());
            juce::Label::editorShown (editor);
        }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {} // the slider's wheel
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override { return createIgnoredAccessibilityHandler (*this); }
    };
    auto* box = new NumberBox();
    label->copyAllExplicitColoursTo (*box);
    box->setJustificationType (label->getJustificationType());
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    box->setMinimumHorizontalScale (0.45f);
    return box;
}

juce::Slider::SliderLayout TollbellLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (! StyleProperty::has (slider, StyleProperty::squareIncDec))
        return LookAndFeel_V4::getSliderLayout (slider);

    // The number box and the buttons take clicks over all the slider offers (see faceOf);
    // the buttons share what lies right of the box.
    juce::Slider::SliderLayout layout;
    const auto face = StyleProperty::faceOf (slider);
    const int width = std::min (slider.getTextBoxWidth(), face.getWidth());
    layout.textBoxBounds = face.withWidth (width);
    layout.sliderBounds = slider.getLocalBounds().withLeft (face.getX() + width);
    return layout;
}

} // namespace tollbell
