/*
 * Puts what differs between macOS, Windows and Linux/BSD behind plain functions, chosen at compile
 * time by JUCE's platform macros. These cover the preferred language tag, the data and documents
 * folders, Chinese font candidates, a check that font bytes open, and millisecond modification
 * times. They also hand files or addresses to the file manager or default handler. On Linux,
 * revealInFileManager falls back on openWithSystemHandler, and both start child processes from
 * argument lists and wait on them in detached threads.
 */
#include "platform/PlatformServices.h"

#include <atomic>
#include <memory>
#include <thread>

#if JUCE_LINUX || JUCE_BSD
#include <sys/stat.h>
#endif
#if ! (JUCE_MAC || JUCE_IOS || JUCE_WINDOWS)
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace tollbell::platform
{

juce::String preferredLanguageTagFromEnvironment (const juce::String& language, const juce::String& lcAll, const juce::String& lcMessages,
                                                  const juce::String& lang)
{
    // Only LANGUAGE is a list: "zh_CN:en" yields "zh_CN", while an empty value or ":en" gives an
    // empty first entry, so the other variables are tried.
    const auto firstLanguage = language.upToFirstOccurrenceOf (":", false, false).trim();
    if (firstLanguage.isNotEmpty())
        return firstLanguage;

    // Each value is trimmed, so a value of only spaces counts as unset and the next one is tried.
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

std::vector<FontFace> chineseFontFaces()
{
    return { { "/System/Library/Fonts/Hiragino Sans GB.ttc", {} },
             { "/System/Library/Fonts/PingFang.ttc", {} },
             { "/System/Library/Fonts/Supplemental/Songti.ttc", {} },
             { "/System/Library/Fonts/STHeiti Light.ttc", {} },
             { "/System/Library/Fonts/STHeiti Medium.ttc", {} },
             { "/Library/Fonts/Arial Unicode.ttf", {} },
             { "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC" },
             { "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "WenQuanYi Micro Hei" },
             { "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", {} } };
}

juce::int64 modificationTimeMs (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    struct stat info;
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
    // Reads st_mtim for sub-second precision: tv_sec 5 and tv_nsec 250000000 give 5250 ms.
    return static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000 + static_cast<juce::int64> (info.st_mtim.tv_nsec) / 1000000;
#else
    return file.getLastModificationTime().toMilliseconds();
#endif
}

bool canOpenFontFace (const void* data, size_t size)
{
#if JUCE_MAC || JUCE_IOS || JUCE_WINDOWS
    // On these systems the bytes are only checked for being present.
    return data != nullptr && size > 0;
#else
    FT_Library library = nullptr;
    // FreeType is started and stopped within each call, so no library state outlives it. A null or
    // empty buffer fails before FreeType starts.
    if (data == nullptr || size == 0 || FT_Init_FreeType (&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0;
    // A usable face needs at least one charmap and a selectable Unicode one. The face is freed
    // before the library that created it.
    const bool usable = opened && face->num_charmaps > 0 && FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0;
    if (opened)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return usable;
#endif
}

juce::String chineseFontInstallHint()
{
#if JUCE_MAC || JUCE_IOS
    return "the system's Chinese fonts (PingFang SC, Hiragino Sans GB)";
#else
    return "the package fonts-noto-cjk (or fonts-wqy-microhei)";
#endif
}

void revealInFileManager (const juce::File& file)
{
#if JUCE_MAC
    file.revealToUser();
#else
    // Runs on a detached thread because dbus-send may take up to the three-second wait. The lambda
    // holds its own copy of the file.
    std::thread (
        [file]
        {
            juce::ChildProcess showItems;
            const juce::StringArray call { "dbus-send",
                                           "--session",
                                           "--print-reply",
                                           "--dest=org.freedesktop.FileManager1",
                                           "--type=method_call",
                                           "/org/freedesktop/FileManager1",
                                           "org.freedesktop.FileManager1.ShowItems",
                                           "array:string:" + juce::URL (file).toString (false),
                                           "string:" };
            // A failed start, no finish within 3000 ms or a nonzero exit means no file manager
            // answered ShowItems. The process is then killed, and the parent folder goes to
            // openWithSystemHandler with a wait of 0.
            if (showItems.start (call, 0) && showItems.waitForProcessToFinish (3000) && showItems.getExitCode() == 0)
                return;
            showItems.kill();
            openWithSystemHandler (file.getParentDirectory().getFullPathName(), 0);
        })
        .detach();
#endif
}

bool openWithSystemHandler (const juce::String& target, int waitMs)
{
#if JUCE_MAC
    juce::ignoreUnused (waitMs);
    return juce::URL (target).launchInDefaultBrowser(); // Launch Services, no shell
#else
    struct Outcome
    {
        juce::WaitableEvent done;
        std::atomic<int> exitCode { -1 };
    };
    // The child process and the outcome are shared pointers, so the detached thread keeps them
    // alive after this function returns.
    auto handler = std::make_shared<juce::ChildProcess>();
    if (! handler->start (juce::StringArray { "xdg-open", target }, 0))
        return false;
    auto outcome = std::make_shared<Outcome>();
    std::thread (
        [handler, outcome]
        {
            // Waiting reaps the process; a handler that keeps running is left to it.
            if (handler->waitForProcessToFinish (10 * 60 * 1000))
                outcome->exitCode = static_cast<int> (handler->getExitCode());
            outcome->done.signal();
        })
        .detach();
    // With the default 1000 ms, a handler still running after one second gives true, and one that
    // exits with code 2 within it gives false.
    if (! outcome->done.wait (waitMs))
        return true; // still opening, and no failure so far
    return outcome->exitCode.load() == 0;
#endif
}

juce::StringArray uiFallbackFamilies()
{
    return { "Hiragino Sans GB", "PingFang SC", "Songti SC", "Arial Unicode MS", "Noto Sans CJK SC", "WenQuanYi Micro Hei" };
}

} // namespace tollbell::platform
