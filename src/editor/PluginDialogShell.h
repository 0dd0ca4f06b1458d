#pragma once

#include "style/ThemePalette.h"
#include "style/TollbellLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// The window of every plug-in dialog: borderless, always on top, modal over the editor.
// Escape is handed to `onEscape` (the dialogs answer it as Cancel).
class PluginDialogWindow : public juce::DialogWindow
{
public:
    explicit PluginDialogWindow (const ThemePalette& palette);
    // The window it was shown over is painted again, whole, as it goes: a host that embeds
    // the editor may not pass on every exposure of what the dialog and its shadow covered.
    ~PluginDialogWindow() override;

    std::function<void()> onEscape;
    bool escapeKeyPressed() override;

    // The window under the dialog (set when it is shown over one).
    juce::Component::SafePointer<juce::Component> shownOver;
};

// Base of every dialog content: dragging its background (not a child) moves the window.
// It also closes the dialog, answering nothing, when the editor it was shown over is
// deleted (`watchOwner`).
class PluginDraggableDialogContent : public juce::Component, private juce::ComponentListener
{
public:
    ~PluginDraggableDialogContent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void watchOwner (juce::Component* owner);
    // The owner is gone: forget every answer (the dialog closes right after).
    virtual void ownerDeleted() {}
    // Ends the window's modal state: the window and this content are deleted.
    void closeDialog();

private:
    void componentBeingDeleted (juce::Component&) override;

    juce::Component* owner = nullptr;
    juce::ComponentDragger dragger;
    bool dragging = false;
};

// The dialogs' look: their own buttons are filled with their colour ids (action and cancel
// colours), the option is a check box with its text beside it; the rest as in the editor.
class PluginDialogLookAndFeel : public TollbellLookAndFeel
{
public:
    PluginDialogLookAndFeel (const ThemePalette& palette, float scale);

    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& colour, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down) override;
};

// The dialogs' two kinds of button: the action (filled with the action colour, white text;
// `pressed` is its colour while held) and the secondary one (Cancel, Later…).
void styleDialogActionButton (juce::TextButton& button, const ThemePalette& palette, juce::Colour pressed);
void styleDialogSecondaryButton (juce::TextButton& button, const ThemePalette& palette);

// The panel every dialog content draws: shadow, panel, rim, and the title on one line.
void paintPluginDialogPanel (juce::Graphics& g, juce::Rectangle<int> bounds, const ThemePalette& palette, float scale, const juce::String& title);

// Gives the window its content, places it (centred over `anchor`, 14 × scale below its top;
// or centred on its own bounds) and makes it modal, deleted when dismissed.
void enterPluginModalDialog (PluginDialogWindow& window, juce::Component* anchor, juce::Component* content, int width, int height, float scale);

// The height a word-wrapped text takes at a width and font size (0 for no text or width).
int measurePluginDialogFittedTextHeight (const juce::String& text, int width, float fontSize);

} // namespace tollbell
