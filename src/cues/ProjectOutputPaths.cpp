/*
 * Maps slot numbers to folders and WAV names under the documents folder, tells which files those
 * paths name, and picks slot numbers. The same name patterns build paths and are parsed back for a
 * slot number. The delete helpers use that round trip to remove only a file whose path equals a
 * slot's cue or click WAV, or a legacy name.
 */
#include "cues/ProjectOutputPaths.h"

#include "platform/PlatformServices.h"

#include <filesystem>
#include <set>

namespace tollbell::ProjectOutputPaths
{

juce::File rootFolder() { return platform::documentsFolder().getChildFile ("Tollbell"); }

juce::File cueDirectory (int32_t slot) { return rootFolder().getChildFile ("Tollbelled_Cue_" + juce::String (slot)); }

juce::File cueWavFile (int32_t slot) { return cueDirectory (slot).getChildFile ("Tollbelled_cue_" + juce::String (slot) + ".wav"); }

juce::File clickWavFile (int32_t slot) { return cueDirectory (slot).getChildFile ("Tollbelled_click_" + juce::String (slot) + ".wav"); }

juce::File clickWavFileBeside (const juce::File& cueWav)
{
    const auto slot = parseTrailingNumber (cueWav.getParentDirectory().getFileName());
    // The click file is returned only when the cue WAV's path equals that slot's own cue path; any
    // other file gets an empty File.
    return slot >= 1 && cueWav == cueWavFile (slot) ? clickWavFile (slot) : juce::File();
}

int32_t parseTrailingNumber (const juce::String& name)
{
    const int underscore = name.lastIndexOfChar ('_');
    if (underscore < 0)
        return 0;
    const auto digits = name.substring (underscore + 1);
    // More than 10 digits are rejected before conversion, and a 10-digit value above the int32
    // maximum also gives 0. Example: Tollbelled_Cue_12 gives 12, while Cue_12a or Cue_ gives 0.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 10)
        return 0;
    const auto value = digits.getLargeIntValue();
    return value <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t> (value) : 0;
}

void deleteCueOutput (int32_t slot)
{
    const auto folder = cueDirectory (slot);
    if (! folder.isDirectory())
        return;

    // Only files directly in the folder are deleted, so any subfolder keeps the folder in place.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        file.deleteFile();

    if (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty())
        folder.deleteFile();
}

bool isLegacyOutputWav (const juce::File& file)
{
    if (! file.getFileExtension().equalsIgnoreCase (".wav"))
        return false;
    if (! file.getParentDirectory().getFullPathName().equalsIgnoreCase (rootFolder().getFullPathName()))
        return false;

    const auto name = file.getFileNameWithoutExtension().toLowerCase();
    return name == "tollbell_cues" || name == "chimeplot_cues" || name.startsWith ("tollbell_cues_") || name.startsWith ("chimeplot_cues_");
}

bool isOwnOutputFile (const juce::File& file)
{
    if (isLegacyOutputWav (file))
        return true;
    const auto slot = parseTrailingNumber (file.getParentDirectory().getFileName());
    return slot >= 1 && (file == cueWavFile (slot) || file == clickWavFile (slot));
}

void deleteIfOwnOutput (const juce::File& file)
{
    if (file.existsAsFile() && isOwnOutputFile (file))
        file.deleteFile();
}

int32_t firstFreeSlot()
{
    const auto root = rootFolder();
    root.createDirectory();
    std::set<int32_t> taken;
    for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        const auto name = child.getFileName();
        int32_t number = 0;
        // Both slot folders and loose cue WAVs that carry a slot number count as taken.
        if (child.isDirectory() && name.startsWith ("Tollbelled_Cue_"))
            number = parseTrailingNumber (name);
        else if (! child.isDirectory() && name.startsWith ("Tollbelled_cue_") && name.endsWithIgnoreCase (".wav"))
            number = parseTrailingNumber (child.getFileNameWithoutExtension());
        if (number >= 1)
            taken.insert (number);
    }
    // The lowest gap wins: taken numbers {1, 2, 4} give slot 3.
    int32_t slot = 1;
    while (taken.count (slot) > 0)
        ++slot;
    return slot;
}

int32_t claimFreeSlot()
{
    // Making a folder fails when it exists: the one whose call made it owns the number; a
    // number another instance claimed in between is taken, and the next free one is tried.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const auto slot = firstFreeSlot();
        std::error_code error;
        // create_directory returns false with no error when the folder already exists, which sends
        // the loop round to the next free number.
        if (std::filesystem::create_directory (cueDirectory (slot).getFullPathName().toStdString(), error))
            return slot;
        // Any other error still returns the slot, and the later write reports the failure.
        if (error)
            return slot;
    }
    return firstFreeSlot();
}

} // namespace tollbell::ProjectOutputPaths
