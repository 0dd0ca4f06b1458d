#include "formats/StandaloneSettings.h"

#include "formats/StateStringGate.h"
#include "support/BoundedJson.h"
#include "support/OutsideText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tollbell
{

namespace
{
constexpr const char* savedStateKey = "filterState"; // the key JUCE's Standalone holder reads
constexpr size_t maxSettingsBytes = 64u << 20;       // a 32 MiB state in base64, and the rest
constexpr int maxElementDepth = 16;                  // the file holds PROPERTIES > VALUE

// Whether a text has the shape JUCE's properties file writer gives a settings file: an XML
// declaration, then a PROPERTIES element of VALUE elements, each with its value in an
// attribute or as one XML element inside it (the audio device setup), nested a few levels
// at most, attribute values and text holding no '<' (the writer escapes it). JUCE's XML
// reader trusts what it reads (a malformed text sent it past its buffer, or round a loop for
// good), so nothing else reaches it. One pass, no recursion.
bool hasSettingsShape (std::string_view t)
{
    constexpr size_t deepest = 8;
    size_t i = 0;
    auto space = [&]
    {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t'))
            ++i;
    };
    auto take = [&] (std::string_view text)
    {
        if (t.substr (i, text.size()) != text)
            return false;
        i += text.size();
        return true;
    };
    auto name = [&]() -> std::string_view
    {
        const auto start = i;
        while (i < t.size() && (std::isalnum (static_cast<unsigned char> (t[i])) != 0 || t[i] == '_' || t[i] == '-' || t[i] == ':' || t[i] == '.'))
            ++i;
        return t.substr (start, i - start);
    };
    auto attributes = [&]
    {
        for (;;)
        {
            const auto before = i;
            space();
            if (i >= t.size())
                return false;
            if (t[i] == '/' || t[i] == '>' || t[i] == '?')
                return true;
            if (i == before || name().empty())
                return false;
            space();
            if (! take ("="))
                return false;
            space();
            if (! take ("\""))
                return false;
            const auto end = t.find ('"', i);
            if (end == std::string_view::npos || t.substr (i, end - i).find ('<') != std::string_view::npos)
                return false;
            i = end + 1;
        }
    };

    space();
    if (take ("<?xml") && ! (attributes() && take ("?>")))
        return false;
    space();
    std::vector<std::string_view> open;
    for (;;)
    {
        if (! open.empty())
            i = std::min (t.find ('<', i), t.size()); // text between elements
        if (i >= t.size())
            return false;
        if (take ("</"))
        {
            const auto closing = name();
            space();
            if (open.empty() || closing != open.back() || ! take (">"))
                return false;
            open.pop_back();
        }
        else
        {
            if (! take ("<"))
                return false;
            const auto element = name();
            const bool allowed = open.empty() ? element == "PROPERTIES" : open.size() > 1 || element == "VALUE";
            if (element.empty() || ! allowed || ! attributes())
                return false;
            if (! take ("/>"))
            {
                if (! take (">") || open.size() >= deepest)
                    return false;
                open.push_back (element);
                continue;
            }
        }
        if (open.empty())
        {
            space();
            return i == t.size();
        }
    }
}

void keepAside (const juce::File& file)
{
    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
    aside.deleteRecursively();
    if (! file.moveFileTo (aside))
        file.deleteRecursively();
}
} // namespace

bool repairStandaloneSettingsFile (const juce::File& file)
{
    if (! file.exists() && ! file.isSymbolicLink())
        return false;
    const auto bytes = readOutsideFile (file, maxSettingsBytes);
    if (! bytes)
    {
        keepAside (file); // a folder, a device, or larger than any settings file
        return true;
    }
    const auto checked = checkedUtf8 (bytes->getData(), bytes->getSize());
    if (! hasSettingsShape (checked))
    {
        keepAside (file);
        return true;
    }
    if (checked.size() == bytes->getSize() && std::memcmp (checked.data(), bytes->getData(), checked.size()) == 0)
        return false;
    keepAside (file);
    file.replaceWithData (checked.data(), checked.size());
    return true;
}

juce::PropertiesFile::Options standaloneSettingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options;
}

bool dropUntakeableSavedState (juce::PropertySet& settings)
{
    // The user's settings fall back on the settings common to all users, which JUCE reads
    // from the same file on Linux: the state is looked up along that chain, so it is checked
    // in every set of it.
    bool dropped = false;
    for (auto* set = &settings; set != nullptr; set = set->getFallbackPropertySet())
    {
        if (! set->containsKey (savedStateKey))
            continue;
        const auto text = set->getValue (savedStateKey);
        if (text.isEmpty() || isTakeableStateString (text.toRawUTF8(), text.getNumBytesAsUTF8(), JsonLimits::pluginState.maxBytes))
            continue;
        set->removeValue (savedStateKey);
        if (auto* file = dynamic_cast<juce::PropertiesFile*> (set))
            file->saveIfNeeded();
        dropped = true;
    }
    return dropped;
}

} // namespace tollbell
