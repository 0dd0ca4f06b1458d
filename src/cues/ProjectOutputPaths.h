#pragma once

#include <juce_core/juce_core.h>

// Where each plug-in instance writes its cue WAV: numbered slots under
// documents/Tollbell, so that instances never overwrite each other.
namespace tollbell::ProjectOutputPaths
{

juce::File rootFolder();                // documents/Tollbell
juce::File cueDirectory (int32_t slot); // .../Tollbelled_Cue_N
juce::File cueWavFile (int32_t slot);   // .../Tollbelled_Cue_N/Tollbelled_cue_N.wav
juce::File clickWavFile (int32_t slot); // .../Tollbelled_Cue_N/Tollbelled_click_N.wav
// The click's file beside a slot's cue WAV (the same slot), or none beside any other file.
juce::File clickWavFileBeside (const juce::File& cueWav);

// The number after the last underscore of a name, or 0.
int32_t parseTrailingNumber (const juce::String& name);

// Deletes the slot's files and, when nothing else is left, its folder.
void deleteCueOutput (int32_t slot);

// A WAV written straight into the root folder by earlier releases.
bool isLegacyOutputWav (const juce::File& file);

// Whether a file is one of our own outputs: a slot's cue or click WAV in its slot folder, or a legacy
// output in the root folder. Only such files may ever be deleted; any other remembered
// path (a plug-in state is outside input) is forgotten, never deleted.
bool isOwnOutputFile (const juce::File& file);

// Deletes a remembered output only when it is one of our own (see isOwnOutputFile).
void deleteIfOwnOutput (const juce::File& file);

// The lowest slot number no folder or WAV in the root folder uses yet (creating the root
// folder when it is missing).
int32_t firstFreeSlot();

// A free slot whose folder this call created: two instances that generate at the same moment
// (in one host or in two) never both take it. Falls back to the first free number when the
// folder cannot be made at all (the write then reports it).
int32_t claimFreeSlot();

} // namespace tollbell::ProjectOutputPaths
