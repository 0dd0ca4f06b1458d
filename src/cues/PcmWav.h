#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tollbell
{

// Where the samples of a 16-bit PCM WAV lie. Every size in it has been checked against
// the bytes the stream really holds, so it is safe to allocate from.
struct PcmWavLayout
{
    int channels = 0;
    double sampleRate = 0.0;
    int64_t dataOffset = 0;         // in the stream
    int64_t frameCount = 0;         // frames present, not merely declared
    int64_t declaredFrameCount = 0; // what the header says
};

// The WAV shapes Tollbell reads (its speech atoms and its own cue WAVs): RIFF/WAVE, PCM
// (plain or extensible) at 16 bits, 1 or 2 channels, 8,000 - 384,000 Hz. Anything else,
// or a header whose chunks run past the end, gives nothing. Reads only the header.
std::optional<PcmWavLayout> readPcmWavLayout (juce::InputStream& stream);

// How the channels of a stereo file become one.
enum class MonoFold
{
    average,     // speech atoms
    firstChannel // cue WAVs: the first channel is the cue track
};

// The frames [0, count) of a checked layout as mono floats, read in small pieces;
// `count` is limited to layout.frameCount. Empty when the stream fails.
std::vector<float> readPcmWavMono (juce::InputStream& stream, const PcmWavLayout& layout, int64_t count, MonoFold fold);

// The same frames' first channel, 16-bit as the file holds them, handed over in small pieces (first frame, 16-bit values,
// frame count), without holding the whole. False when the stream fails or `take` says stop.
bool forEachPcmWavFirstChannelPiece (juce::InputStream& stream, const PcmWavLayout& layout, int64_t count,
                                     const std::function<bool (int64_t at, const int16_t* samples, int frames)>& take);

} // namespace tollbell
