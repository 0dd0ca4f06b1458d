#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// A clickable line of text with a menu arrow, optionally in square brackets: the common
// part of the voice and language indicators of the status panel. It shows only what its
// owner pushes in. Message thread only.
class StatusIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    StatusIndicator();

    void setBracketed (bool shouldBeBracketed);
    void setTextColour (juce::Colour colour);
    void setFont (const juce::Font& newFont);
    bool isMenuOpen() const noexcept { return menuOpen; }
    void setMenuOpen (bool open);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    // The text for the shown value, in the current UI language.
    virtual juce::String valueText() const = 0;
    virtual void showMenu() = 0;

private:
    bool menuOpen = false;
    bool bracketed = false;
    juce::Colour textColour { 0xFFFFFFFF };
    juce::Font font;
};

} // namespace tollbell
