#pragma once

// What the plug-in window's source files share: its timings and the small steps that
// change a widget only when the value differs (an idle refresh then costs nothing).
#include "locale/UiLocale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell::editor_detail
{
inline constexpr int refreshIntervalMs = 66;
inline constexpr int tabRadioGroup = 9101;
inline constexpr float spinnerStep = 0.22f;
inline constexpr juce::uint32 minimumGenerationOverlayMs = 500;
inline constexpr int minimumBusyOverlayMs = 300;
inline constexpr juce::uint8 dimmedAlpha = 215;

inline juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

inline void setTextIfChanged (juce::Label& label, const juce::String& text)
{
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}

inline void setVisibleIfChanged (juce::Component& c, bool visible)
{
    if (c.isVisible() != visible)
        c.setVisible (visible);
}

inline void setEnabledIfChanged (juce::Component& c, bool enabled)
{
    if (c.isEnabled() != enabled)
        c.setEnabled (enabled);
}

inline void setToggleIfChanged (juce::Button& b, bool on)
{
    if (b.getToggleState() != on)
        b.setToggleState (on, juce::dontSendNotification);
}

inline void setAlphaIfChanged (juce::Component& c, float alpha)
{
    if (! juce::approximatelyEqual (c.getAlpha(), alpha))
        c.setAlpha (alpha);
}
} // namespace tollbell::editor_detail
