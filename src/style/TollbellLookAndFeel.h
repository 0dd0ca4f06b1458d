#pragma once

#include "style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// Style properties: a component carrying one of these (value true) is drawn in that style.
// They are read on every paint, so setting or clearing one and repainting restyles it.
namespace StyleProperty
{
inline const juce::Identifier primaryButton { "tbPrimaryButton" };
inline const juce::Identifier callsForAttention { "tbCallsForAttention" }; // a primary button ringed in the accent colour
inline const juce::Identifier tabButton { "tbTabButton" };
inline const juce::Identifier uiLanguageButton { "tbUiLanguageButton" };
inline const juce::Identifier squareButton { "tbSquareButton" };
inline const juce::Identifier settingsActionButton { "tbSettingsActionButton" };
inline const juce::Identifier muteButton { "tbMuteButton" };
inline const juce::Identifier checkboxToggle { "tbCheckboxToggle" };
inline const juce::Identifier horizontalSwitch { "tbHorizontalSwitch" };
inline const juce::Identifier verticalSwitch { "tbVerticalSwitch" };
inline const juce::Identifier verticalAirportSwitch { "tbVerticalAirportSwitch" };
inline const juce::Identifier readingModeSelector { "tbReadingModeSelector" };
inline const juce::Identifier squareIncDec { "tbSquareIncDec" };
inline const juce::Identifier transparentLabel { "tbTransparentLabel" };
inline const juce::Identifier plainLabel { "tbPlainLabel" };

// Whether the component carries the property (a value that converts to true).
inline bool has (const juce::Component& c, const juce::Identifier& property) { return static_cast<bool> (c.getProperties()[property]); }

// A control may answer clicks over more than it draws: `target` (in its parent) is where it
// takes the pointer, `face` (inside target) is what it draws. Drawing code asks `faceOf`.
inline const juce::Identifier face { "tbFace" };
void placeWithFace (juce::Component& c, juce::Rectangle<int> target, juce::Rectangle<int> faceInParent);
// The face in the component's own coordinates: its whole bounds when none was set.
juce::Rectangle<int> faceOf (const juce::Component& c);
} // namespace StyleProperty

// Draws the framework's controls in the two themes. The editor owns one, installs it on
// itself and keeps `fontScale` up to date; message thread only.
class TollbellLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TollbellLookAndFeel();

    // The theme of a reading mode: the palette and the colour ids of the framework's controls.
    void setReadingMode (BarReadingMode mode);
    const ThemePalette& getPalette() const noexcept { return palette; }

    float fontScale = 1.0f;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    // Table headers: the column name in the face that has its characters.
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width, int height,
                                bool isMouseOver, bool isMouseDown, int columnFlags) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    // Tooltips in the theme's colours and the UI font (JUCE's default face lacks Han).
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    static bool isPrimaryButton (const juce::Button& b) { return StyleProperty::has (b, StyleProperty::primaryButton); }
    static bool isTabButton (const juce::Button& b) { return StyleProperty::has (b, StyleProperty::tabButton); }
    // The slider with tbSquareIncDec whose button this is, or none.
    static juce::Slider* isSquareIncDecSliderButton (const juce::Component& button);
    // What a tbSquareIncDec slider draws, in its own coordinates: the number box and the
    // pair of buttons stacked at its right (the increment above).
    struct IncDecFace
    {
        juce::Rectangle<int> numberBox, increment, decrement;
    };
    static IncDecFace incDecFace (const juce::Slider& slider);

    void drawHorizontalSwitch (juce::Graphics&, juce::Rectangle<float> area, bool on);
    void drawMilitaryToggle (juce::Graphics&, juce::Rectangle<float> area, bool on);

private:
    bool military() const noexcept { return palette.theme == UiVisualTheme::Military; }
    void drawPrimaryPlate (juce::Graphics&, juce::Rectangle<float> area, bool enabled, bool highlighted, bool down, bool attention = false);
    void drawAirportControlSurface (juce::Graphics&, juce::Rectangle<float> area);
    void drawBrushedGrain (juce::Graphics&, const juce::Path& shape, juce::Rectangle<float> area);
    void drawUiLanguageEmblem (juce::Graphics&, juce::Rectangle<float> area, bool brighter);
    void drawWasteBin (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);
    void drawSpeaker (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, bool muted);
    void drawGlow (juce::Graphics&, juce::Rectangle<float> light, juce::Colour colour, float radius);
    void drawArrow (juce::Graphics&, juce::Point<float> centre, juce::Colour colour);
    juce::TextLayout tooltipLayout (const juce::String& text) const;
    static bool isSquareIncDecText (const juce::Label& label);
    static juce::Rectangle<float> incDecButtonFace (const juce::Button& button, const juce::Slider& slider);
    juce::Font numberBoxFont (const juce::Label& label) const;

    ThemePalette palette;
};

} // namespace tollbell
