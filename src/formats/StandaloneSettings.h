#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tollbell
{

// Where the Standalone keeps its settings (the audio device, the last project's state):
// ~/.config/Tollbell.settings on Linux, Application Support on macOS.
juce::PropertiesFile::Options standaloneSettingsOptions (const juce::String& applicationName);

// Makes the settings file one JUCE's reader can take before it reads it: JUCE's XML reader
// trusts what it reads (a lone UTF-8 lead byte sent it past its buffer, a crafted text round
// a loop for good). Malformed UTF-8 is replaced by U+FFFD; a file that is then not in the
// shape JUCE writes settings in (PROPERTIES holding VALUE elements), not a regular file, or
// larger than 64 MiB is moved aside, so the program starts with fresh settings. Whatever is
// changed is kept beside it as "<name>.damaged". True when the file was changed.
bool repairStandaloneSettingsFile (const juce::File& file);

// Removes the saved project state ("filterState") from the Standalone's settings when it is
// not a state string JUCE could have written (JUCE's decoder would size its block from a
// damaged count and abort the program), from the settings and the sets they fall back on.
// True when it was removed.
bool dropUntakeableSavedState (juce::PropertySet& settings);

} // namespace tollbell
