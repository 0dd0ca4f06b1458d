#pragma once

#include <juce_core/juce_core.h>

namespace tollbell::platform
{

// The first entry of the user's list of preferred languages, as a language tag
// ("zh-Hans-CN", "en_GB.UTF-8", ...). Empty when the system gives none.
juce::String preferredLanguageTag();

// Linux form of the list: the first entry of LANGUAGE (colon-separated), else LC_ALL,
// LC_MESSAGES, LANG; the first non-empty one wins. Separate so it can be tested with
// any environment.
juce::String preferredLanguageTagFromEnvironment (const juce::String& language, const juce::String& lcAll, const juce::String& lcMessages,
                                                  const juce::String& lang);

// The per-user application-data folder of Tollbell (created on demand by writers).
juce::File applicationDataFolder();

// The user's documents folder.
juce::File documentsFolder();

// Chinese font files, tried in this order: the macOS system files (where they exist), then
// Debian's Noto Sans CJK, WenQuanYi Micro Hei and Droid Sans Fallback. A collection file
// yields its first face.
juce::StringArray chineseFontFiles();

// Installed Chinese families to take before the files where the platform lists them (on
// Linux the Simplified Chinese face of the Noto collection, which a file cannot select).
juce::StringArray chineseFontFamilies();

// Shows a file in the system's file manager: Finder on macOS; on Linux the freedesktop
// FileManager1 ShowItems call when a file manager answers it, else the containing folder
// opened with xdg-open. Returns at once (the call runs on a thread of its own); the path
// is passed as an argument, never through a shell.
void revealInFileManager (const juce::File& file);

// Hands a web address, a mailto: address or a folder to the system's default handler
// (the browser, the mail client, the file manager). On Linux it runs xdg-open with the
// target as its one argument, never through a shell, so nothing in the target can become
// a command. Waits up to `waitMs` for the handler's answer: false when none could be
// started or it said it failed; true when it succeeded or is still busy opening.
bool openWithSystemHandler (const juce::String& target, int waitMs = 1000);

// The families a UI font names for characters Inter lacks, in order of preference.
juce::StringArray uiFallbackFamilies();

} // namespace tollbell::platform
