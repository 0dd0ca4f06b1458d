#pragma once

#include "support/UserPreferences.h"
#include "support/Utf8.h"

#include <juce_core/juce_core.h>

namespace tollbell::test
{

// Sets the UI language for a test and returns to following the system afterwards.
struct ScopedUiLanguage
{
    explicit ScopedUiLanguage (UiLanguagePreference language) { UserPreferences::instance().uiLanguage = language; }
    ~ScopedUiLanguage() { UserPreferences::instance().uiLanguage = UiLanguagePreference::System; }
};

struct EnglishUi : ScopedUiLanguage
{
    EnglishUi()
        : ScopedUiLanguage (UiLanguagePreference::English)
    {
    }
};

struct ChineseUi : ScopedUiLanguage
{
    ChineseUi()
        : ScopedUiLanguage (UiLanguagePreference::Chinese)
    {
    }
};

// A UTF-8 literal as a juce::String.
inline juce::String u (const char* text) { return utf8 (text); }

} // namespace tollbell::test
