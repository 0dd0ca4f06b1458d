/*
 * Draws the indicator as consecutive pieces: an optional "[", the value text, a space, a drawn
 * arrow, and an optional "]". It advances an x cursor by each piece's measured glyph width. The
 * setters for bracketing, colour and menu state repaint only on a real change, while setFont
 * always repaints. A click without a drag marks the menu open and asks the subclass to show it;
 * nothing here sets menuOpen back to false.
 */
#include "editor/StatusIndicator.h"

#include "style/UiFonts.h"

namespace tollbell
{

StatusIndicator::StatusIndicator() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

void StatusIndicator::setBracketed (bool shouldBeBracketed)
{
    if (bracketed == shouldBeBracketed)
        return;
    bracketed = shouldBeBracketed;
    repaint();
}

void StatusIndicator::setTextColour (juce::Colour colour)
{
    if (textColour == colour)
        return;
    textColour = colour;
    repaint();
}

void StatusIndicator::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void StatusIndicator::setMenuOpen (bool open)
{
    if (menuOpen == open)
        return;
    menuOpen = open;
    repaint();
}

void StatusIndicator::paint (juce::Graphics& g)
{
    // With a zero-sized component there is nothing to draw into.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto text = valueText();
    // The font is chosen for the value text's script at the set font's height, and the brackets
    // and space use it too, so all the pieces match.
    const auto textFont = fontForText (text, font.getHeight());

    g.setColour (textColour);
    float x = 0.0f;
    auto piece = [&] (const juce::String& s, const juce::Font& f)
    {
        if (s.isEmpty())
            return;
        g.setFont (f);
        const int left = juce::roundToInt (x);
        g.drawText (s, left, 0, getWidth() - left, getHeight(), juce::Justification::centredLeft, false);
        juce::GlyphArrangement glyphs;
        // Measures the piece on one unbounded line (a 1e6 width, so nothing is curtailed); the
        // bounding-box width moves x to where the next piece starts.
        glyphs.addCurtailedLineOfText (f, s, 0.0f, 0.0f, 1.0e6f, true);
        x += glyphs.getBoundingBox (0, -1, true).getWidth();
    };
    if (bracketed)
        piece ("[", textFont);
    piece (text, textFont);
    piece (" ", textFont);

    // The menu arrow is drawn, not set in a font: pointing left while closed, down while open.
    const float size = font.getHeight() * 0.42f, middle = static_cast<float> (getHeight()) * 0.5f;
    juce::Path arrow;
    if (menuOpen)
        arrow.addTriangle (x, middle - size * 0.4f, x + size, middle - size * 0.4f, x + size * 0.5f, middle + size * 0.45f);
    else
        arrow.addTriangle (x + size * 0.85f, middle - size * 0.5f, x + size * 0.85f, middle + size * 0.5f, x, middle);
    g.fillPath (arrow);
    // Steps past the arrow plus a small gap (0.15 of its size) before the closing bracket.
    x += size * 1.15f;
    if (bracketed)
        piece ("]", textFont);
}

void StatusIndicator::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag does not open the menu.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    setMenuOpen (true);
    showMenu();
}

} // namespace tollbell
