/*
 * Keeps one process-wide preferences object, created and read from user-prefs.json on the first
 * call to instance(), and turns its two values to and from JSON. The file, byte and text readers
 * all end in apply, which resets both values before reading, so a missing or malformed document
 * leaves the defaults. save writes the current values back as one line of JSON.
 */
#include "support/UserPreferences.h"

#include "platform/PlatformServices.h"
#include "support/BoundedJson.h"

namespace tollbell
{

UserPreferences& UserPreferences::instance()
{
    // A function-local static is initialised once, even when the first calls come from several
    // threads; the object is never deleted.
    static UserPreferences* prefs = []
    {
        auto* p = new UserPreferences();
        p->load();
        return p;
    }();
    return *prefs;
}

juce::File UserPreferences::prefsFile() { return platform::applicationDataFolder().getChildFile ("user-prefs.json"); }

UiLanguagePreference UserPreferences::parseUiLanguage (const juce::var& value)
{
    if (! value.isString())
        return UiLanguagePreference::System;

    // Case and surrounding spaces are ignored, so " ZH " reads as Chinese; any other text, and any
    // non-text value, reads as System.
    const auto token = value.toString().trim().toLowerCase();
    if (token == "zh" || token == "chinese")
        return UiLanguagePreference::Chinese;
    if (token == "en" || token == "english")
        return UiLanguagePreference::English;
    return UiLanguagePreference::System;
}

juce::String UserPreferences::uiLanguageToken (UiLanguagePreference language)
{
    switch (language)
    {
    case UiLanguagePreference::Chinese: return "zh";
    case UiLanguagePreference::English: return "en";
    case UiLanguagePreference::System: break;
    }
    return "system";
}

void UserPreferences::load() { apply (readBoundedJsonFile (prefsFile(), JsonLimits::userPreferences)); }

void UserPreferences::readJsonBytes (const void* bytes, size_t size) { apply (parseBoundedJson (bytes, size, JsonLimits::userPreferences)); }

void UserPreferences::readJsonText (const juce::String& text) { readJsonBytes (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

void UserPreferences::apply (const juce::var& parsed)
{
    // Reset first so that a reload drops values an earlier file set but the new one lacks.
    suppressMidiTimelineImportWarning = false;
    uiLanguage = UiLanguagePreference::System;

    if (parsed.getDynamicObject() == nullptr)
        return;

    suppressMidiTimelineImportWarning = static_cast<bool> (parsed.getProperty ("suppressMidiTimelineImportWarning", false));
    uiLanguage = parseUiLanguage (parsed.getProperty ("uiLanguage", "system"));
}

juce::String UserPreferences::toJsonText() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("suppressMidiTimelineImportWarning", suppressMidiTimelineImportWarning);
    object->setProperty ("uiLanguage", uiLanguageToken (uiLanguage));
    return juce::JSON::toString (juce::var (object), true);
}

void UserPreferences::save() const
{
    const auto file = prefsFile();
    // Creates the application data folder when it is missing, so that the write has a folder to go
    // into.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (toJsonText(), false, false, "\n");
}

} // namespace tollbell
