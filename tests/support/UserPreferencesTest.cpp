/*
 * Tests the UserPreferences singleton against its file on disk. The checks cover where the file
 * lives, how leniently load() reads language and warning values, and that a folder in the file's
 * place leaves the defaults. They also check that save() writes one line that load() reads back.
 * All the tests share one instance and one file.
 */
#include "support/UserPreferences.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace tollbell;

namespace
{
void writePrefs (const juce::String& text)
{
    // Creates the folder before writing the file into it.
    auto file = UserPreferences::prefsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}
} // namespace

TEST (UserPreferences, FileLivesInTheApplicationDataFolder)
{
    const auto file = UserPreferences::prefsFile();
    EXPECT_EQ (file.getFileName(), "user-prefs.json");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Tollbell");
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST (UserPreferences, ReadsLanguageValuesLeniently)
{
    struct Case
    {
        const char* json;
        UiLanguagePreference expected;
        bool suppress;
    };
    // Values are trimmed and read case-insensitively, and en and zh count as well as the full
    // names. A number, null, an unknown name, a missing key, text that is not JSON, or an array
    // gives System. The warning flag accepts true or 1.
    const Case cases[] = {
        { R"({"uiLanguage": "  English  "})", UiLanguagePreference::English, false },
        { R"({"uiLanguage": "ZH"})", UiLanguagePreference::Chinese, false },
        { R"({"uiLanguage": "chinese", "suppressMidiTimelineImportWarning": true})", UiLanguagePreference::Chinese, true },
        { R"({"uiLanguage": "en"})", UiLanguagePreference::English, false },
        { R"({"uiLanguage": 2})", UiLanguagePreference::System, false },
        { R"({"uiLanguage": "fr"})", UiLanguagePreference::System, false },
        { R"({"uiLanguage": null, "suppressMidiTimelineImportWarning": 1})", UiLanguagePreference::System, true },
        { R"({})", UiLanguagePreference::System, false },
        { R"(not json at all)", UiLanguagePreference::System, false },
        { R"([1, 2, 3])", UiLanguagePreference::System, false },
    };

    auto& prefs = UserPreferences::instance();
    for (const auto& c : cases)
    {
        writePrefs (c.json);
        prefs.uiLanguage = UiLanguagePreference::English; // load() must not keep old values
        prefs.load();
        EXPECT_EQ (prefs.uiLanguage, c.expected) << c.json;
        EXPECT_EQ (prefs.suppressMidiTimelineImportWarning, c.suppress) << c.json;
    }
}

TEST (UserPreferences, MissingFileOrFolderKeepsDefaults)
{
    auto& prefs = UserPreferences::instance();
    prefs.load();
    EXPECT_EQ (prefs.uiLanguage, UiLanguagePreference::System);

    // A folder where the file should be is not a file.
    ASSERT_TRUE (UserPreferences::prefsFile().createDirectory());
    prefs.load();
    EXPECT_EQ (prefs.uiLanguage, UiLanguagePreference::System);
    EXPECT_FALSE (prefs.suppressMidiTimelineImportWarning);
}

TEST (UserPreferences, SaveWritesBothMembersOnOneLineAndReadsBack)
{
    auto& prefs = UserPreferences::instance();
    prefs.suppressMidiTimelineImportWarning = true;
    prefs.uiLanguage = UiLanguagePreference::Chinese;
    prefs.save();

    // One line, with the warning flag first and Chinese written as zh.
    EXPECT_EQ (UserPreferences::prefsFile().loadFileAsString(), R"({"suppressMidiTimelineImportWarning": true, "uiLanguage": "zh"})");

    prefs.suppressMidiTimelineImportWarning = false;
    prefs.uiLanguage = UiLanguagePreference::System;
    // Clearing both values first shows that load() brings back the saved ones.
    prefs.load();
    EXPECT_TRUE (prefs.suppressMidiTimelineImportWarning);
    EXPECT_EQ (prefs.uiLanguage, UiLanguagePreference::Chinese);

    prefs.uiLanguage = UiLanguagePreference::System;
    prefs.save();
    // System is written as system.
    EXPECT_TRUE (UserPreferences::prefsFile().loadFileAsString().endsWith (R"("uiLanguage": "system"})"));
}
