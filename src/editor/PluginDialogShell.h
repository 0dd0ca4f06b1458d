#pragma once

#include "style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// The window of every plug-in dialog: borderless, always on top, modal over the editor.
// Escape is handed to `onEscape` (the dialogs answer it as Cancel).
class PluginDialogWindow : public juce::DialogWindow
{
public:
    explicit PluginDialogWindow (const ThemePalette& palette);

    std::function<void()> onEscape;
    bool escapeKeyPressed() override;
};

// Base of every dialog content: dragging its background (not a child) moves the window.
class PluginDraggableDialogContent : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::ComponentDragger dragger;
    bool dragging = false;
};

// Gives the window its content, places it (centred over `anchor`, 14 × scale below its top;
// or centred on its own bounds) and makes it modal, deleted when dismissed.
void enterPluginModalDialog (PluginDialogWindow& window, juce::Component* anchor, juce::Component* content, int width, int height, float scale);

// The height a word-wrapped text takes at a width and font size (0 for no text or width).
int measurePluginDialogFittedTextHeight (const juce::String& text, int width, float fontSize);

} // namespace tollbell
