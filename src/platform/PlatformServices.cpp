#include "platform/PlatformServices.h"

namespace tollbell::platform
{

juce::String preferredLanguageTagFromEnvironment (const juce::String& language, const juce::String& lcAll, const juce::String& lcMessages,
                                                  const juce::String& lang)
{
    const auto firstLanguage = language.upToFirstOccurrenceOf (":", false, false).trim();
    if (firstLanguage.isNotEmpty())
        return firstLanguage;

    for (const auto* value : { &lcAll, &lcMessages, &lang })
        if (value->trim().isNotEmpty())
            return value->trim();

    return {};
}

juce::String preferredLanguageTag()
{
#if JUCE_MAC || JUCE_IOS
    // The first entry of the system's preferred-language list.
    return juce::SystemStats::getDisplayLanguage();
#else
    auto env = [] (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); };
    return preferredLanguageTagFromEnvironment (env ("LANGUAGE"), env ("LC_ALL"), env ("LC_MESSAGES"), env ("LANG"));
#endif
}

juce::File applicationDataFolder()
{
    // ~/Library on macOS, ~/.config (or XDG_CONFIG_HOME's folder) on Linux.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tollbell");
}

juce::File documentsFolder() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

} // namespace tollbell::platform
