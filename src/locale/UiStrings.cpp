/*
 * Builds a bar cue such as "Bar 12" in English or its Chinese form, and a build suffix from
 * TOLLBELL_BUILD_NUMBER.
 */
#include "locale/UiStrings.h"

#include "locale/UiLocale.h"
#include "support/Utf8.h"

namespace tollbell::UiStrings
{
juce::String barCue (int bar)
{
    if (UiLocale::isEnglish())
        return "Bar " + juce::String (bar);
    return utf8 ("第 ") + juce::String (bar) + utf8 (" 小节");
}

juce::String releaseBuildStampSuffix() { return juce::String (" (Build ") + TOLLBELL_BUILD_NUMBER + ")"; }

} // namespace tollbell::UiStrings
