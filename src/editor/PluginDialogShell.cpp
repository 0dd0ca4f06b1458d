/*
 * Builds the borderless modal dialogs the plug-in shows over its editor. PluginDialogWindow
 * repaints the window it covered as it goes. PluginDraggableDialogContent lets a press on its bare
 * background drag the whole window, and closes the dialog when its watched owner is deleted.
 * PluginDialogLookAndFeel draws the dialog buttons and the check box. Free helpers style buttons,
 * paint the panel, measure wrapped text, and place and open the window. A caller builds a window,
 * then hands it and its content to enterPluginModalDialog. Because the window's modal state is
 * entered with deleteWhenDismissed, dismissal deletes the window and the content it owns.
 */
#include "editor/PluginDialogShell.h"

#include "style/UiFonts.h"

namespace tollbell
{

PluginDialogWindow::PluginDialogWindow (const ThemePalette& palette)
    : juce::DialogWindow ({}, palette.panel, false, false)
{
}

PluginDialogWindow::~PluginDialogWindow()
{
    // Only a dialog placed over an anchor has shownOver set, so a dialog opened with no anchor
    // repaints nothing.
    if (shownOver == nullptr)
        return;
    // Now, and once more when the X server has taken the dialog's windows away.
    shownOver->repaint();
    // The lambda holds a SafePointer copy, so the delayed repaint does nothing if that window is
    // deleted within the 100 ms.
    juce::Timer::callAfterDelay (100,
                                 [window = shownOver]
                                 {
                                     if (window != nullptr)
                                         window->repaint();
                                 });
}

bool PluginDialogWindow::escapeKeyPressed()
{
    if (onEscape)
        onEscape();
    // The key is reported as handled whether or not onEscape is set.
    return true;
}

PluginDraggableDialogContent::~PluginDraggableDialogContent()
{
    // componentBeingDeleted nulls owner before the owner goes, so only a live owner is
    // unregistered here.
    if (owner != nullptr)
        owner->removeComponentListener (this);
}

void PluginDraggableDialogContent::watchOwner (juce::Component* newOwner)
{
    owner = newOwner;
    // Passing nullptr just clears the watched owner and registers nothing.
    if (owner != nullptr)
        owner->addComponentListener (this);
}

void PluginDraggableDialogContent::componentBeingDeleted (juce::Component&)
{
    // The listener is dropped and owner nulled first, so the destructor that follows the close
    // never touches the component being deleted.
    owner->removeComponentListener (this);
    owner = nullptr;
    // The subclass forgets its answers before the modal state ends, so the dismissal reports none
    // of them.
    ownerDeleted();
    closeDialog();
}

void PluginDraggableDialogContent::closeDialog()
{
    // This does nothing for content not inside a PluginDialogWindow; otherwise 0 is the modal
    // return value.
    if (auto* window = findParentComponentOfClass<PluginDialogWindow>())
        window->exitModalState (0);
}

void PluginDraggableDialogContent::mouseDown (const juce::MouseEvent& e)
{
    // A press on any visible child is left to that child; only the bare background starts a window
    // drag.
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (e.getPosition()))
            return; // the child handles its own press
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    // The top-level component, which is the dialog window, is dragged rather than this content,
    // with the event converted to its coordinates.
    if (auto* top = getTopLevelComponent())
    {
        dragging = true;
        dragger.startDraggingComponent (top, e.getEventRelativeTo (top));
    }
}

void PluginDraggableDialogContent::mouseDrag (const juce::MouseEvent& e)
{
    // dragging stays false after a press on a child or outside the bounds, so such drags never
    // move the window.
    if (auto* top = getTopLevelComponent(); dragging && top != nullptr)
        dragger.dragComponent (top, e.getEventRelativeTo (top), nullptr);
}

void PluginDraggableDialogContent::mouseUp (const juce::MouseEvent&) { dragging = false; }

void enterPluginModalDialog (PluginDialogWindow& window, juce::Component* anchor, juce::Component* content, int width, int height, float scale)
{
    window.setUsingNativeTitleBar (false);
    // A zero-height custom title bar and a fixed size leave the content filling the whole window.
    window.setTitleBarHeight (0);
    window.setResizable (false, false);
    window.setAlwaysOnTop (true);
    // The window takes ownership of content; false keeps the size set below instead of resizing to
    // the content.
    window.setContentOwned (content, false);

    if (anchor != nullptr)
    {
        window.shownOver = anchor->getTopLevelComponent();
        const auto at = anchor->getScreenPosition();
        // The dialog is centred horizontally on the anchor and placed 14 × scale below its top.
        // For example, an anchor at x 100 and 800 wide with a 400-wide dialog gives x 300, and
        // scale 1.5 puts it 21 px down.
        window.setBounds (at.x + (anchor->getWidth() - width) / 2, at.y + static_cast<int> (std::lround (14.0f * scale)), width, height);
    }
    else
    {
        window.centreAroundComponent (nullptr, width, height);
    }
    // A window of its own on the screen (over the host's window), not a child of the editor.
    if (! window.isOnDesktop())
        window.addToDesktop (window.getDesktopWindowStyleFlags());
    // Shown before going modal; the third argument deletes the window when its modal state ends.
    window.setVisible (true);
    window.enterModalState (true, nullptr, true);
}

//==============================================================================
PluginDialogLookAndFeel::PluginDialogLookAndFeel (const ThemePalette& dialogPalette, float scale)
{
    // The Military theme draws in the tactical reading mode, and any other theme in the standard
    // one.
    setReadingMode (dialogPalette.theme == UiVisualTheme::Military ? BarReadingMode::Tactical : BarReadingMode::Standard);
    fontScale = scale;
}

void PluginDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& colour, bool highlighted, bool down)
{
    // A toggled or held button takes buttonOnColourId; hovering only brightens the fill a little
    // and never while held.
    auto fill = b.getToggleState() || down ? b.findColour (juce::TextButton::buttonOnColourId) : colour;
    if (highlighted && ! down)
        fill = fill.brighter (0.06f);
    g.setColour (fill);
    g.fillRoundedRectangle (b.getLocalBounds().toFloat().reduced (0.5f), 6.0f);
}

void PluginDialogLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool down)
{
    // The check square is a height-sized box at the left, and the text fills the rest after an 8
    // px gap.
    const auto box = b.getLocalBounds().removeFromLeft (b.getHeight());
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (box.getPosition());
        // A temporary toggle marked checkboxToggle is drawn by the editor's look at the box's
        // origin. The saved state keeps that origin shift from reaching the text.
        juce::ToggleButton square;
        square.setSize (box.getWidth(), box.getHeight());
        square.setToggleState (b.getToggleState(), juce::dontSendNotification);
        square.getProperties().set (StyleProperty::checkboxToggle, true);
        TollbellLookAndFeel::drawToggleButton (g, square, highlighted, down);
    }
    const auto text = b.getButtonText();
    g.setColour (getPalette().textMuted);
    g.setFont (fontForText (text, 12.5f * fontScale));
    g.drawFittedText (text, b.getLocalBounds().withTrimmedLeft (box.getWidth() + 8), juce::Justification::centredLeft, 1, 0.7f);
}

void PluginDialogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    const auto text = b.getButtonText();
    // A held button uses the on text colour; hovering does not change it.
    g.setColour (b.findColour (down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (fontForText (text, 13.0f * fontScale));
    g.drawFittedText (text, b.getLocalBounds().reduced (4, 0), juce::Justification::centred, 1, 0.7f);
}

void styleDialogActionButton (juce::TextButton& button, const ThemePalette& palette, juce::Colour pressed)
{
    button.setColour (juce::TextButton::buttonColourId, palette.action);
    button.setColour (juce::TextButton::buttonOnColourId, pressed);
    // The text is slightly translucent at rest and fully opaque while the button is held.
    button.setColour (juce::TextButton::textColourOffId, palette.actionText.withAlpha (static_cast<juce::uint8> (0xF0)));
    button.setColour (juce::TextButton::textColourOnId, palette.actionText);
}

void styleDialogSecondaryButton (juce::TextButton& button, const ThemePalette& palette)
{
    button.setColour (juce::TextButton::buttonColourId, palette.raised);
    button.setColour (juce::TextButton::buttonOnColourId, palette.selected);
    button.setColour (juce::TextButton::textColourOffId, palette.textPrimary);
    button.setColour (juce::TextButton::textColourOnId, palette.textPrimary);
}

void paintPluginDialogPanel (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette, float s, const juce::String& title)
{
    // The panel is the dialog's whole window, square like it: a rounded panel inside a
    // square window shows the window's corners around it (a desktop without a compositor
    // has no transparent windows).
    const auto bounds = area.toFloat();
    // r scales a design-size length and rounds it; for example, at s 1.5, r(20) gives 30.
    auto r = [s] (float x) { return static_cast<int> (std::lround (x * s)); };
    g.setColour (palette.panel);
    g.fillRect (bounds);
    g.setColour (palette.rim.withAlpha (static_cast<juce::uint8> (0xD9)));
    g.drawRect (bounds, 1.0f);

    const int m = r (20.0f);
    g.setColour (palette.textPrimary);
    // The title font is 92% of the scaled 24 px line height, fitted to a single line inside the
    // margin on both sides.
    g.setFont (fontForText (title, static_cast<float> (r (24.0f)) * 0.92f, UiFontWeight::SemiBold));
    g.drawFittedText (title, { area.getX() + m, area.getY() + m, area.getWidth() - 2 * m, r (24.0f) }, juce::Justification::centredLeft, 1);
}

int measurePluginDialogFittedTextHeight (const juce::String& text, int width, float fontSize)
{
    if (width < 1 || text.isEmpty())
        return 0;
    juce::TextLayout layout;
    juce::AttributedString attributed;
    attributed.append (text, fontForText (text, fontSize));
    attributed.setWordWrap (juce::AttributedString::byWord);
    layout.createLayout (attributed, static_cast<float> (width));
    // 2 px is added for each line after the first. For example, three lines laid out 45.4 px high
    // measure 45 + 4 = 49.
    return juce::roundToInt (layout.getHeight()) + 2 * (layout.getNumLines() - 1);
}

} // namespace tollbell
