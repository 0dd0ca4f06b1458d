#include "Scenes.h"

#include "locale/UiLocale.h"
#include "locale/UserPreferences.h"
#include "style/TollbellLookAndFeel.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"

namespace tollbell::screens
{

namespace
{
juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

template <typename Control>
Control& styled (Control& c, std::initializer_list<juce::Identifier> properties)
{
    for (const auto& p : properties)
        c.getProperties().set (p, true);
    return c;
}

// Every control style and drawing helper of the look, in one theme.
class Gallery : public juce::Component
{
public:
    explicit Gallery (BarReadingMode readingMode)
    {
        lookAndFeel.setReadingMode (readingMode);
        setLookAndFeel (&lookAndFeel);
        palette = lookAndFeel.getPalette();

        auto add = [this] (juce::Component& c, juce::Rectangle<int> bounds)
        {
            addAndMakeVisible (c);
            c.setBounds (bounds);
        };

        // Buttons.
        primary.setButtonText (pick ("Generate Cues", "生成报号"));
        add (styled (primary, { StyleProperty::primaryButton }), { 24, 40, 220, 62 });
        primaryDisabled.setButtonText (pick ("Generate Cues", "生成报号"));
        primaryDisabled.setEnabled (false);
        add (styled (primaryDisabled, { StyleProperty::primaryButton }), { 260, 40, 220, 62 });
        workTab.setButtonText (pick ("Work", "工作"));
        workTab.setToggleState (true, juce::dontSendNotification);
        add (styled (workTab, { StyleProperty::tabButton }), { 500, 40, 96, 28 });
        settingsTab.setButtonText (pick ("Settings", "设置"));
        add (styled (settingsTab, { StyleProperty::tabButton }), { 604, 40, 96, 28 });
        add (styled (language, { StyleProperty::uiLanguageButton }), { 708, 40, 34, 28 });
        add (styled (bin, { StyleProperty::squareButton }), { 750, 40, 30, 28 });
        squareText.setButtonText ("+");
        add (styled (squareText, { StyleProperty::squareButton }), { 788, 40, 30, 28 });
        action.setButtonText (pick ("Copy", "复制"));
        add (styled (action, { StyleProperty::settingsActionButton }), { 500, 76, 96, 26 });
        plain.setButtonText (pick ("Clear", "清除"));
        add (plain, { 604, 76, 96, 26 });

        // Toggles.
        add (styled (muteOff, { StyleProperty::muteButton }), { 24, 130, 34, 34 });
        muteOn.setToggleState (true, juce::dontSendNotification);
        add (styled (muteOn, { StyleProperty::muteButton }), { 66, 130, 34, 34 });
        add (styled (checkOff, { StyleProperty::checkboxToggle }), { 116, 130, 34, 34 });
        checkOn.setToggleState (true, juce::dontSendNotification);
        add (styled (checkOn, { StyleProperty::checkboxToggle }), { 158, 130, 34, 34 });
        switchOff.setButtonText (pick ("Tempo preview", "速度预告"));
        add (styled (switchOff, { StyleProperty::horizontalSwitch }), { 210, 126, 200, 28 });
        switchOn.setButtonText (pick ("Time-signature preview", "拍号预告"));
        switchOn.setToggleState (true, juce::dontSendNotification);
        add (styled (switchOn, { StyleProperty::horizontalSwitch }), { 210, 160, 240, 28 });
        leverOn.setToggleState (true, juce::dontSendNotification);
        add (styled (leverOn, { StyleProperty::verticalSwitch }), { 470, 120, 34, 72 });
        add (styled (leverOff, { StyleProperty::verticalSwitch }), { 510, 120, 34, 72 });
        uprightOn.setToggleState (true, juce::dontSendNotification);
        add (styled (uprightOn, { StyleProperty::verticalSwitch, StyleProperty::verticalAirportSwitch }), { 556, 120, 34, 72 });
        plainToggle.setButtonText (pick ("Bars", "小节"));
        plainToggle.setToggleState (true, juce::dontSendNotification);
        add (plainToggle, { 600, 140, 140, 30 });

        // Combo box, labels, spinner.
        modeBox.addItem (pick ("Standard", "标准"), 1);
        modeBox.addItem (pick ("Tactical", "战术"), 2);
        modeBox.setSelectedId (1, juce::dontSendNotification);
        add (styled (modeBox, { StyleProperty::readingModeSelector }), { 24, 214, 180, 28 });
        plainCombo.addItem (pick ("Male — Marlow", "男声-Marlow"), 1);
        plainCombo.setSelectedId (1, juce::dontSendNotification);
        add (plainCombo, { 24, 252, 180, 28 });
        label.setText (pick ("Start bar", "起始小节"), juce::dontSendNotification);
        add (label, { 220, 214, 120, 24 });
        transparent.setText (pick ("Export the required MIDI file", "请导出需要的 MIDI 文件"), juce::dontSendNotification);
        transparent.setColour (juce::Label::textColourId, palette.textMuted);
        add (styled (transparent, { StyleProperty::transparentLabel }), { 220, 244, 240, 24 });
        spinner.setSliderStyle (juce::Slider::IncDecButtons);
        spinner.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 44, 24);
        spinner.getProperties().set (StyleProperty::squareIncDec, true);
        spinner.setRange (1, 9999, 1);
        spinner.setValue (17, juce::dontSendNotification);
        add (spinner, { 220, 280, 120, 28 });
        spinner.lookAndFeelChanged();
    }

    ~Gallery() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (palette.background);
        UiTheme::fillBackground (g, getLocalBounds(), palette);
        UiTheme::drawEngravedLines (g, getLocalBounds().toFloat().reduced (6.0f), 10.0f, palette.theme);
        for (const auto& corner : { juce::Point<float> (14, 14), juce::Point<float> (static_cast<float> (getWidth() - 14), 14.0f) })
            UiTheme::drawCtaScrew (g, corner, 5.0f);

        caption (g, { 24, 14, 300, 22 }, pick ("BUTTONS", "按钮"));
        caption (g, { 24, 108, 300, 18 }, pick ("TOGGLES", "开关"));
        caption (g, { 24, 194, 300, 18 }, pick ("SELECTORS AND LABELS", "选择与标签"));

        // The popup menu, as it shows when open.
        const juce::Rectangle<int> menu (480, 214, 200, 96);
        g.setColour (palette.panel);
        g.fillRect (menu);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 4, menu.getWidth(), 26 }, false, true, false, true, false, pick ("Standard", "标准"), {},
                                       nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 30, menu.getWidth(), 26 }, false, true, true, false, false, pick ("Tactical", "战术"),
                                       {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 60, menu.getWidth(), 6 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 66, menu.getWidth(), 26 }, false, true, false, false, false,
                                       pick ("Female", "女声-Female"), {}, nullptr, nullptr);

        // Helpers: lamps, wells, tags, glow, tabs, captions.
        caption (g, { 24, 318, 300, 18 }, pick ("INDICATORS AND SURFACES", "指示与表面"));
        UiTheme::drawStatusLamp (g, lampLit, 7.0f, palette.accent, true, true);
        UiTheme::drawStatusLamp (g, lampUnlit, 7.0f, palette.accent, false, true);
        UiTheme::drawStatusLamp (g, { 110, 360 }, 7.0f, palette.recording, true, true);
        UiTheme::drawMilitaryStatusTag (g, { 140, 350, 80, 20 }, "REC", palette.recording, true, true, 1.0f);
        UiTheme::drawMilitaryStatusTag (g, { 200, 350, 80, 20 }, "STBY", palette.accent, false, false, 1.0f);
        UiTheme::drawGlowText (g, "12", { 290, 336, 80, 48 }, getMonoDisplayFont (40.0f), palette.accent, palette.glow);
        UiTheme::drawHeaderTabButton (g, { 390, 346, 90, 26 }, palette, true, false, false);
        UiTheme::drawHeaderTabButton (g, { 488, 346, 90, 26 }, palette, false, false, true);

        for (const auto& [area, texture] : { std::pair { wellTextured, wellTexture() }, std::pair { wellPlain, juce::Image() } })
        {
            g.setColour (palette.panelInset);
            g.fillRoundedRectangle (area.toFloat(), 8.0f);
            UiAssets::drawRoundedTiled (g, area.toFloat(), 8.0f, texture, 0.5f);
            UiTheme::drawEngravedLines (g, area.toFloat(), 8.0f, palette.theme);
        }
        UiTheme::drawEngravedCaption (g, wellTextured.toFloat(), pick ("RECESSED WELL\nTEXTURED", "凹槽\n纹理"), palette, 1.0f);
        UiTheme::drawEngravedCaption (g, wellPlain.toFloat(), pick ("PLAIN FILL", "纯色"), palette, 1.0f);
    }

    // Points tests look at.
    static inline const juce::Point<float> lampLit { 40, 360 }, lampUnlit { 75, 360 };
    static inline const juce::Rectangle<int> wellTextured { 600, 330, 130, 60 }, wellPlain { 744, 330, 110, 60 };

    juce::TextButton primary, primaryDisabled, workTab, settingsTab, language, bin, squareText, action, plain;
    juce::ToggleButton muteOff, muteOn, checkOff, checkOn, switchOff, switchOn, leverOn, leverOff, uprightOn, plainToggle;
    juce::ComboBox modeBox, plainCombo;
    juce::Label label, transparent;
    juce::Slider spinner;

private:
    juce::Image wellTexture() const
    {
        return UiAssets::get (palette.theme == UiVisualTheme::Military ? UiAssets::Texture::MetalWellMilitary : UiAssets::Texture::MetalWellAirport);
    }

    void caption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
    {
        g.setColour (palette.textSecondary);
        g.setFont (fontForText (text, 11.0f, UiFontWeight::Medium));
        g.drawText (text, area, juce::Justification::centredLeft, false);
    }

    TollbellLookAndFeel lookAndFeel;
    ThemePalette palette;
};
} // namespace

juce::Point<float> Gallery_lampLit() { return Gallery::lampLit; }
juce::Point<float> Gallery_lampUnlit() { return Gallery::lampUnlit; }
juce::Rectangle<int> Gallery_wellTextured() { return Gallery::wellTextured; }
juce::Rectangle<int> Gallery_wellPlain() { return Gallery::wellPlain; }

const std::vector<Scene>& allScenes()
{
    static const std::vector<Scene> scenes {
        { "gallery", 880, 410, [] (BarReadingMode mode) { return std::unique_ptr<juce::Component> (std::make_unique<Gallery> (mode)); } },
    };
    return scenes;
}

const Scene* findScene (const juce::String& name)
{
    for (const auto& scene : allScenes())
        if (scene.name == name)
            return &scene;
    return nullptr;
}

juce::Image render (const Scene& scene, BarReadingMode theme, Language language, float scale)
{
    auto& prefs = UserPreferences::instance();
    const auto previous = prefs.uiLanguage;
    prefs.uiLanguage = language == Language::English ? UiLanguagePreference::English : UiLanguagePreference::Chinese;

    auto component = scene.make (theme);
    component->setSize (scene.width, scene.height);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (scene.width * scale), juce::roundToInt (scene.height * scale), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component->paintEntireComponent (g, true);
    }
    prefs.uiLanguage = previous;
    return image;
}

juce::String fileNameFor (const Scene& scene, BarReadingMode theme, Language language, float scale)
{
    return scene.name + "_" + (theme == BarReadingMode::Tactical ? "military" : "airport") + "_" + (language == Language::English ? "en" : "zh") + "_"
         + juce::String (juce::roundToInt (scale)) + "x.png";
}

} // namespace tollbell::screens
