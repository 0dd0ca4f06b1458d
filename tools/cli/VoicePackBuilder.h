#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tollbell::VoicePackBuilder
{

// A word the cues may need, as a user records it: one file in the folder, named by the
// word ("one.wav", "all-in.wav", "三.wav"), serving every atom key the voice says it for.
struct Word
{
    juce::String stem;       // the file's name without its extension
    juce::String text;       // the word as the built-in voice's manifest shows it
    juce::StringArray keys;  // the atom keys it is said for
    juce::String file;       // its file in the built-in voice (the first key's): its name in a pack
    bool saidFaster = false; // English: also at the faster speeds the placement uses
};

// The words of one language, from a built-in voice's manifest (its keys and texts; the
// faster forms are made, not recorded).
std::vector<Word> wordsOf (const juce::var& manifest, bool english);

// What the build found wrong with a recording, naming the file.
struct Refusal
{
    juce::String file, why;
};

struct Report
{
    int taken = 0;                // words recorded and packed
    std::vector<Word> missing;    // words without a recording (the built-in voice says them)
    std::vector<Refusal> refused; // recordings refused
    juce::String error;           // why nothing was written (empty when the pack was)
};

// The limits a recording is held to.
inline constexpr double longestWordSeconds = 3.0;
inline constexpr float silentBelow = 0.00316f; // -50 dBFS peak
inline constexpr int clippedRun = 3;           // samples in a row at full scale

// The shaping every atom gets, as the voice script gives the built-in ones: both ends
// trimmed where the signal stays within 0.4 % of full scale, resampled to the pack's rate,
// the peak levelled to -1 dBFS, a 3 ms fade in and a 12 ms fade out. Mono in, mono out.
std::vector<float> shapeAtom (const std::vector<float>& mono, double rate, double packRate);

// The same atom said faster by `speed` (pitch and voice kept; Rubber Band's offline
// time-stretcher), then trimmed, levelled and faded as above.
std::vector<float> saidFaster (const std::vector<float>& atom, double rate, double speed);

// 16-bit mono PCM WAV bytes (samples rounded, clipped to full scale; no dither).
juce::MemoryBlock wavBytes (const std::vector<float>& samples, double rate);

// Reads the recordings of `folder` (WAV, FLAC, AIFF, Ogg: what JUCE's readers take) for the
// words of `language` ("en" or "zh"), refuses the silent, clipped, over-long and unreadable
// ones, and writes a voice pack in the speech pack's format to `output`. The built-in voice
// of the language (its male pack) gives the list of words and their keys.
Report build (const juce::File& folder, const juce::String& language, const juce::String& name, const juce::File& output);

// The pack's name inside a voice pack file.
inline constexpr const char* packName = "user";

} // namespace tollbell::VoicePackBuilder
