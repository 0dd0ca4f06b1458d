// Builds speech.pak from voice folders made by tools/voices/synthesize-voices.sh.
// Usage: tollbell-speechpak OUT.pak PACK_ID=FOLDER [PACK_ID=FOLDER ...]
// Each folder holds manifest.json and the atom files it names.

#include "cues/SpeechPackWriter.h"
#include "support/BoundedJson.h"

#include "ToolUsage.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
// Fills one pack from a voice folder: the pack takes the given id as its name, keeps the manifest,
// and loads every atom file the manifest lists. On any failure it prints the reason to stderr and
// returns false, leaving the pack partly filled.
bool readPack (const juce::String& packId, const juce::File& folder, tollbell::SpeechPackWriter::Pack& pack)
{
    const auto manifestFile = folder.getChildFile ("manifest.json");
    const auto manifest = tollbell::readBoundedJsonFile (manifestFile, tollbell::JsonLimits::speechPackPayload);
    // Only a manifest that came back as a JSON object is accepted, read under the size limit for
    // speech pack payloads.
    if (manifest.getDynamicObject() == nullptr)
    {
        std::fprintf (stderr, "cannot read %s\n", manifestFile.getFullPathName().toRawUTF8());
        return false;
    }

    pack.name = packId;
    pack.manifest = manifest;
    // A missing or non-array "entries" still succeeds, giving a pack with no atoms.
    if (const auto* entries = manifest.getProperty ("entries", {}).getArray())
    {
        for (const auto& entry : *entries)
        {
            // Only the last path segment is used, so "atoms/en/hello.ogg" is looked up as
            // "hello.ogg" directly inside the folder and stored under that name. An empty "file"
            // or one ending in "/" gives an empty name and fails.
            const auto fileName = entry.getProperty ("file", {}).toString().fromLastOccurrenceOf ("/", false, false);
            juce::MemoryBlock bytes;
            if (fileName.isEmpty() || ! folder.getChildFile (fileName).loadFileAsData (bytes))
            {
                std::fprintf (stderr, "missing atom file %s in %s\n", fileName.toRawUTF8(), folder.getFullPathName().toRawUTF8());
                return false;
            }
            // Atoms keep the manifest's order.
            pack.atoms.emplace_back (fileName, std::move (bytes));
        }
    }
    return true;
}
} // namespace

// Exit codes are 0 on success, 1 when a folder cannot be read or the output cannot be written, and
// 2 for bad usage.
int main (int argc, char** argv)
{
    if (tollbell::tools::answeredHelpOrVersion (argc, argv, "tollbell_speechpak",
                                                "usage: tollbell_speechpak OUT.pak PACK_ID=FOLDER [PACK_ID=FOLDER ...]\n"
                                                "Packs voice folders (manifest.json and its atom files) into speech.pak.\n"))
        return 0;
    // An output path and at least one pack are required.
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s OUT.pak PACK_ID=FOLDER [PACK_ID=FOLDER ...]\n", argv[0]);
        return 2;
    }

    std::vector<tollbell::SpeechPackWriter::Pack> packs;
    // Each argument is split at its first "=", so "en=voices/en" gives id "en" and folder
    // voices/en under the working directory. A folder may contain "=" but an id cannot.
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg { juce::CharPointer_UTF8 (argv[i]) };
        if (! arg.contains ("="))
        {
            std::fprintf (stderr, "expected PACK_ID=FOLDER, got %s\n", argv[i]);
            return 2;
        }
        tollbell::SpeechPackWriter::Pack pack;
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false));
        if (! readPack (arg.upToFirstOccurrenceOf ("=", false, false), folder, pack))
            return 1;
        packs.push_back (std::move (pack));
    }

    // The whole file is built in memory only after every pack has loaded, so a bad folder leaves
    // no output behind.
    const auto bytes = tollbell::SpeechPackWriter::buildSpeechPack (packs);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    // The result of createDirectory is not checked; if it fails, the write below fails and reports
    // it.
    out.getParentDirectory().createDirectory();
    if (! out.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s (%d packs, %lld bytes)\n", out.getFullPathName().toRawUTF8(), static_cast<int> (packs.size()),
                 static_cast<long long> (bytes.getSize()));
    return 0;
}
