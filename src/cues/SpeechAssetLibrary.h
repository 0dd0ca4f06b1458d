#pragma once

#include "cues/CueOptions.h"
#include "cues/SpeechPackReader.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tollbell
{

struct SpeechPackCatalogEntry
{
    SpeechVoicePack pack = SpeechVoicePack::Male;
    juce::String label;
    juce::String packId;
    bool installed = false;
    bool damaged = false; // in speech.pak but unreadable (never installed then)
};

// One loaded voice: atom key -> atom file, plus the atoms already decoded for an output
// rate. Made fresh for each render and used by one thread.
class SpeechAssetLibrary
{
public:
    struct Entry
    {
        juce::String text;
        juce::String fileName;
        bool fromOverlay = false; // a word of the pack laid over the voice (a user's)
    };

    explicit SpeechAssetLibrary (const SpeechPackReader& reader = SpeechPackReader::shared());

    bool load (SpeechVoicePack voice);

    // After load: the words of another pack (a user's voice pack, `packName` in `overlay`'s
    // file) are said instead of the voice's own; every word it lacks stays the voice's.
    // False, with lastError set and the voice left as it was, when that pack does not read.
    // `overlay` must outlive the library. Returns how many words it gave.
    std::optional<int> layOver (const SpeechPackReader& overlay, const juce::String& packName);

    // Mono audio of an atom at the output rate, or nothing with lastError set.
    std::optional<std::vector<float>> getAtom (const juce::String& key, double outputRate);
    // Whether the loaded voice has the atom (an optional one, such as a word said faster).
    bool hasAtom (const juce::String& key) const { return ready && entries.count (key.toStdString()) > 0; }

    bool isReady() const noexcept { return ready; }
    double getSampleRate() const noexcept { return sampleRate; }
    const juce::String& getPackId() const noexcept { return packId; }
    // Why the last load or atom failed (empty when it did not), and the same as text.
    const UiMessage& getLastErrorMessage() const noexcept { return lastError; }
    juce::String getLastError() const { return lastError.text(); }

    static juce::String packIdFor (SpeechVoicePack voice);
    static std::vector<SpeechPackCatalogEntry> buildVoicePackCatalog (const SpeechPackReader& reader = SpeechPackReader::shared());
    static bool isVoicePackInstalled (SpeechVoicePack voice, const SpeechPackReader& reader = SpeechPackReader::shared());

    // Resampling of a mono signal by JUCE's 5-point Lagrange interpolator.
    static std::vector<float> resample (const std::vector<float>& input, double fromRate, double toRate);

private:
    const SpeechPackReader& reader;
    const SpeechPackReader* overlayReader = nullptr;
    juce::String overlayPack;
    bool ready = false;
    double sampleRate = 48000.0;
    juce::String packId;
    UiMessage lastError;
    std::map<std::string, Entry> entries;
    std::map<std::pair<std::string, double>, std::vector<float>> cache;
};

} // namespace tollbell
