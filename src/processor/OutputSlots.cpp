/*
 * Keeps this instance's slot number and its cue files: a slot is claimed lazily on the first
 * render, and deletions go either by slot or, for a remembered path, only through
 * deleteIfOwnOutput.
 */
#include "processor/OutputSlots.h"

#include "cues/ProjectOutputPaths.h"

namespace tollbell
{

juce::File OutputSlots::reserveOutputFile()
{
    auto slot = cueSlotId.load();
    // Any value below 1, such as the 0 left by forget or a restored state without a slot, means no
    // slot yet.
    if (slot < 1)
    {
        slot = ProjectOutputPaths::claimFreeSlot();
        // Stored so that every later render reuses the same folder.
        cueSlotId = slot;
    }
    const auto file = ProjectOutputPaths::cueWavFile (slot);
    file.getParentDirectory().createDirectory();
    return file;
}

void OutputSlots::deleteOutput (const juce::String& rememberedOutput) const
{
    if (const auto slot = cueSlotId.load(); slot >= 1)
        ProjectOutputPaths::deleteCueOutput (slot);
    else if (rememberedOutput.isNotEmpty())
        ProjectOutputPaths::deleteIfOwnOutput (juce::File (rememberedOutput));
}

void OutputSlots::deleteAll (int32_t slot, const juce::String& rememberedOutput)
{
    if (rememberedOutput.isNotEmpty())
        ProjectOutputPaths::deleteIfOwnOutput (juce::File (rememberedOutput));
    if (slot >= 1)
    {
        const auto slotWav = ProjectOutputPaths::cueWavFile (slot);
        // A slot WAV at the remembered path was already handed to deleteIfOwnOutput above, so it
        // is not deleted a second time here.
        if (slotWav.existsAsFile() && ! slotWav.getFullPathName().equalsIgnoreCase (rememberedOutput))
            slotWav.deleteFile();
        ProjectOutputPaths::deleteCueOutput (slot);
    }
}

} // namespace tollbell
