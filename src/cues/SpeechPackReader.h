#pragma once

#include "locale/UiMessage.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>

namespace tollbell
{

// The voice packs of speech.pak: each a manifest and its atom files (WAV bytes).
class SpeechPackReader
{
public:
    struct PackData
    {
        juce::var manifest;
        std::map<std::string, juce::MemoryBlock> atoms;
    };

    SpeechPackReader() = default;

    // The process-wide reader; the first call reads speech.pak once, whatever the outcome.
    static const SpeechPackReader& shared();

    // Resources/speech.pak beside the folder of the executable (or plug-in binary); when
    // there is none there, Resources/speech.pak beside the binary itself (an LV2 bundle).
    static juce::File resolvePackFile();

    // Reads a speech pack file into a new reader (what the shared reader does once).
    static SpeechPackReader readFrom (const juce::File& file);

    bool hasPack (const juce::String& packName) const;
    // Why a pack is not there: damaged (its own payload does not read), or the file broke
    // before it; nothing when the file simply does not hold it (or it is there).
    UiMessage problemWith (const juce::String& packName) const;
    std::optional<juce::MemoryBlock> getAtomWavBytes (const juce::String& packName, const juce::String& atomFile) const;
    std::optional<juce::var> getManifest (const juce::String& packName) const;

    // Why the last read failed (empty when it did not), and the same as text in the UI language.
    const UiMessage& getLastErrorMessage() const noexcept { return lastError; }
    juce::String getLastError() const { return lastError.text(); }
    const juce::File& getPackFile() const noexcept { return packFile; }

private:
    void read();
    UiMessage readPack (juce::InputStream& in, juce::int64 payloadLength, const juce::String& name);

    juce::File packFile;
    std::map<std::string, PackData> packs;
    std::map<std::string, UiMessage> damaged;
    UiMessage lastError;
};

// The male pack is the probe that speech.pak is usable. False with a message otherwise.
bool ensurePackLoaded (UiMessage& error);
bool ensurePackLoaded (const SpeechPackReader& reader, UiMessage& error);

inline constexpr const char* malePackId = "cosyvoice_male_prompt_batch";
inline constexpr const char* femalePackId = "cosyvoice_female_prompt_batch";

} // namespace tollbell
