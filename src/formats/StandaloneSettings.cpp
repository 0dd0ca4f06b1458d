#include "formats/StandaloneSettings.h"

#include "formats/StateStringGate.h"
#include "support/BoundedJson.h"
#include "support/OutsideText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tollbell
{

namespace
{
constexpr const char* savedStateKey = "filterState"; // the key JUCE's Standalone holder reads
constexpr size_t maxSettingsBytes = 64u << 20;       // a 32 MiB state in base64, and the rest
constexpr int maxElementDepth = 16;                  // the file holds PROPERTIES > VALUE

// How deep elements nest in an XML text, counted as JUCE's reader would follow them (an
// opening tag that does not close itself, comments and declarations aside); stops counting
// past `limit`.
int elementDepth (const std::string& text, int limit)
{
    int depth = 0, deepest = 0;
    for (size_t i = 0; i + 1 < text.size() && deepest <= limit; ++i)
    {
        if (text[i] != '<')
            continue;
        const char next = text[i + 1];
        if (next == '/')
            depth = std::max (0, depth - 1);
        else if (next != '!' && next != '?')
        {
            const auto end = text.find ('>', i);
            const bool closesItself = end != std::string::npos && end > i && text[end - 1] == '/';
            if (! closesItself)
                deepest = std::max (deepest, ++depth);
        }
    }
    return deepest;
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
    if (elementDepth (checked, maxElementDepth) > maxElementDepth)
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
