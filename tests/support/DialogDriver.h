#pragma once

#include "editor/PluginDialogShell.h"
#include "support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell::test
{

// The plug-in dialog that is open now (the top modal window), or null.
inline PluginDialogWindow* openDialog()
{
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    return dynamic_cast<PluginDialogWindow*> (modal);
}

inline bool noDialogOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }

// The first button below `root` whose text is `text`.
template <typename Control>
Control* findChild (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* control = dynamic_cast<Control*> (child); control != nullptr && control->getButtonText() == text)
            return control;
        if (auto* found = findChild<Control> (*child, text))
            return found;
    }
    return nullptr;
}

// The first component of type T below `root` (a dialog's message, its option).
template <typename T>
T* findFirst (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* found = findFirst<T> (*child))
            return found;
    }
    return nullptr;
}

// Waits for a dialog to open; returns its message text (empty when none opened).
inline juce::String waitForDialogMessage (int timeoutMs = 5000)
{
    if (! pumpUntil ([] { return openDialog() != nullptr; }, timeoutMs))
        return {};
    auto* text = findFirst<juce::TextEditor> (*openDialog());
    return text != nullptr ? text->getText() : juce::String();
}

// Answers the open dialog with the button `buttonText`, ticking its option first when
// asked, and waits until it has closed. False when no such dialog or button was there.
inline bool answerDialog (const juce::String& buttonText, bool tickOption = false)
{
    if (! pumpUntil ([] { return openDialog() != nullptr; }, 5000))
        return false;
    auto* window = openDialog();
    if (tickOption)
    {
        auto* option = findFirst<juce::ToggleButton> (*window);
        if (option == nullptr)
            return false;
        option->setToggleState (true, juce::sendNotification);
    }
    auto* button = findChild<juce::TextButton> (*window, buttonText);
    if (button == nullptr)
        return false;
    button->triggerClick();
    return pumpUntil (noDialogOpen, 5000);
}

} // namespace tollbell::test
