#pragma once

#include <juce_core/juce_core.h>

namespace tollbell
{

enum class UiLanguagePreference : int
{
    System = 0,
    Chinese = 1,
    English = 2
};

// Per-user switches kept in user-prefs.json, shared by every plug-in instance of the
// process. Loaded on first use; written only by the message thread when a value changes.
class UserPreferences
{
public:
    bool suppressMidiTimelineImportWarning = false;
    UiLanguagePreference uiLanguage = UiLanguagePreference::System;

    static UserPreferences& instance();

    static juce::File prefsFile();

    // Resets to the defaults, then reads the file; a missing, malformed or oversized file
    // keeps them.
    void load();
    // The same from the file's bytes.
    void readJsonBytes (const void* bytes, size_t size);
    void readJsonText (const juce::String& text);
    // Writes both members; a failed write is ignored.
    void save() const;

    // Reading rules of the stored "uiLanguage" value (exposed for tests).
    static UiLanguagePreference parseUiLanguage (const juce::var& value);
    static juce::String uiLanguageToken (UiLanguagePreference language);

    // The file's text for the current values: one line, one space after ':' and ','.
    juce::String toJsonText() const;

private:
    UserPreferences() = default;
    void apply (const juce::var& parsed);
};

} // namespace tollbell
