#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tollbell
{

// Where the Standalone keeps its settings (the audio device, the last project's state):
// ~/.config/Tollbell.settings on Linux, Application Support on macOS.
juce::PropertiesFile::Options standaloneSettingsOptions (const juce::String& applicationName);

// Removes the saved project state ("filterState") from the Standalone's settings when it is
// not a state string JUCE could have written (JUCE's decoder would size its block from a
// damaged count and abort the program), from the settings and the sets they fall back on.
// True when it was removed.
bool dropUntakeableSavedState (juce::PropertySet& settings);

} // namespace tollbell
