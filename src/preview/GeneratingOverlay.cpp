/*
 * Paints a translucent wash in the panel-inset colour over the whole component and, when the
 * spinner area has positive width and height, one UiSpinner frame in it. Each setter stores its
 * value and repaints, and the size and area setters skip unchanged values. startAnimating runs a
 * timer that advances the phase by a fixed step on each tick, and stopAnimating halts it, leaving
 * the phase where it stopped.
 */
#include "preview/GeneratingOverlay.h"

#include "preview/UiSpinner.h"

namespace tollbell
{

namespace
{
constexpr int animationMs = 33;
constexpr float phaseStep = 0.22f;
} // namespace

GeneratingOverlay::GeneratingOverlay()
    : palette (themePaletteFor (BarReadingMode::Standard))
{
    // Takes the clicks itself, children included, so nothing underneath reacts while the task
    // runs.
    setInterceptsMouseClicks (true, true); // the covered controls take no clicks
}

void GeneratingOverlay::setPalette (const ThemePalette& p)
{
    palette = p;
    repaint();
}

void GeneratingOverlay::setScale (float s)
{
    scale = s;
    repaint();
}

void GeneratingOverlay::setSpinnerSize (float size)
{
    if (! juce::approximatelyEqual (size, spinnerSize))
    {
        spinnerSize = size;
        repaint();
    }
}

void GeneratingOverlay::setSpinnerPhase (float newPhase)
{
    phase = newPhase;
    repaint();
}

void GeneratingOverlay::setSpinnerArea (juce::Rectangle<int> area)
{
    if (area != spinnerArea)
    {
        spinnerArea = area;
        repaint();
    }
}

void GeneratingOverlay::startAnimating()
{
    if (running)
        return;
    running = true;
    startTimer (animationMs);
}

void GeneratingOverlay::stopAnimating()
{
    running = false;
    stopTimer();
}

void GeneratingOverlay::timerCallback()
{
    phase += phaseStep;
    // Only the spinner's rectangle is repainted on each tick, not the whole wash.
    repaint (spinnerArea);
}

void GeneratingOverlay::paint (juce::Graphics& g)
{
    g.fillAll (palette.panelInset.withAlpha (static_cast<juce::uint8> (0xBD)));
    if (spinnerArea.getWidth() > 0 && spinnerArea.getHeight() > 0)
        UiSpinner::paint (g, palette, spinnerArea.toFloat(), scale, spinnerSize, phase);
}

} // namespace tollbell
