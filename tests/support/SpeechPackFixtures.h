#pragma once

#include "cues/SpeechPackReader.h"
#include "cues/SpeechPackWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tollbell::test
{

// A 16-bit WAV file's bytes; one vector per channel.
inline juce::MemoryBlock wavBytes (const std::vector<std::vector<float>>& channels, double rate = 48000.0)
{
    const int numChannels = static_cast<int> (channels.size());
    const int length = numChannels > 0 ? static_cast<int> (channels[0].size()) : 0;
    juce::AudioBuffer<float> buffer (numChannels, length);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, channels[static_cast<size_t> (ch)][static_cast<size_t> (i)]);

    juce::MemoryBlock block;
    {
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, static_cast<unsigned int> (numChannels), 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
    }
    return block;
}

// A mono tone burst of `length` samples at a constant level (no silence to trim).
inline std::vector<float> burst (int length, float level = 0.5f)
{
    std::vector<float> x (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        x[static_cast<size_t> (i)] = (i % 2 == 0 ? level : -level);
    return x;
}

struct AtomSpec
{
    juce::String key;
    juce::String file;
    juce::MemoryBlock bytes;
};

// A pack whose manifest lists the atoms (with the given rate, or none when rate <= 0).
inline SpeechPackWriter::Pack makePack (const juce::String& name, const std::vector<AtomSpec>& atoms, double rate = 48000.0)
{
    SpeechPackWriter::Pack pack;
    pack.name = name;
    auto* manifest = new juce::DynamicObject();
    if (rate > 0.0)
        manifest->setProperty ("sampleRate", rate);
    juce::Array<juce::var> entries;
    for (const auto& a : atoms)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty ("key", a.key);
        e->setProperty ("text", a.key.fromLastOccurrenceOf ("/", false, false));
        e->setProperty ("file", a.file);
        entries.add (juce::var (e));
        if (! a.bytes.isEmpty())
            pack.atoms.emplace_back (a.file.fromLastOccurrenceOf ("/", false, false), a.bytes);
    }
    manifest->setProperty ("entries", entries);
    pack.manifest = juce::var (manifest);
    return pack;
}

// Writes a speech.pak into the test's HOME and reads it with a reader of its own.
inline juce::File writePackFile (const juce::MemoryBlock& bytes, const juce::String& name = "speech.pak")
{
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

inline SpeechPackReader readerFor (const std::vector<SpeechPackWriter::Pack>& packs)
{
    return SpeechPackReader::readFrom (writePackFile (SpeechPackWriter::buildSpeechPack (packs)));
}

} // namespace tollbell::test
