#include "formats/StandaloneSettings.h"

#include "formats/StateStringGate.h"
#include "support/BoundedJson.h"

namespace tollbell
{

namespace
{
constexpr const char* savedStateKey = "filterState"; // the key JUCE's Standalone holder reads
} // namespace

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
