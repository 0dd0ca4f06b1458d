/*
 * Draws the prompt for a MIDI file dragged over the editor: a translucent wash, then a rounded box
 * inset from the edges, then a title above a muted message. The box is outlined in the accent
 * colour under the Military theme and in the signal colour otherwise. UiLocale picks both texts,
 * and each is fitted to its own part of the box. Every length and font height is multiplied by the
 * scale. The palette starts as the Standard theme's until the owner sets one.
 */
#include "preview/MidiDropOverlay.h"

#include "locale/UiLocale.h"
#include "style/UiFonts.h"

namespace tollbell
{

MidiDropOverlay::MidiDropOverlay()
    : palette (themePaletteFor (BarReadingMode::Standard))
{
    // Takes no mouse events at all, so the components under the prompt keep receiving them.
    setInterceptsMouseClicks (false, false);
}

void MidiDropOverlay::setPalette (const ThemePalette& p)
{
    palette = p;
    repaint();
}

void MidiDropOverlay::setScale (float s)
{
    scale = s;
    repaint();
}

void MidiDropOverlay::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    g.fillAll (palette.panelInset.withAlpha (static_cast<juce::uint8> (0xD1)));

    // Inset by 24 × scale on every side; the max keeps width and height at zero when the component
    // is smaller than the two margins.
    const juce::Rectangle<float> box (24.0f * s, 24.0f * s, std::max (0.0f, W - 48.0f * s), std::max (0.0f, H - 48.0f * s));
    g.setColour (palette.panel.withAlpha (static_cast<juce::uint8> (0xEB)));
    g.fillRoundedRectangle (box, 14.0f * s);
    const auto outline = palette.theme == UiVisualTheme::Military ? palette.accent : palette.signal;
    g.setColour (outline.withAlpha (static_cast<juce::uint8> (0x8C)));
    g.drawRoundedRectangle (box, 14.0f * s, 2.0f * s);

    const auto content = juce::Rectangle<float> (box.getX() + 28.0f * s, box.getY() + 24.0f * s, std::max (0.0f, box.getWidth() - 56.0f * s),
                                                 std::max (0.0f, box.getHeight() - 48.0f * s))
                             .toNearestInt();
    auto rest = content;
    // The title gets 55 % of the content height and the message the rest, e.g. 100 px of content
    // gives a 55 px title and a 45 px message.
    const auto title = rest.removeFromTop (juce::roundToInt (0.55f * static_cast<float> (content.getHeight())));

    const auto titleText = UiLocale::pick ("Release to import MIDI", "松开以导入 MIDI");
    g.setColour (palette.textPrimary);
    g.setFont (fontForText (titleText, 18.0f * s));
    g.drawFittedText (titleText, title, juce::Justification::centred, 2);

    const auto message = UiLocale::pick ("Tempo and time signature will be read from the file", "将从文件读取速度与拍号信息");
    g.setColour (palette.textMuted);
    g.setFont (fontForText (message, 12.0f * s));
    g.drawFittedText (message, rest, juce::Justification::centred, 3);
}

} // namespace tollbell
