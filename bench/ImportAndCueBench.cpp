/*
 * Builds MIDI files in memory and times their import, then the cue list and its preview rows built
 * from an imported timeline. busyMidiFile makes a long file dense with tempo and metre events;
 * fileOf wraps any event sequence as a one-track file at 480 ticks per quarter. importedTimeline
 * imports that file once on first use and is shared by the import counters and both cue
 * benchmarks, so only the call inside each loop is timed.
 */
#include "cues/CueGenerator.h"
#include "cues/CuePreviewRows.h"
#include "timeline/MidiTimelineImporter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

using namespace tollbell;

namespace
{
constexpr int tpq = 480;
constexpr int bars = 2000;
constexpr int tempoEvents = 5000;

// A one-track Standard MIDI File of the events.
juce::MemoryBlock fileOf (juce::MidiMessageSequence track)
{
    track.sort();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (tpq);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

// A 2,000-bar 4/4 file with 5,000 tempo events spread over it and a signature change
// every 64 bars.
juce::MemoryBlock busyMidiFile()
{
    juce::MidiMessageSequence track;
    auto add = [&track] (juce::MidiMessage m, double tick)
    {
        m.setTimeStamp (tick);
        track.addEvent (m);
    };
    const double barTicks = 4.0 * tpq;
    add (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    for (int i = 0; i < tempoEvents; ++i)
    {
        // Spreads the tempo events evenly: 2000 bars × 1920 ticks / 5000 = 768 ticks apart, so
        // event 1 lands at tick 768 and event 2 at 1536.
        const double tick = std::floor (i * (bars * barTicks) / tempoEvents);
        // MIDI tempo is in microseconds per quarter; the 40 values cycle from 400000 (150 bpm) to
        // 595000, so neighbouring events always differ.
        add (juce::MidiMessage::tempoMetaEvent (400000 + (i % 40) * 5000), tick);
    }
    // Bars 64, 128, … 1984 (31 of them) each become one 3/4 bar: 3/4 at the bar's start, 4/4 again
    // 3 quarters (1440 ticks) later.
    for (int b = 64; b < bars; b += 64)
    {
        add (juce::MidiMessage::timeSignatureMetaEvent (3, 4), b * barTicks);
        add (juce::MidiMessage::timeSignatureMetaEvent (4, 4), b * barTicks + 3 * tpq);
    }
    // A note at the final tick makes the track run to the end of bar 2000.
    add (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), bars * barTicks - 1);
    return fileOf (track);
}

const ProjectTimeline& importedTimeline()
{
    static const ProjectTimeline timeline = []
    {
        const auto bytes = busyMidiFile();
        // Built once at 48 kHz and kept for the program's life.
        return *MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getSize(), 48000.0).timeline;
    }();
    return timeline;
}
} // namespace

static void BM_ImportMidi_2000Bars_5000Tempos (benchmark::State& state)
{
    const auto bytes = busyMidiFile();
    for (auto _ : state)
    {
        auto result = MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getSize(), 48000.0);
        if (! result.timeline)
            state.SkipWithError (result.errorMessage.toRawUTF8());
        benchmark::DoNotOptimize (result);
    }
    // The counters come from the cached import, not from the timed results.
    state.counters["bars"] = importedTimeline().totalBars;
    state.counters["tempoChanges"] = static_cast<double> (importedTimeline().tempoChanges.size());
}
BENCHMARK (BM_ImportMidi_2000Bars_5000Tempos)->Unit (benchmark::kMillisecond);

// A 16 MiB file (the import's limit) whose markers are Latin-1 texts of 1 MiB each: the
// import decodes only the characters a marker keeps.
static void BM_ImportMidi_16MiBOfLatin1Markers (benchmark::State& state)
{
    // One marker event: FF 06, its length as a variable-length number, then its text.
    const size_t textBytes = 1 << 20;
    // The length as a three-byte variable-length number, 7 bits per byte with the high bit on all
    // but the last: 1 MiB = 64 × 16384 gives 0xC0 0x80 0x00.
    std::vector<uint8_t> marker { 0xff, 0x06, static_cast<uint8_t> (0x80 | (textBytes >> 14)),
                                  static_cast<uint8_t> (0x80 | ((textBytes >> 7) & 0x7f)), static_cast<uint8_t> (textBytes & 0x7f) };
    marker.push_back (0xe9); // not UTF-8: read as Latin-1
    // Pads the text to exactly textBytes, so the encoded length matches.
    marker.insert (marker.end(), textBytes - 1, 'x');

    juce::MidiMessageSequence track;
    // Fifteen 1 MiB markers, one bar apart, keep the whole file with its headers just under 16
    // MiB.
    for (int i = 0; i < 15; ++i)
        track.addEvent (juce::MidiMessage (marker.data(), static_cast<int> (marker.size()), i * 4.0 * tpq));
    // The note falls after the last marker (bar 15), so the song extends past every marker.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 64.0 * tpq);
    const auto bytes = fileOf (track);
    // Holds the marker count from the last iteration for the counter.
    size_t markers = 0;
    for (auto _ : state)
    {
        auto result = MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getSize(), 48000.0);
        if (! result.timeline)
            state.SkipWithError (result.errorMessage.toRawUTF8());
        else
            markers = result.timeline->markers.size();
        benchmark::DoNotOptimize (result);
    }
    state.counters["fileMiB"] = static_cast<double> (bytes.getSize()) / (1 << 20);
    state.counters["markers"] = static_cast<double> (markers);
}
BENCHMARK (BM_ImportMidi_16MiBOfLatin1Markers)->Unit (benchmark::kMillisecond);

static void BM_GenerateCues_2000Bars (benchmark::State& state)
{
    const auto& timeline = importedTimeline();
    size_t count = 0;
    for (auto _ : state)
    {
        // Tactical reading in English with the two optional arguments left empty.
        auto cues = generateCues (timeline, BarReadingMode::Tactical, {}, {}, AnnouncementLanguage::English);
        count = cues.size();
        benchmark::DoNotOptimize (cues);
    }
    state.counters["cues"] = static_cast<double> (count);
}
BENCHMARK (BM_GenerateCues_2000Bars)->Unit (benchmark::kMillisecond);

static void BM_CuePreviewRows_2000Bars (benchmark::State& state)
{
    const auto& timeline = importedTimeline();
    // Cues are generated once outside the loop, so only building the rows is timed.
    const auto cues = generateCues (timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::Chinese);
    for (auto _ : state)
        benchmark::DoNotOptimize (buildCuePreviewRows (cues, timeline));
}
BENCHMARK (BM_CuePreviewRows_2000Bars)->Unit (benchmark::kMillisecond);
