#include "editor/PluginDialogShell.h"

#include "style/UiFonts.h"

namespace tollbell
{

PluginDialogWindow::PluginDialogWindow (const ThemePalette& palette)
    : juce::DialogWindow ({}, palette.panel, false, false)
{
}

bool PluginDialogWindow::escapeKeyPressed()
{
    if (onEscape)
        onEscape();
    return true;
}

void PluginDraggableDialogContent::mouseDown (const juce::MouseEvent& e)
{
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (e.getPosition()))
            return; // the child handles its own press
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    if (auto* top = getTopLevelComponent())
    {
        dragging = true;
        dragger.startDraggingComponent (top, e.getEventRelativeTo (top));
    }
}

void PluginDraggableDialogContent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent(); dragging && top != nullptr)
        dragger.dragComponent (top, e.getEventRelativeTo (top), nullptr);
}

void PluginDraggableDialogContent::mouseUp (const juce::MouseEvent&) { dragging = false; }

void enterPluginModalDialog (PluginDialogWindow& window, juce::Component* anchor, juce::Component* content, int width, int height, float scale)
{
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setResizable (false, false);
    window.setAlwaysOnTop (true);
    window.setContentOwned (content, false);

    if (anchor != nullptr)
    {
        const auto at = anchor->getScreenPosition();
        window.setBounds (at.x + (anchor->getWidth() - width) / 2, at.y + static_cast<int> (std::lround (14.0f * scale)), width, height);
    }
    else
    {
        window.centreAroundComponent (nullptr, width, height);
    }
    window.setVisible (true);
    window.enterModalState (true, nullptr, true);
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
    return juce::roundToInt (layout.getHeight()) + 2 * (layout.getNumLines() - 1);
}

} // namespace tollbell
