/*
 * Builds a user's voice pack from a folder of recordings. build takes its word list from the
 * built-in male voice's manifest through wordsOf, and looks for one recording per word stem. It
 * refuses recordings that are unreadable, silent, clipped or too long, and turns each one it
 * accepts into a 48 kHz atom with shapeAtom; English words also get faster copies from saidFaster.
 * Each atom becomes 16-bit WAV bytes under the built-in file name plus a speed suffix, with one
 * manifest entry per key of the word, and the pack file is written only if at least one word was
 * taken.
 */
#include "VoicePackBuilder.h"

#include "cues/SpeechAssetLibrary.h"
#include "cues/SpeechPackReader.h"
#include "cues/SpeechPackWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tollbell::VoicePackBuilder
{

namespace
{
constexpr double packRate = 48000.0;
// Each speed becomes a key and file suffix with trailing zeros dropped: "@1.15", "@1.3", "@1.5".
constexpr double fasterSpeeds[] = { 1.15, 1.3, 1.5 };
constexpr float trimThreshold = 0.004f;                     // 0.4 % of full scale
const float levelledPeak = std::pow (10.0f, -1.0f / 20.0f); // -1 dBFS

// A number as it is said: 7 -> "seven", 21 -> "twenty-one".
juce::String numberWords (int n)
{
    static const char* small[] = { "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
                                   "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen" };
    static const char* tens[] = { "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" };
    // Only 0 to 99 are handled; stemOf passes at most two digits. For 21: tens[2] "twenty" plus
    // "-" plus small[1] gives "twenty-one". For 40 the hyphen is left out, giving "forty".
    if (n < 20)
        return small[n];
    return juce::String (tens[n / 10]) + (n % 10 != 0 ? juce::String ("-") + small[n % 10] : juce::String());
}

// "All In" -> "all-in", "21" -> "twenty-one": the word as a file name.
juce::String stemOf (const juce::String& text)
{
    // The length check is needed because an empty string passes containsOnly. "05" becomes "five";
    // three digits fall through to the plain path.
    if (const auto t = text.trim(); t.containsOnly ("0123456789") && t.length() >= 1 && t.length() <= 2)
        return numberWords (t.getIntValue());
    juce::String stem;
    // Spaces and slashes become hyphens so the stem is a single file name. Every other character,
    // non-Latin ones included, is kept as it is.
    for (const auto c : text.toLowerCase().trim())
        stem += (c == ' ' || c == '/' || c == '\\') ? juce::juce_wchar ('-') : c;
    return stem;
}

// Where the sound is: from the first to past the last sample above the trim threshold
// (an empty range when there is none).
std::pair<size_t, size_t> spokenRange (const std::vector<float>& x)
{
    auto loud = [] (float v) { return std::abs (v) > trimThreshold; };
    const auto first = std::find_if (x.begin(), x.end(), loud);
    if (first == x.end())
        return { 0, 0 };
    // base() of the reverse iterator points one past the last loud sample, so the range is
    // half-open.
    const auto last = std::find_if (x.rbegin(), x.rend(), loud).base();
    return { static_cast<size_t> (first - x.begin()), static_cast<size_t> (last - x.begin()) };
}

// Scales the peak to levelledPeak, then applies linear fades. The fade lengths are capped at the
// atom's length, so short atoms stay in range, and on very short atoms the two fades overlap and
// multiply. At 48 kHz the fade in is 144 samples and the fade out 576. The first and last samples
// end at zero gain.
void levelAndFade (std::vector<float>& x, double rate)
{
    float peak = 0.0f;
    for (const auto v : x)
        peak = std::max (peak, std::abs (v));
    // All-zero input is left unchanged, which avoids dividing by zero.
    if (peak <= 0.0f)
        return;
    const float gain = levelledPeak / peak;
    for (auto& v : x)
        v *= gain;
    const auto n = static_cast<int64_t> (x.size());
    const auto in = std::min<int64_t> (n, static_cast<int64_t> (std::lround (0.003 * rate)));
    const auto out = std::min<int64_t> (n, static_cast<int64_t> (std::lround (0.012 * rate)));
    for (int64_t i = 0; i < in; ++i)
        x[static_cast<size_t> (i)] *= static_cast<float> (i) / static_cast<float> (in);
    for (int64_t i = 0; i < out; ++i)
        x[static_cast<size_t> (n - 1 - i)] *= static_cast<float> (i) / static_cast<float> (out);
}

// Why a recording cannot be a word (empty when it can).
juce::String problemWith (const std::vector<float>& mono, double rate)
{
    float peak = 0.0f;
    int run = 0, longestRun = 0;
    for (const auto v : mono)
    {
        peak = std::max (peak, std::abs (v));
        // Counts consecutive samples at magnitude 0.9999 or more; any softer sample resets the
        // count.
        run = std::abs (v) >= 0.9999f ? run + 1 : 0;
        longestRun = std::max (longestRun, run);
    }
    // The checks run in order (silent, clipped, too long), and only the first failing reason is
    // returned.
    if (peak < silentBelow)
        return "it is silent (its loudest sample is below -50 dBFS)";
    if (longestRun >= clippedRun)
        return "it is clipped (" + juce::String (longestRun) + " samples in a row at full scale): record it again, a little softer";
    const auto [first, last] = spokenRange (mono);
    const auto spoken = static_cast<double> (last - first);
    // Length is measured after trimming, so silence around the word does not count. At 48 kHz the
    // limit is 144000 samples.
    if (spoken > longestWordSeconds * rate)
        return "it is longer than a word can be (" + juce::String (spoken / rate, 1) + " s without its silence; at most "
               + juce::String (longestWordSeconds, 0) + " s)";
    return {};
}
} // namespace

// Skips entries without a key, text or file, and keys holding "@" (the faster forms, which are
// generated). It also skips keys of the other language: English takes only keys starting
// "atom/en/", otherwise only the rest. Entries are grouped by stem: the first entry sets the text
// and file, and later keys with the same stem are appended. The result keeps the order in which
// each stem first appears.
std::vector<Word> wordsOf (const juce::var& manifest, bool english)
{
    std::map<juce::String, Word> byStem;
    std::vector<juce::String> order;
    if (const auto* list = manifest.getProperty ("entries", {}).getArray())
        for (const auto& entry : *list)
        {
            const auto key = entry.getProperty ("key", {}).toString();
            const auto text = entry.getProperty ("text", {}).toString();
            const auto file = entry.getProperty ("file", {}).toString();
            if (key.isEmpty() || text.isEmpty() || file.isEmpty() || key.contains ("@") || key.startsWith ("atom/en/") != english)
                continue;
            const auto stem = stemOf (text);
            auto [it, added] = byStem.try_emplace (stem);
            if (added)
            {
                order.push_back (stem);
                it->second.stem = stem;
                it->second.text = text;
                it->second.saidFaster = english;
                it->second.file = file;
            }
            it->second.keys.add (key);
        }
    std::vector<Word> words;
    for (const auto& stem : order)
        words.push_back (byStem[stem]);
    return words;
}

// Trims, resamples only when the rates differ by more than 0.5 Hz, then levels and fades at the
// target rate. Input with no sample above the trim threshold gives an empty atom.
std::vector<float> shapeAtom (const std::vector<float>& mono, double rate, double targetRate)
{
    const auto [first, last] = spokenRange (mono);
    std::vector<float> x (mono.begin() + static_cast<std::ptrdiff_t> (first), mono.begin() + static_cast<std::ptrdiff_t> (last));
    if (x.empty())
        return x;
    if (std::abs (rate - targetRate) > 0.5)
        x = SpeechAssetLibrary::resample (x, rate, targetRate);
    levelAndFade (x, targetRate);
    return x;
}

std::vector<float> saidFaster (const std::vector<float>& atom, double rate, double speed)
{
    using RubberBand::RubberBandStretcher;
    if (atom.empty())
        return {};
    RubberBandStretcher stretcher (static_cast<size_t> (rate), 1,
                                   RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner
                                       | RubberBandStretcher::OptionFormantPreserved,
                                   1.0 / speed);
    stretcher.setExpectedInputDuration (atom.size());
    const float* in = atom.data();
    // Offline mode needs the whole input studied before it is processed; the final flags mark the
    // end of input.
    stretcher.study (&in, atom.size(), true);
    stretcher.process (&in, atom.size(), true);
    std::vector<float> out;
    // Drains output until the stretcher reports nothing more available.
    for (int available; (available = stretcher.available()) > 0;)
    {
        std::vector<float> piece (static_cast<size_t> (available));
        float* to = piece.data();
        stretcher.retrieve (&to, static_cast<size_t> (available));
        out.insert (out.end(), piece.begin(), piece.end());
    }
    // Passed through shapeAtom at the same rate, so only trimming, levelling and fading apply to
    // the stretched sound.
    return shapeAtom (out, rate, rate);
}

// Writes a 44-byte header followed by the samples. JUCE's writeInt and writeShort write
// little-endian, as WAV needs. The RIFF size is 36 plus the data bytes, the byte rate is rate × 2,
// and the block align is 2.
juce::MemoryBlock wavBytes (const std::vector<float>& samples, double rate)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = static_cast<uint32_t> (samples.size() * 2);
    const auto sampleRate = static_cast<uint32_t> (rate);
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (1); // mono
    out.writeInt (static_cast<int> (sampleRate));
    out.writeInt (static_cast<int> (sampleRate * 2));
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataBytes));
    for (const auto v : samples)
        out.writeShort (static_cast<short> (std::clamp (std::lround (static_cast<double> (v) * 32768.0), -32768L, 32767L)));
    return out.getMemoryBlock();
}

// Returns early with an error if the manifest is missing or the folder is not a directory. An
// empty error means the pack was written.
Report build (const juce::File& folder, const juce::String& language, const juce::String& name, const juce::File& output)
{
    Report report;
    const bool english = language == "en";
    const auto manifest = SpeechPackReader::shared().getManifest (malePackId);
    if (! manifest)
    {
        report.error = "the built-in voice is not installed, so the words a pack needs are not known: "
                       + SpeechPackReader::shared().getPackFile().getFullPathName();
        return report;
    }
    if (! folder.isDirectory())
    {
        report.error = "not a folder of recordings: " + folder.getFullPathName();
        return report;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    SpeechPackWriter::Pack pack;
    pack.name = packName;
    juce::Array<juce::var> entries;
    for (const auto& word : wordsOf (*manifest, english))
    {
        juce::File recording;
        // The first extension found wins, so with both one.wav and one.flac present the WAV is
        // used.
        for (const auto* extension : { ".wav", ".flac", ".aif", ".aiff", ".ogg" })
            if (const auto candidate = folder.getChildFile (word.stem + extension); candidate.existsAsFile())
            {
                recording = candidate;
                break;
            }
        if (recording == juce::File())
        {
            report.missing.push_back (word);
            continue;
        }
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording));
        // Recordings over 60 s are refused before reading, which bounds the buffer size; the
        // three-second word limit is checked later, on the trimmed sound.
        if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels < 1 || reader->lengthInSamples <= 0
            || reader->lengthInSamples > static_cast<juce::int64> (60.0 * reader->sampleRate))
        {
            report.refused.push_back ({ recording.getFileName(), reader == nullptr ? "it is not audio Tollbell can read (WAV, FLAC, AIFF or Ogg)"
                                                                                   : "it holds no sound a word can be (empty, or over a minute)" });
            continue;
        }
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        std::vector<float> mono (static_cast<size_t> (buffer.getNumSamples()), 0.0f);
        // Mono is the average of all channels.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                mono[static_cast<size_t> (i)] += buffer.getSample (ch, i) / static_cast<float> (buffer.getNumChannels());
        if (const auto why = problemWith (mono, reader->sampleRate); why.isNotEmpty())
        {
            report.refused.push_back ({ recording.getFileName(), why });
            continue;
        }
        const auto atom = shapeAtom (mono, reader->sampleRate, packRate);
        const auto bytes = wavBytes (atom, packRate);
        std::vector<std::pair<double, juce::MemoryBlock>> faster;
        if (word.saidFaster)
            for (const auto speed : fasterSpeeds)
                faster.emplace_back (speed, wavBytes (saidFaster (atom, packRate, speed), packRate));
        // One file a word and speed; every key the word is said for names it.
        auto add = [&] (const juce::String& suffix, const juce::MemoryBlock& data)
        {
            const auto file = word.file.upToLastOccurrenceOf (".wav", false, false) + suffix + ".wav";
            pack.atoms.emplace_back (file, data);
            for (const auto& key : word.keys)
            {
                auto* entry = new juce::DynamicObject();
                // Suffixed keys reproduce the "@" keys that wordsOf skipped.
                entry->setProperty ("key", key + suffix);
                entry->setProperty ("text", word.text);
                entry->setProperty ("file", file);
                entries.add (juce::var (entry));
            }
        };
        add ({}, bytes);
        for (const auto& [speed, data] : faster)
            add ("@" + juce::String (speed, 2).trimCharactersAtEnd ("0"), data);
        ++report.taken;
    }
    // Missing and refused words are still reported when nothing is written.
    if (report.taken == 0)
    {
        report.error = "no recording in the folder could be taken, so no pack was written";
        return report;
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("name", name);
    // Any language other than "en" is recorded as "zh".
    root->setProperty ("language", english ? "en" : "zh");
    root->setProperty ("sampleRate", packRate);
    root->setProperty ("entries", entries);
    pack.manifest = juce::var (root);
    const auto file = SpeechPackWriter::buildSpeechPack ({ pack });
    // A failed write sets the error, but taken, missing and refused stay filled in.
    if (! output.replaceWithData (file.getData(), file.getSize()))
        report.error = "cannot write the voice pack: " + output.getFullPathName();
    return report;
}

} // namespace tollbell::VoicePackBuilder
