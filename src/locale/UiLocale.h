#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tollbell
{

// The UI language: every user-visible text is chosen with isEnglish() when it is built.
struct UiLocale
{
    // True when the UI is in English. Any thread.
    static bool isEnglish();

    // The system rule: a language tag starting with "zh" (any case) means Chinese.
    static bool isEnglishLanguageTag (const juce::String& tag);

    // Runs the handler on the message thread: now when already there, else posted.
    static void notifyLocaleChanged (std::function<void()> handler);

    // The language button: flips to the other language, stores it and tells the editor.
    static void switchUiLanguage();

    // The one slot the editor fills with its refresh function (message thread only).
    static std::function<void()>& localeChangedHandler();

    // Picks the English or the Chinese text by the UI language.
    static juce::String pick (const char* englishUtf8, const char* chineseUtf8);
};

} // namespace tollbell
