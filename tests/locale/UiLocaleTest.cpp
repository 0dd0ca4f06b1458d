/*
 * Checks how the UI language is chosen: a system language tag counts as Chinese only when it
 * starts with "zh", the tag is read from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, and a stored user
 * choice outranks it. Tests that read the system tag set these variables through
 * test::ScopedEnvironment. They also load the UserPreferences singleton, which every test shares.
 * Switching the language saves the choice to the prefs file and calls the locale-changed handler.
 * A call from another thread is posted to the message thread and runs only once that thread's
 * dispatch loop is pumped.
 */
#include "locale/UiLocale.h"
#include "platform/PlatformServices.h"
#include "support/ScopedEnvironment.h"
#include "support/UserPreferences.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <thread>

using namespace tollbell;

// Only "zh" in any letter case makes a tag Chinese; "C", "POSIX", the empty tag and the one-letter
// "z" all fall back to English.
TEST (UiLocale, SystemLanguageTagDecidesByItsFirstTwoLetters)
{
    struct Case
    {
        const char* tag;
        bool english;
    };
    const Case cases[] = {
        { "zh-Hant-TW", false }, { "zh_CN.UTF-8", false }, { "ZH-hans", false }, { "zh", false }, { "en-GB", true }, { "ja-JP", true },
        { "C", true },           { "POSIX", true },        { "", true },         { "z", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UiLocale::isEnglishLanguageTag (c.tag), c.english) << c.tag;
}

TEST (UiLocale, LinuxPreferredLanguageComesFromTheEnvironmentInOrder)
{
    struct Case
    {
        const char *language, *lcAll, *lcMessages, *lang, *expected;
    };
    // LANGUAGE's first entry wins, so "zh_TW:en_US" gives "zh_TW". An empty first entry, as in
    // ":en", passes over LANGUAGE to the next non-empty variable among LC_ALL, LC_MESSAGES and
    // LANG. If all are empty the tag is empty.
    const Case cases[] = {
        { "zh_TW:en_US", "en_US.UTF-8", "", "", "zh_TW" },
        { "", "ja_JP.UTF-8", "zh_CN.UTF-8", "en_GB.UTF-8", "ja_JP.UTF-8" },
        { ":en", "", "zh_CN.UTF-8", "en_GB.UTF-8", "zh_CN.UTF-8" },
        { "", "", "", "en_GB.UTF-8", "en_GB.UTF-8" },
        { "", "", "", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (platform::preferredLanguageTagFromEnvironment (c.language, c.lcAll, c.lcMessages, c.lang), juce::String (c.expected));
}

TEST (UiLocale, FollowsTheSystemUntilTheUserChooses)
{
    test::ScopedEnvironment env;
    env.set ("LC_ALL", "");
    env.set ("LC_MESSAGES", "");
    env.set ("LANG", "C");
    auto& prefs = UserPreferences::instance();
    prefs.load(); // no file: follow the system

    for (const auto& [tag, english] : { std::pair { "zh-Hant-TW", false }, { "en-GB", true }, { "ja-JP", true } })
    {
        env.set ("LANGUAGE", tag);
        EXPECT_EQ (UiLocale::isEnglish(), english) << tag;
    }

    // A stored choice outranks the system tag both ways: English under zh_CN here, Chinese under
    // en_US below.
    env.set ("LANGUAGE", "zh_CN");
    prefs.uiLanguage = UiLanguagePreference::English;
    EXPECT_TRUE (UiLocale::isEnglish());
    prefs.uiLanguage = UiLanguagePreference::Chinese;
    env.set ("LANGUAGE", "en_US");
    EXPECT_FALSE (UiLocale::isEnglish());
    // Put back so the shared singleton does not carry this choice into later tests.
    prefs.uiLanguage = UiLanguagePreference::System;
}

TEST (UiLocale, LanguageButtonOnAChineseSystemStoresEnglishAndNotifiesOnce)
{
    test::ScopedEnvironment env;
    env.set ("LANGUAGE", "zh_CN");
    auto& prefs = UserPreferences::instance();
    prefs.load();
    // Starting from Chinese makes the first switch go to English, which is what the expectations
    // below assume.
    ASSERT_FALSE (UiLocale::isEnglish());

    int calls = 0;
    UiLocale::localeChangedHandler() = [&calls] { ++calls; };
    UiLocale::switchUiLanguage();

    EXPECT_EQ (calls, 1); // the test runs on the message thread: called at once
    EXPECT_TRUE (UiLocale::isEnglish());
    EXPECT_TRUE (UserPreferences::prefsFile().loadFileAsString().contains (R"("uiLanguage": "en")"));

    UiLocale::switchUiLanguage();
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (UiLocale::isEnglish());
    EXPECT_TRUE (UserPreferences::prefsFile().loadFileAsString().contains (R"("uiLanguage": "zh")"));

    // The handler captures the local `calls` by reference, so it is cleared before that variable
    // goes out of scope.
    UiLocale::localeChangedHandler() = nullptr;
}

TEST (UiLocale, NotificationFromAnotherThreadIsPostedToTheMessageThread)
{
    // Written on whichever thread runs the callback and read here, hence atomic.
    std::atomic<bool> ranOnMessageThread { false };
    std::thread worker (
        [&] { UiLocale::notifyLocaleChanged ([&] { ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); }); });
    worker.join();

    // The worker is joined first, so the callback is already posted. The loop is pumped in 10 ms
    // slices for up to 2 s so the callback can run.
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (! ranOnMessageThread && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (ranOnMessageThread);
}
