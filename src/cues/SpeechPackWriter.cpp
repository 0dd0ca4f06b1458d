/*
 * Builds the bytes of speech.pak from voice packs: each pack becomes JSON text with its atoms as
 * hex, that text is gzip-compressed and then run through the payload key, and the encoded payloads
 * are framed one after the other in a container. The calls run in that order: packJson, then
 * encodePayload, then buildContainer.
 */
#include "cues/SpeechPackWriter.h"

#include "cues/SpeechPackFormat.h"

#include <algorithm>

namespace tollbell::SpeechPackWriter
{

juce::String packJson (const Pack& pack)
{
    // Sorting a copy makes the output independent of the order the atoms were added in, which
    // keeps the file deterministic.
    auto sorted = pack.atoms;
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    auto* atoms = new juce::DynamicObject();
    for (const auto& [name, bytes] : sorted)
        atoms->setProperty (name, juce::String::toHexString (bytes.getData(), static_cast<int> (bytes.getSize()), 0));

    auto* root = new juce::DynamicObject();
    root->setProperty ("manifest", pack.manifest);
    root->setProperty ("atoms", juce::var (atoms));
    return juce::JSON::toString (juce::var (root), true);
}

juce::MemoryBlock encodePayload (const juce::MemoryBlock& plain)
{
    juce::MemoryBlock compressed;
    {
        // The inner scope ends the gzip stream before the key is applied, so the whole compressed
        // stream is in the block by then.
        juce::MemoryOutputStream out (compressed, false);
        juce::GZIPCompressorOutputStream gzip (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (plain.getData(), plain.getSize());
        gzip.flush();
    }
    SpeechPackFormat::applyPayloadKey (static_cast<uint8_t*> (compressed.getData()), compressed.getSize());
    return compressed;
}

juce::MemoryBlock encodePayload (const juce::String& jsonText)
{
    const auto utf8 = jsonText.toRawUTF8();
    // Only the UTF-8 bytes go in, without the terminating null.
    return encodePayload (juce::MemoryBlock (utf8, std::strlen (utf8)));
}

juce::MemoryBlock buildContainer (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries, uint16_t version)
{
    juce::MemoryOutputStream out;
    out.write (SpeechPackFormat::magic, 4);
    // Fields are little-endian as JUCE writes them: the version, the entry count and each name
    // length take 16 bits, and each payload length takes 32.
    out.writeShort (static_cast<short> (version));
    out.writeShort (static_cast<short> (entries.size()));
    for (const auto& [name, payload] : entries)
    {
        const auto utf8 = name.toRawUTF8();
        const auto nameLength = std::strlen (utf8);
        out.writeShort (static_cast<short> (nameLength));
        out.write (utf8, nameLength);
        out.writeInt (static_cast<int> (payload.getSize()));
        out.write (payload.getData(), payload.getSize());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock buildSpeechPack (const std::vector<Pack>& packs)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
    for (const auto& pack : packs)
        entries.emplace_back (pack.name, encodePayload (packJson (pack)));
    return buildContainer (entries);
}

} // namespace tollbell::SpeechPackWriter
