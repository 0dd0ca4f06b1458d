/*
 * Builds the two fixed palettes, one for each look, and hands out a copy of the one that matches a
 * reading mode. Each palette is filled field by field, then the lamp and action-text colours they
 * share are applied. themePaletteFor builds both palettes once and keeps them for every later
 * call.
 */
#include "style/ThemePalette.h"

namespace tollbell
{

namespace
{
// The lamp and action colours both looks share.
void setSharedLampAndActionColours (ThemePalette& p)
{
    // Set by both palette builders, after their own colours, so these four fields are the same in
    // either look.
    p.lampWorking = juce::Colours::white;
    p.lampError = juce::Colour (0xFFFFE082);
    p.lampWarning = juce::Colour (0xFFFFC0C0);
    p.actionText = juce::Colours::white;
}

ThemePalette airportPalette()
{
    ThemePalette p;
    p.theme = UiVisualTheme::Airport;
    p.background = juce::Colour (0xFF0A1221);
    p.panel = juce::Colour (0xFF0F2035);
    p.panelInset = juce::Colour (0xFF080F18);
    p.steel = juce::Colour (0xFF5A6A7A);
    p.textPrimary = juce::Colour (0xFFFFFFFF);
    // Secondary and muted texts read at 4.5:1 or more on every surface they sit on, as drawn
    // (small text never reaches its full ink), dimmed ones included.
    p.textMuted = juce::Colour (0xFFB4C2CF);
    p.textSecondary = juce::Colour (0xFFAEBCCA);
    p.accent = juce::Colour (0xFFFFB74D);
    p.signal = juce::Colour (0xFF4DD0E1);
    p.accentAlt = juce::Colour (0xFFFFB74D);
    p.raised = juce::Colour (0xFF1A2838);
    p.raisedEdge = juce::Colour (0xFF2A4058);
    p.raisedDeep = juce::Colour (0xFF1E3048);
    p.action = juce::Colour (0xFF126860);
    p.recording = juce::Colour (0xFFFF7043);
    p.glow = juce::Colour (0x60FFB74D);
    p.rim = juce::Colour (0xFF334455);
    p.selected = juce::Colour (0xFF1E3048);
    p.control = juce::Colour (0xFF121C2A);
    p.error = juce::Colour (0xFFFF8A65);
    // The airport look highlights in its signal colour. Because this copies the value rather than
    // tracking it, a later change to signal leaves highlight as it was.
    p.highlight = p.signal;
    p.indicatorText = juce::Colour (0xFF62D4E8);
    setSharedLampAndActionColours (p);
    return p;
}

ThemePalette militaryPalette()
{
    ThemePalette p;
    p.theme = UiVisualTheme::Military;
    p.background = juce::Colour (0xFF1A2218);
    p.panel = juce::Colour (0xFF222A1E);
    p.panelInset = juce::Colour (0xFF141A12);
    p.steel = juce::Colour (0xFF4A5240);
    p.textPrimary = juce::Colour (0xFFE8ECE8);
    p.textMuted = juce::Colour (0xFFB6C0AC);
    p.textSecondary = juce::Colour (0xFFB0BAA5);
    p.accent = juce::Colour (0xFF6BFF6B);
    p.signal = juce::Colour (0xFFFF8F00);
    p.accentAlt = juce::Colour (0xFF6BFF6B);
    p.raised = juce::Colour (0xFF2A3228);
    p.raisedEdge = juce::Colour (0xFF3A4434);
    p.raisedDeep = juce::Colour (0xFF1E3048);
    p.action = juce::Colour (0xFFC4862E);
    p.recording = juce::Colour (0xFFFF5252);
    p.glow = juce::Colour (0x606BFF6B);
    p.rim = juce::Colour (0xFF3A4434);
    p.selected = juce::Colour (0xFF2E3828);
    p.control = juce::Colour (0xFF1A2218);
    p.error = juce::Colour (0xFFFF6E6E);
    // The military look uses its accent for both the highlight and the indicator texts.
    p.highlight = p.accent;
    p.indicatorText = p.accent;
    setSharedLampAndActionColours (p);
    return p;
}
} // namespace

ThemePalette themePaletteFor (BarReadingMode mode)
{
    // Both palettes are built on the first call, under C++'s one-time initialisation of local
    // statics. Each call returns a copy, so a caller may change its own copy freely.
    static const ThemePalette airport = airportPalette(), military = militaryPalette();
    // Only Tactical selects the military palette; every other mode, present or added later, gets
    // the airport one.
    return mode == BarReadingMode::Tactical ? military : airport;
}

} // namespace tollbell
