/*
 * Loads one voice from a SpeechPackReader and hands out its atoms as mono audio. load checks the
 * pack file, the pack, the manifest's sample rate and its entries, and maps each atom key to a
 * file name whose WAV bytes the reader holds. layOver may then replace or add entries from another
 * reader's pack, marking them so getAtom reads them from there. getAtom decodes an entry,
 * resamples it from the pack rate to the asked rate when they differ by half a hertz or more, and
 * caches it by key and rate; each failure leaves a UiMessage in lastError.
 */
#include "cues/SpeechAssetLibrary.h"

#include "cues/PcmWav.h"

#include "locale/UiLocale.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tollbell
{

namespace
{
// Used when the manifest has no sampleRate; the two bounds below are the only rates load accepts.
constexpr double defaultPackRate = 48000.0;
constexpr double minPackRate = 8000.0;
constexpr double maxPackRate = 384000.0;

// Atoms come out of a file the user's machine may have altered: only the WAV shape the
// voice script writes is decoded, and only as many samples as the atom's bytes hold.
std::optional<std::vector<float>> decodeMono (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream stream (bytes, false);
    const auto layout = readPcmWavLayout (stream);
    if (! layout)
        return std::nullopt;
    // A WAV with no frames is a silent atom, not a failure; getAtom caches it as it is and never
    // resamples it.
    if (layout->frameCount == 0)
        return std::vector<float> {};
    auto mono = readPcmWavMono (stream, *layout, layout->frameCount, MonoFold::average);
    if (mono.empty())
        return std::nullopt;
    return mono;
}
} // namespace

SpeechAssetLibrary::SpeechAssetLibrary (const SpeechPackReader& r)
    : reader (r)
{
}

juce::String SpeechAssetLibrary::packIdFor (SpeechVoicePack voice) { return voice == SpeechVoicePack::Female ? femalePackId : malePackId; }

bool SpeechAssetLibrary::load (SpeechVoicePack voice)
{
    // Everything from an earlier voice is dropped first, so a load that fails leaves the library
    // not ready, with no entries and no cached audio.
    ready = false;
    entries.clear();
    cache.clear();
    lastError = {};
    packId = packIdFor (voice);

    // Each voice stands on its own: a damaged pack beside it does not take it down.
    const auto& packFile = reader.getPackFile();
    if (packFile.getFullPathName().isEmpty() || ! packFile.existsAsFile())
    {
        lastError = { UiMessage::Kind::speechManifestNotFound, packFile.getFullPathName() };
        return false;
    }
    if (! reader.hasPack (packId))
    {
        lastError = reader.problemWith (packId);
        if (lastError.isEmpty())
            lastError = { UiMessage::Kind::speechPackNotInRelease, packId };
        return false;
    }

    // A pack without a manifest becomes an empty var, which fails the object check below.
    const auto manifest = reader.getManifest (packId).value_or (juce::var());
    if (manifest.getDynamicObject() == nullptr)
    {
        lastError = UiMessage::Kind::manifestInvalid;
        return false;
    }

    // The atoms are resampled from this rate: an absurd one would make any length.
    sampleRate = static_cast<double> (manifest.getProperty ("sampleRate", defaultPackRate));
    // Written as a negation so that a NaN rate fails as well as one outside 8000-384000.
    if (! (sampleRate >= minPackRate && sampleRate <= maxPackRate))
    {
        lastError = UiMessage::Kind::manifestInvalid;
        return false;
    }

    const auto* list = manifest.getProperty ("entries", {}).getArray();
    if (list == nullptr || list->isEmpty())
    {
        lastError = UiMessage::Kind::manifestEmpty;
        return false;
    }

    for (const auto& element : *list)
    {
        // Elements that are not objects or lack a key or file are skipped, but a listed file the
        // pack does not hold fails the whole load.
        if (element.getDynamicObject() == nullptr)
            continue;
        const auto key = element.getProperty ("key", {}).toString();
        const auto text = element.getProperty ("text", {}).toString();
        const auto file = element.getProperty ("file", {}).toString();
        if (key.isEmpty() || file.isEmpty())
            continue;

        // Only the last path part is kept, after either kind of slash: "male/a.wav" and
        // "male\a.wav" both look up "a.wav".
        const auto fileName = file.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        if (! reader.getAtomWavBytes (packId, fileName).has_value())
        {
            lastError = { UiMessage::Kind::speechFileMissing, packId + "/" + fileName };
            return false;
        }
        // emplace keeps the first entry of a key named twice.
        entries.emplace (key.toStdString(), Entry { text, fileName });
    }

    // Every element may have been skipped, leaving nothing to speak.
    if (entries.empty())
    {
        lastError = UiMessage::Kind::manifestHasNoAudio;
        return false;
    }

    ready = true;
    return true;
}

std::optional<int> SpeechAssetLibrary::layOver (const SpeechPackReader& overlay, const juce::String& packName)
{
    const auto manifest = overlay.getManifest (packName);
    const auto* list = manifest ? manifest->getProperty ("entries", {}).getArray() : nullptr;
    const auto rate = manifest ? static_cast<double> (manifest->getProperty ("sampleRate", defaultPackRate)) : 0.0;
    // The overlay's atoms are resampled with the voice's rate, so its rate must match that rate
    // within half a hertz.
    if (! ready || list == nullptr || std::abs (rate - sampleRate) >= 0.5)
    {
        lastError = ! ready ? UiMessage (UiMessage::Kind::libraryNotLoaded) : UiMessage (UiMessage::Kind::manifestInvalid);
        return std::nullopt;
    }
    // Words are gathered apart first, so a missing file anywhere returns before any of the voice's
    // entries change; here the file name is looked up as given, and a key named twice keeps its
    // last entry.
    std::map<std::string, Entry> laid;
    for (const auto& element : *list)
    {
        const auto key = element.getProperty ("key", {}).toString();
        const auto file = element.getProperty ("file", {}).toString();
        if (key.isEmpty() || file.isEmpty() || ! overlay.getAtomWavBytes (packName, file).has_value())
        {
            lastError = { UiMessage::Kind::speechFileMissing, packName + "/" + file };
            return std::nullopt;
        }
        laid[key.toStdString()] = Entry { element.getProperty ("text", {}).toString(), file, true };
    }
    for (auto& [key, entry] : laid)
        entries[key] = std::move (entry);
    // Cached audio for a key now overlaid would still be the voice's own word.
    cache.clear();
    overlayReader = &overlay;
    overlayPack = packName;
    lastError = {};
    return static_cast<int> (laid.size());
}

std::vector<float> SpeechAssetLibrary::resample (const std::vector<float>& input, double fromRate, double toRate)
{
    // From 48000 to 44100 the ratio is about 1.0884, so 48000 input samples give 48000 / 1.0884 =
    // 44100 output samples; never fewer than one.
    const double ratio = fromRate / toRate;
    const auto outputLength = std::max<int64_t> (1, std::llround (static_cast<double> (input.size()) / ratio));
    std::vector<float> output (static_cast<size_t> (outputLength), 0.0f);
    juce::LagrangeInterpolator interpolator;
    interpolator.process (ratio, input.data(), output.data(), static_cast<int> (outputLength), static_cast<int> (input.size()), 0);
    return output;
}

std::optional<std::vector<float>> SpeechAssetLibrary::getAtom (const juce::String& key, double outputRate)
{
    if (! ready)
    {
        lastError = UiMessage::Kind::libraryNotLoaded;
        return std::nullopt;
    }

    const auto entry = entries.find (key.toStdString());
    if (entry == entries.end())
    {
        lastError = { UiMessage::Kind::speechAtomMissing, key };
        return std::nullopt;
    }

    // The rate is part of the key as an exact double: 44100 and 44100.5 are cached apart.
    const auto cacheKey = std::make_pair (key.toStdString(), outputRate);
    if (const auto cached = cache.find (cacheKey); cached != cache.end())
    {
        lastError = {};
        return cached->second;
    }

    const auto& fileName = entry->second.fileName;
    // An overlaid entry is read from the overlay's reader and pack; every other entry from the
    // voice's own.
    const bool overlaid = entry->second.fromOverlay && overlayReader != nullptr;
    const auto& from = overlaid ? *overlayReader : reader;
    const auto& pack = overlaid ? overlayPack : packId;
    const auto bytes = from.getAtomWavBytes (pack, fileName);
    if (! bytes)
    {
        lastError = { UiMessage::Kind::speechFileUnreadable, pack + "/" + fileName };
        return std::nullopt;
    }

    auto audio = decodeMono (*bytes);
    if (! audio)
    {
        lastError = { UiMessage::Kind::speechFileUnreadable, fileName };
        return std::nullopt;
    }

    // Rates closer than half a hertz count as the same and the atom is kept unresampled.
    if (! audio->empty() && sampleRate > 0.0 && std::abs (sampleRate - outputRate) >= 0.5)
        audio = resample (*audio, sampleRate, outputRate);

    cache[cacheKey] = *audio;
    lastError = {};
    return audio;
}

std::vector<SpeechPackCatalogEntry> SpeechAssetLibrary::buildVoicePackCatalog (const SpeechPackReader& reader)
{
    std::vector<SpeechPackCatalogEntry> catalog;
    for (auto voice : { SpeechVoicePack::Male, SpeechVoicePack::Female })
    {
        SpeechPackCatalogEntry entry;
        entry.pack = voice;
        entry.packId = packIdFor (voice);
        entry.label = voice == SpeechVoicePack::Male ? UiLocale::pick ("Male — Marlow", "男声-Marlow") : UiLocale::pick ("Female", "女声-Female");
        entry.installed = isVoicePackInstalled (voice, reader);
        // A pack counts as damaged only when it is not installed and the reader names a problem
        // with it, so the two flags are never both set.
        entry.damaged = ! entry.installed && ! reader.problemWith (entry.packId).isEmpty();
        catalog.push_back (entry);
    }
    return catalog;
}

bool SpeechAssetLibrary::isVoicePackInstalled (SpeechVoicePack voice, const SpeechPackReader& reader)
{
    // The file must still be on disk now, besides the reader having read the pack from it.
    return reader.getPackFile().existsAsFile() && reader.hasPack (packIdFor (voice));
}

} // namespace tollbell
