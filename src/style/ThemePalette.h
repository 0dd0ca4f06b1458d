#pragma once

#include "cues/CueOptions.h"

#include <juce_graphics/juce_graphics.h>

namespace tollbell
{

// The two looks of the plug-in, tied to the bar reading mode.
enum class UiVisualTheme : int32_t
{
    Airport = 0, // standard reading: navy panels, amber and cyan, brushed aluminium
    Military = 1 // tactical reading: olive panels, phosphor green, painted metal
};

// The colours every view draws with. A plain value, copied freely.
struct ThemePalette
{
    UiVisualTheme theme = UiVisualTheme::Airport;
    juce::Colour background, panel, panelInset, steel, textPrimary, textMuted, textSecondary, accent, signal, accentAlt, raised, raisedEdge,
        raisedDeep, action, recording, glow, rim, selected, control,
        error,         // error texts
        highlight,     // the lamp when ready, the current choice in a list, the transport texts
        indicatorText, // the voice indicator and the reading-mode box
        // The status lamp while working (generating), on an error, and the warning that a
        // Steinberg host stands stopped at the project start.
        lampWorking, lampError, lampWarning,
        actionText; // texts on action-coloured buttons
};

// The military palette for the tactical reading, the airport palette for every other value.
ThemePalette themePaletteFor (BarReadingMode mode);

} // namespace tollbell
