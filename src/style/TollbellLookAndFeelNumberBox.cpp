// Controls whose face is smaller than where they take clicks, and the custom-bar
// spinners: the number box and its stacked buttons.
#include "style/TollbellLookAndFeel.h"

#include "locale/UiLocale.h"
#include "style/LookAndFeelDrawing.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"

namespace tollbell
{

using namespace drawing;

// Stores the face as a string property in the target's own coordinates, then lays out and
// repaints. For example, target (10, 20, 100, 40) and face (30, 25, 60, 30) store a face at (20,
// 5, 60, 30).
void StyleProperty::placeWithFace (juce::Component& c, juce::Rectangle<int> target, juce::Rectangle<int> faceInParent)
{
    // The face first: laying out the children reads it.
    c.getProperties().set (face, faceInParent.translated (-target.getX(), -target.getY()).toString());
    // setBounds does not call resized when the bounds are unchanged, so a new face inside the same
    // target would otherwise leave children laid out for the old face.
    if (c.getBounds() == target)
        c.resized();
    else
        c.setBounds (target);
    // Repaints in every case, because the face can move while the bounds stay the same.
    c.repaint();
}

juce::Rectangle<int> StyleProperty::faceOf (const juce::Component& c)
{
    const auto* stored = c.getProperties().getVarPointer (face);
    if (stored == nullptr)
        return c.getLocalBounds();
    // The intersection keeps the face inside the component even if the stored face reached past
    // the target or the component later shrank. A face wholly outside gives an empty rectangle.
    return juce::Rectangle<int>::fromString (stored->toString()).getIntersection (c.getLocalBounds());
}

// Splits the face into a number box at its left and two buttons to the right of the box. With face
// (0, 0, 80, 24), text box width 50 and height 20, the box is (0, 2, 50, 20). The buttons take x
// 52 to 78, and each gets 12 px of height.
TollbellLookAndFeel::IncDecFace TollbellLookAndFeel::incDecFace (const juce::Slider& slider)
{
    const auto f = StyleProperty::faceOf (slider);
    const int boxWidth = std::min (slider.getTextBoxWidth(), f.getWidth());
    // The box is at least 12 px high but never taller than the face.
    const int boxHeight = std::min (std::max (slider.getTextBoxHeight(), 12), f.getHeight());
    IncDecFace face;
    face.numberBox = { f.getX(), f.getY() + (f.getHeight() - boxHeight) / 2, boxWidth, boxHeight };
    // As the framework sets the buttons: 2 px in from each side, stacked halves.
    auto buttons = f.withTrimmedLeft (boxWidth).reduced (2, 0);
    // On an odd height the increment takes the extra pixel: 25 px gives 13 above and 12 below.
    face.increment = buttons.removeFromTop (buttons.getHeight() - buttons.getHeight() / 2);
    face.decrement = buttons;
    return face;
}

juce::Slider* TollbellLookAndFeel::isSquareIncDecSliderButton (const juce::Component& button)
{
    // The framework's slider buttons are children of the slider, so the parent is the slider to
    // test.
    auto* slider = dynamic_cast<juce::Slider*> (button.getParentComponent());
    return slider != nullptr && StyleProperty::has (*slider, StyleProperty::squareIncDec) ? slider : nullptr;
}

juce::Rectangle<float> TollbellLookAndFeel::incDecButtonFace (const juce::Button& button, const juce::Slider& slider)
{
    const auto face = incDecFace (slider);
    // The button's side is chosen by comparing its centre with the number box's centre, which
    // relies on the increment being stacked above.
    const bool upper = button.getBounds().getCentreY() < face.numberBox.getCentreY();
    // Converts the chosen face into the button's own coordinates and clips it to the button, so a
    // button larger than its face still draws only the face.
    return (upper ? face.increment : face.decrement).translated (-button.getX(), -button.getY()).getIntersection (button.getLocalBounds()).toFloat();
}

bool TollbellLookAndFeel::isSquareIncDecText (const juce::Label& label)
{
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    return slider != nullptr && StyleProperty::has (*slider, StyleProperty::squareIncDec);
}

// The largest size from 10 (scaled) down that fits the number in its box.
juce::Font TollbellLookAndFeel::numberBoxFont (const juce::Label& label) const
{
    const auto text = label.getText();
    // The start and the floor both scale with fontScale, but never go below 6 and 5. At scale 1
    // the size steps from 10 down to 6. At scale 1.3 it steps from 13 down to 7.5, since the loop
    // stops only once the size no longer exceeds 7.8.
    float size = std::max (10.0f * fontScale, 6.0f);
    const float smallest = std::max (6.0f * fontScale, 5.0f);
    auto font = fontForText (text, size);
    // Leaves a 2 px margin inside the label's width. At the floor the text may still be too wide,
    // and the font is returned anyway.
    while (size > smallest && font.getStringWidthFloat (text) > static_cast<float> (label.getWidth() - 2))
    {
        size -= 0.5f;
        font = fontForText (text, size);
    }
    return font;
}

void TollbellLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                            float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (StyleProperty::has (slider, StyleProperty::squareIncDec))
        return; // no track
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Button* TollbellLookAndFeel::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    // With no edges connected, each of the two buttons is drawn as its own shape rather than
    // joined to its neighbour.
    auto* button = LookAndFeel_V4::createSliderButton (slider, isIncrement);
    if (StyleProperty::has (slider, StyleProperty::squareIncDec))
        button->setConnectedEdges (0);
    return button;
}

juce::Label* TollbellLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The default label is only a source of colours and justification, and the unique_ptr deletes
    // it when the replacement is returned.
    std::unique_ptr<juce::Label> label (LookAndFeel_V4::createSliderTextBox (slider));
    if (! StyleProperty::has (slider, StyleProperty::squareIncDec))
        return label.release();

    // The number box takes clicks over its slider's full height; it draws, and is edited,
    // in the box's band only.
    struct NumberBox : juce::Label
    {
        juce::Rectangle<int> band() const
        {
            // With no slider parent there is no face to follow, so the whole label is the band.
            auto* slider = dynamic_cast<juce::Slider*> (getParentComponent());
            if (slider == nullptr)
                return getLocalBounds();
            return incDecFace (*slider).numberBox.translated (-getX(), -getY()).getIntersection (getLocalBounds());
        }
        void resized() override
        {
            // Only an open editor needs moving, and it is kept on the band whenever the label's
            // bounds change.
            if (auto* shown = getCurrentTextEditor())
                shown->setBounds (band());
        }
        void editorShown (juce::TextEditor* shown) override
        {
            // Sized before the base call, so the editor starts inside the band.
            shown->setBounds (band());
            juce::Label::editorShown (shown);
        }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {} // the slider's wheel
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override { return createIgnoredAccessibilityHandler (*this); }
    };
    // The returned label is new and owned by the caller, as the framework expects from
    // createSliderTextBox.
    auto* box = new NumberBox();
    label->copyAllExplicitColoursTo (*box);
    box->setJustificationType (label->getJustificationType());
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    box->setMinimumHorizontalScale (0.45f);
    return box;
}

juce::Slider::SliderLayout TollbellLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (! StyleProperty::has (slider, StyleProperty::squareIncDec))
        return LookAndFeel_V4::getSliderLayout (slider);

    // The number box and the buttons take clicks over all the slider offers (see faceOf);
    // the buttons share what lies right of the box.
    juce::Slider::SliderLayout layout;
    const auto face = StyleProperty::faceOf (slider);
    const int width = std::min (slider.getTextBoxWidth(), face.getWidth());
    // The text box takes the face's left part at the face's height. Its width is clipped to the
    // face.
    layout.textBoxBounds = face.withWidth (width);
    // The buttons run from the box's right edge to the slider's right edge at the slider's full
    // height. For example, a 120-wide slider with face x 10 and box width 50 gives buttons from x
    // 60 to 120.
    layout.sliderBounds = slider.getLocalBounds().withLeft (face.getX() + width);
    return layout;
}

} // namespace tollbell
