/*
 * Reads a WAV file for tests: rate, channel count, bit depth, length, and the first channel's
 * samples as floats. A file the WAV reader cannot open gives the default result, with zeros and no
 * samples.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tollbell::test
{

struct WavContents
{
    std::vector<float> samples; // first channel
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 0;
    int64_t length = 0;
};

inline WavContents readWav (const juce::File& file)
{
    WavContents result;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return result;
    result.sampleRate = reader->sampleRate;
    result.channels = static_cast<int> (reader->numChannels);
    result.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    result.length = reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (result.channels, static_cast<int> (result.length));
    reader->read (&buffer, 0, static_cast<int> (result.length), 0, true, true);
    // Every channel is read into the buffer, but only channel 0 is kept.
    result.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + result.length);
    return result;
}

} // namespace tollbell::test
