/*
 * Draws the plug-in's buttons, switches, menus, combo boxes, labels, table headers and tooltips in
 * the palette of the current reading mode. setReadingMode swaps the palette and writes its colours
 * into JUCE's colour IDs, which the stock components read. The draw and font overrides read the
 * palette and the style properties set on each component to choose a look, and scale their sizes
 * by fontScale. Fonts come from fontForText and getUiFont. Both getTooltipBounds and drawTooltip
 * build the same layout through tooltipLayout, so the tooltip box is sized to the text drawn in
 * it.
 */
#include "style/TollbellLookAndFeel.h"

#include "locale/UiLocale.h"
#include "style/LookAndFeelDrawing.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"

namespace tollbell
{

using namespace drawing;

// Only the palette is set here. The colour IDs take the palette once setReadingMode has been
// called.
TollbellLookAndFeel::TollbellLookAndFeel()
    : palette (themePaletteFor (BarReadingMode::Standard))
{
}

void TollbellLookAndFeel::setReadingMode (BarReadingMode mode)
{
    // The palette must be replaced first, since every colour below is read from it.
    palette = themePaletteFor (mode);
    const auto& p = palette;
    setColour (juce::ComboBox::backgroundColourId, p.control);
    // The combo box text takes the same colour as positionComboBoxText gives its label, so both
    // agree in each look.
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
    // Balanced line lengths split a long tooltip into lines of similar width, each at most 280 px
    // times fontScale.
    layout.createLayoutWithBalancedLineLengths (s, maxWidth * fontScale);
    return layout;
}

juce::Rectangle<int> TollbellLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                                            juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (text);
    // The 16 and 10 px of extra width and height match the 8 and 5 px insets drawTooltip draws the
    // text into. E.g. a layout 200 px wide at scale 1 gives a box 216 px wide.
    const auto w = static_cast<int> (std::ceil (layout.getWidth() + 16.0f * fontScale));
    const auto h = static_cast<int> (std::ceil (layout.getHeight() + 10.0f * fontScale));
    // The box opens on the side away from the parent's centre: to the left of a pointer in the
    // right half (its own width plus 12 px away), and above a pointer in the lower half.
    // constrainedWithin then keeps the box inside the parent.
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

//==============================================================================
juce::Font TollbellLookAndFeel::getTextButtonFont (juce::TextButton& b, int)
{
    const auto s = fontScale;
    // The checks run in order, so a primary button gets the large semi-bold font whatever other
    // properties it carries.
    if (isPrimaryButton (b))
        return fontForText (b.getButtonText(), 16.0f * s, UiFontWeight::SemiBold).withExtraKerningFactor (0.1f);
    if (StyleProperty::has (b, StyleProperty::settingsActionButton) && ! isTabButton (b))
        return fontForText (b.getButtonText(), readableHeight (b.getButtonText(), 11.0f * s, s));
    return fontForText (b.getButtonText(), 13.0f * s);
}

void TollbellLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool highlighted, bool down)
{
    const auto area = b.getLocalBounds().toFloat();
    const bool enabled = ! isDisabled (b);

    // The order of the checks decides the look of a button that carries several properties:
    // primary, then tab, language, number-box step button, then square or plain.
    if (isPrimaryButton (b))
        return drawPrimaryPlate (g, area, enabled, highlighted, down, StyleProperty::has (b, StyleProperty::callsForAttention));
    if (isTabButton (b))
        return UiTheme::drawHeaderTabButton (g, area, palette, b.getToggleState(), down, highlighted);
    if (StyleProperty::has (b, StyleProperty::uiLanguageButton))
    {
        UiTheme::drawHeaderTabButton (g, area, palette, false, down, highlighted);
        // The emblem draws as pressed only while the button is both down and enabled.
        return drawUiLanguageEmblem (g, area, down && enabled);
    }
    if (auto* slider = isSquareIncDecSliderButton (b))
    {
        // A step button of a number box is drawn on the face incDecButtonFace gives, not on its
        // whole bounds. drawButtonText uses the same face, so the text stays on the surface.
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

    // A square button without text shows the waste bin, drawn over the surface just painted.
    if (square && b.getButtonText().isEmpty())
    {
        auto colour = enabled ? palette.textMuted : palette.textSecondary;
        if (highlighted && enabled)
            colour = colour.brighter (0.15f);
        drawWasteBin (g, area, colour);
    }
}

//==============================================================================
void TollbellLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool down)
{
    // The language button's emblem is drawn in drawButtonBackground, so it has no text to draw.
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
        // The step button's text is 58% of its face height, capped at 10 px times fontScale; e.g.
        // a 14 px face gives 8.12 px.
        font = fontForText (text, std::min (0.58f * area.getHeight(), 10.0f * fontScale), UiFontWeight::SemiBold);
    }
    else if (isPrimaryButton (b))
    {
        // Out of use it reads as grey in both themes (the theme's colour is for a button that
        // acts), still clear against its plate.
        colour = ! enabled ? alpha (palette.textSecondary, 0xD8) : military() ? palette.accent : palette.textMuted;
        if (enabled && highlighted)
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
        // The arrow's size is 80% of the font height. The text is narrowed so that three arrow
        // sizes of the width stay free; e.g. a 20 px font gives a 16 px arrow.
        const float textWidth = std::min (font.getStringWidthFloat (text), area.getWidth() - size * 3.0f);
        // The arrow and the text after it are centred together: the arrow's size plus a 0.6-size
        // gap (1.6 sizes in all), then the text.
        const float left = area.getCentreX() - (textWidth + size * 1.6f) / 2.0f;
        const auto icon = juce::Rectangle<float> (size, size).withCentre ({ left + size / 2.0f, area.getCentreY() });
        juce::Path arrow;
        // The arc runs from 0.6 to 5.6 radians, leaving a gap. Its end point, read back with
        // getCurrentPosition, is where the head is placed.
        arrow.addCentredArc (icon.getCentreX(), icon.getCentreY(), size / 2.0f, size / 2.0f, 0.0f, 0.6f, 5.6f, true);
        g.strokePath (arrow, juce::PathStrokeType (std::max (1.2f, size * 0.14f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        const auto tip = arrow.getCurrentPosition();
        juce::Path head;
        head.addTriangle (tip.x - size * 0.28f, tip.y - size * 0.05f, tip.x + size * 0.22f, tip.y - size * 0.22f, tip.x + size * 0.05f,
                          tip.y + size * 0.28f);
        g.fillPath (head);
        // The text box starts right after the arrow and its gap, and is 2 px wider than the
        // measured width so the last glyph is not squeezed.
        g.drawFittedText (text, juce::Rectangle<float> (left + size * 1.6f, area.getY(), textWidth + 2.0f, area.getHeight()).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.7f);
        return;
    }
    g.drawFittedText (text, area.toNearestInt().reduced (2, 0), juce::Justification::centred, 1, 0.7f);
}

void TollbellLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool down)
{
    // Everything here is drawn in the face StyleProperty::faceOf gives, not in the button's full
    // bounds.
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
        // Its edge stands out from the page in both themes, closed or open (a box a user
        // cannot see is a box they do not open).
        g.setColour (enabled ? palette.textSecondary : alpha (palette.textSecondary, 0xB0));
        g.drawRoundedRectangle (area.reduced (0.75f), 4.0f, 1.5f);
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
            // The horizontal switch is drawn into a rectangle with width and height swapped, then
            // turned a quarter to the left about the switch's centre, so it fills the upright
            // area.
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
    // The caption grows with its switch (and so with the window); Han characters need more
    // height than Latin letters for the same ink: at the design size their ink is 10 px.
    const float captionHeight = containsCjk (text) ? std::max (13.0f, 0.6f * area.getHeight()) : std::max (13.0f, 0.47f * area.getHeight());
    g.setFont (fontForText (text, captionHeight));
    g.setColour (on ? (enabled ? palette.accent : alpha (palette.accent, 0x73)) : (enabled ? palette.textMuted : palette.textSecondary));
    // The caption starts 6 px after the switch's right edge.
    g.drawFittedText (text, area.withTrimmedLeft (switchWidth + 6.0f).toNearestInt(), juce::Justification::centredLeft, 1, 0.7f);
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
        // The separator is a 1 px line inset 4 px at each end.
        g.fillRect (area.getX() + 4, area.getY(), area.getWidth() - 8, 1);
        return;
    }
    if (isHighlighted)
    {
        g.setColour (palette.selected);
        g.fillRect (area);
    }

    // The item text takes the menu font's height but a face chosen for its own characters.
    const auto font = fontForText (text, getPopupMenuFont().getHeight());
    auto textArea = area.reduced (8, 1);
    if (isTicked)
    {
        const int cell = std::min (18, textArea.getWidth());
        g.setColour (palette.accent);
        // The mark for a ticked item is drawn in the plain UI font and takes an 18 px cell, or
        // less in a narrower item, off the left of the text area.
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
        // The reading-mode box's font is 52% of its height, kept between 10 and 12 px times
        // fontScale; e.g. a 20 px box gives 10.4.
        const float height = juce::jlimit (10.0f * fontScale, 12.0f * fontScale, 0.52f * std::max (1.0f, static_cast<float> (box.getHeight())));
        return fontForText (box.getText(), height);
    }
    // Other combo boxes keep LookAndFeel_V4's height and only get a face able to draw their text.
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
    // Sizes are in units of a 28 px design height, so the divider stops 4 px from the top and
    // bottom of a 28 px box and scales with taller ones.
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
    // The label leaves the 24 px arrow zone free. In the military look it also starts 12 px in and
    // reads left-aligned; in the airport look it is centred in what remains.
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
    return fontForText (label.getText(), readableHeight (label.getText(), label.getFont().getHeight(), fontScale));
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
        // While the label is edited its editor draws the text, so drawing it here as well would
        // show it twice.
        if (label.isBeingEdited())
            return;
        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (getLabelFont (label));
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 1, label.getMinimumHorizontalScale());
        return;
    }

    if (isSquareIncDecText (label))
    {
        // The cast relies on the label's parent being the slider whose number box it shows. The
        // number box, in slider coordinates, is moved into the label's coordinates and clipped to
        // the label, so only that band is filled.
        const auto band = incDecFace (*static_cast<juce::Slider*> (label.getParentComponent()))
                              .numberBox.translated (-label.getX(), -label.getY())
                              .getIntersection (label.getLocalBounds());
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRect (band);
        if (label.isBeingEdited())
            return;
        // Out of use the number is dimmer, and still reads at 4.5:1.
        auto colour = label.findColour (juce::Label::textColourId);
        if (isDisabled (label))
            colour = colour.withMultipliedAlpha (0.85f);
        g.setColour (colour);
        g.setFont (numberBoxFont (label));
        g.drawText (label.getText(), band, juce::Justification::centred, false);
        return;
    }
    // Labels with none of these properties are drawn by LookAndFeel_V4, in the fonts getLabelFont
    // gives.
    LookAndFeel_V4::drawLabel (g, label);
}

} // namespace tollbell
