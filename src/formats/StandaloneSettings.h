#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tollbell
{

// Where the Standalone keeps its settings (the audio device, the last project's state):
// ~/.config/Tollbell.settings on Linux, Application Support on macOS.
juce::PropertiesFile::Options standaloneSettingsOptions (const juce::String& applicationName);

// Makes the settings file one JUCE's reader can take before it reads it: JUCE's XML reader
// trusts its UTF-8 (a lone lead byte made it read past the text) and follows nested elements
// by recursion. A file that is not a regular file of at most 64 MiB, or nests elements
// deeper than any settings file is, is moved aside (to "<name>.damaged"); malformed UTF-8
// is replaced by U+FFFD, the original kept beside it the same way. True when the file was
// changed.
bool repairStandaloneSettingsFile (const juce::File& file);

// Removes the saved project state ("filterState") from the Standalone's settings when it is
// not a state string JUCE could have written (JUCE's decoder would size its block from a
// damaged count and abort the program), from the settings and the sets they fall back on.
// True when it was removed.
bool dropUntakeableSavedState (juce::PropertySet& settings);

} // namespace tollbell
