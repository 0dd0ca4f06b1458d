#pragma once

#include "style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tollbell::ConfirmDialog
{

enum class Kind
{
    OkCancel,
    Message,
    OkCancelWithOption
};

// The plug-in's three dialogs. Each returns at once; the answer reaches the callback on the
// message thread after the window has closed. Escape answers as Cancel (a message is just
// dismissed). When `parent` (the editor) is deleted while the dialog is open, the dialog
// closes and calls nothing. `scale` is the editor's font scale.
void showOkCancel (juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title, const juce::String& message,
                   const juce::String& okText, const juce::String& cancelText, std::function<void (bool ok)> callback);

void showMessage (juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title, const juce::String& message,
                  const juce::String& buttonText);

void showOkCancelWithOption (juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title,
                             const juce::String& message, const juce::String& okText, const juce::String& cancelText, const juce::String& optionText,
                             std::function<void (bool ok, bool option)> callback);

// A dialog's content alone, at the size its window would get, answering into `answer`
// without a window (screens and tests).
std::unique_ptr<juce::Component> createContent (Kind kind, const ThemePalette& palette, float scale, const juce::String& title,
                                                const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                                                const juce::String& optionText, std::function<void (bool ok, bool option)> answer);

} // namespace tollbell::ConfirmDialog
