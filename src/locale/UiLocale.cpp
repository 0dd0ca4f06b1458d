/*
 * Resolves the UI language from the stored preference and asks the system's language tag only when
 * the preference is System. pick chooses texts by that language. switchUiLanguage flips the
 * language and saves it only on a change. It then passes a copy of the one handler in
 * localeChangedHandler's static slot to notifyLocaleChanged, which runs it on the message thread.
 */
#include "locale/UiLocale.h"

#include "platform/PlatformServices.h"
#include "support/UserPreferences.h"
#include "support/Utf8.h"

#include <juce_events/juce_events.h>

namespace tollbell
{

// Only the first two characters count: "zh-Hans-CN" gives false, while "en_GB" or an empty tag
// gives true.
bool UiLocale::isEnglishLanguageTag (const juce::String& tag) { return ! tag.substring (0, 2).equalsIgnoreCase ("zh"); }

bool UiLocale::isEnglish()
{
    switch (UserPreferences::instance().uiLanguage)
    {
    case UiLanguagePreference::Chinese: return false;
    case UiLanguagePreference::English: return true;
    case UiLanguagePreference::System: break;
    }
    return isEnglishLanguageTag (platform::preferredLanguageTag());
}

juce::String UiLocale::pick (const char* englishUtf8, const char* chineseUtf8) { return utf8 (isEnglish() ? englishUtf8 : chineseUtf8); }

std::function<void()>& UiLocale::localeChangedHandler()
{
    static std::function<void()> handler;
    return handler;
}

void UiLocale::notifyLocaleChanged (std::function<void()> handler)
{
    if (! handler)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
        handler();
    else
        juce::MessageManager::callAsync (std::move (handler));
}

void UiLocale::switchUiLanguage()
{
    auto& prefs = UserPreferences::instance();
    // Flips from the language in effect, so with System resolving to Chinese the next language is
    // English.
    const auto next = isEnglish() ? UiLanguagePreference::Chinese : UiLanguagePreference::English;

    if (next != prefs.uiLanguage)
    {
        prefs.uiLanguage = next;
        prefs.save();
    }

    if (auto handler = localeChangedHandler())
        notifyLocaleChanged (std::move (handler));
}

} // namespace tollbell
