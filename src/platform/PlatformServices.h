#pragma once

#include <juce_core/juce_core.h>

#include <vector>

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

// A face of a font file: `family` names the face to take from a collection (.ttc); empty
// takes the file's first face.
struct FontFace
{
    juce::String path, family;
};

// Chinese faces, tried in this order: the macOS system files (where they exist), then
// Debian's Noto Sans CJK (its Simplified Chinese face), WenQuanYi Micro Hei and Droid Sans
// Fallback (Han characters only: it has no Latin letters, digits or ASCII punctuation).
std::vector<FontFace> chineseFontFaces();

// Whether the system's font engine opens these font bytes as a face with a character map
// (JUCE hands font bytes to it unchecked, and fails hard on bytes it cannot open).
bool canOpenFontFace (const void* data, size_t size);

// What to install when no Chinese face is found, for the diagnostic log.
juce::String chineseFontInstallHint();

// Shows a file in the system's file manager: Finder on macOS; on Linux the freedesktop
// FileManager1 ShowItems call when a file manager answers it, else the containing folder
// opened with xdg-open. Returns at once (the call runs on a thread of its own); the path
// is passed as an argument, never through a shell.
void revealInFileManager (const juce::File& file);

// A file's modification time in milliseconds since 1970, to the millisecond (JUCE 7 reads
// whole seconds on Linux); 0 when the file cannot be read.
juce::int64 modificationTimeMs (const juce::File& file);

// Whether the file manager that reveal opens is called Finder (macOS), for the texts that
// name it.
constexpr bool fileManagerIsFinder()
{
#if JUCE_MAC
    return true;
#else
    return false;
#endif
}

// Hands a web address, a mailto: address or a folder to the system's default handler
// (the browser, the mail client, the file manager). On Linux it runs xdg-open with the
// target as its one argument, never through a shell, so nothing in the target can become
// a command. Waits up to `waitMs` for the handler's answer: false when none could be
// started or it said it failed; true when it succeeded or is still busy opening.
bool openWithSystemHandler (const juce::String& target, int waitMs = 1000);

// The families a UI font names for characters Inter lacks, in order of preference.
juce::StringArray uiFallbackFamilies();

} // namespace tollbell::platform
