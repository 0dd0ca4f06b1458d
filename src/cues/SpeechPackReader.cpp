#include "cues/SpeechPackReader.h"

#include "cues/SpeechPackFormat.h"
#include "support/BoundedJson.h"
#include "support/OutsideText.h"

namespace tollbell
{

namespace
{
UiMessage corruptMessage() { return UiMessage::Kind::speechPackCorrupt; }

uint32_t readLE (const juce::uint8* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// A pack's JSON (manifest and hex atoms) inflates to about 30 MB; a payload that inflates
// beyond the payload limit is not one of ours and is refused before it can exhaust memory.
constexpr int inflateChunkBytes = 1 << 16;

juce::var decodePayload (const juce::uint8* payload, size_t size)
{
    juce::MemoryBlock scrambled (payload, size);
    SpeechPackFormat::applyPayloadKey (static_cast<uint8_t*> (scrambled.getData()), scrambled.getSize());

    juce::MemoryInputStream compressed (scrambled, false);
    juce::GZIPDecompressorInputStream gunzip (&compressed, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryOutputStream json;
    juce::HeapBlock<char> chunk (inflateChunkBytes);
    for (;;)
    {
        const int got = gunzip.read (chunk.get(), inflateChunkBytes);
        if (got <= 0)
            break;
        if (json.getDataSize() + static_cast<size_t> (got) > JsonLimits::speechPackPayload.maxBytes)
            return {};
        json.write (chunk.get(), static_cast<size_t> (got));
    }

    return parseBoundedJson (json.getData(), json.getDataSize(), JsonLimits::speechPackPayload);
}
} // namespace

juce::File SpeechPackReader::resolvePackFile()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    if (executable == juce::File())
        return {};
    // Beside the binary's folder (a VST3 bundle's Contents/Resources, the Standalone's and
    // the tools' build folders); an LV2 bundle, whose binary sits at its top, keeps it in
    // Resources/ beside the binary.
    const auto besideFolder = executable.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile ("speech.pak");
    const auto inBundle = executable.getParentDirectory().getChildFile ("Resources").getChildFile ("speech.pak");
    return ! besideFolder.existsAsFile() && inBundle.existsAsFile() ? inBundle : besideFolder;
}

const SpeechPackReader& SpeechPackReader::shared()
{
    static const SpeechPackReader reader = readFrom (resolvePackFile());
    return reader;
}

SpeechPackReader SpeechPackReader::readFrom (const juce::File& file)
{
    SpeechPackReader reader;
    reader.packFile = file;
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        reader.read();
    return reader;
}

void SpeechPackReader::read()
{
    packs.clear();
    lastError = {};

    if (! packFile.existsAsFile())
    {
        lastError = { UiMessage::Kind::speechPakNotFound, packFile.getFullPathName() };
        return;
    }

    juce::MemoryBlock data;
    if (! packFile.loadFileAsData (data))
    {
        lastError = UiMessage::Kind::speechPackUnreadable;
        return;
    }

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = static_cast<uint64_t> (data.getSize());
    if (size < SpeechPackFormat::headerSize || std::memcmp (bytes, SpeechPackFormat::magic, 4) != 0
        || readLE (bytes + 4, 2) != SpeechPackFormat::version)
    {
        lastError = corruptMessage();
        return;
    }

    const auto count = readLE (bytes + 6, 2);
    uint64_t e = SpeechPackFormat::headerSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (e + 2 > size)
        {
            lastError = corruptMessage();
            return;
        }
        const uint64_t nameLength = readLE (bytes + e, 2);
        if (e + 6 + nameLength > size)
        {
            lastError = corruptMessage();
            return;
        }
        const uint64_t payloadLength = readLE (bytes + e + 2 + nameLength, 4);
        if (e + 6 + nameLength + payloadLength > size)
        {
            lastError = corruptMessage();
            return;
        }

        const auto* nameStart = reinterpret_cast<const char*> (bytes + e + 2);
        const auto name = (nameLength == 0 || nameStart[0] == '\0') ? juce::String() : textFromOutside (nameStart, static_cast<size_t> (nameLength));

        const auto parsed = decodePayload (bytes + e + 6 + nameLength, static_cast<size_t> (payloadLength));
        if (parsed.getDynamicObject() == nullptr)
        {
            lastError = { UiMessage::Kind::speechPakDecodeFailed, name };
            return;
        }

        const auto manifest = parsed.getProperty ("manifest", {});
        const auto atoms = parsed.getProperty ("atoms", {});
        if (manifest.getDynamicObject() == nullptr || atoms.getDynamicObject() == nullptr)
        {
            lastError = { UiMessage::Kind::speechPakMissingData, name };
            return;
        }

        PackData pack;
        pack.manifest = manifest;
        for (const auto& property : atoms.getDynamicObject()->getProperties())
        {
            juce::MemoryBlock atom;
            atom.loadFromHexString (property.value.toString());
            if (! atom.isEmpty())
                pack.atoms[property.name.toString().toStdString()] = std::move (atom);
        }
        packs[name.toStdString()] = std::move (pack);

        e += 6 + nameLength + payloadLength;
    }
}

bool SpeechPackReader::hasPack (const juce::String& packName) const { return packs.find (packName.toStdString()) != packs.end(); }

std::optional<juce::MemoryBlock> SpeechPackReader::getAtomWavBytes (const juce::String& packName, const juce::String& atomFile) const
{
    const auto pack = packs.find (packName.toStdString());
    if (pack == packs.end())
        return std::nullopt;
    const auto atom = pack->second.atoms.find (atomFile.toStdString());
    if (atom == pack->second.atoms.end())
        return std::nullopt;
    return atom->second;
}

std::optional<juce::var> SpeechPackReader::getManifest (const juce::String& packName) const
{
    const auto pack = packs.find (packName.toStdString());
    if (pack == packs.end())
        return std::nullopt;
    return pack->second.manifest;
}

bool ensurePackLoaded (const SpeechPackReader& reader, UiMessage& error)
{
    const auto& file = reader.getPackFile();
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        error = { UiMessage::Kind::speechManifestNotFound, file.getFullPathName() };
        return false;
    }
    if (! reader.hasPack (malePackId))
    {
        error = ! reader.getLastErrorMessage().isEmpty() ? reader.getLastErrorMessage() : UiMessage (UiMessage::Kind::manifestInvalid);
        return false;
    }
    return true;
}

bool ensurePackLoaded (UiMessage& error) { return ensurePackLoaded (SpeechPackReader::shared(), error); }

} // namespace tollbell
