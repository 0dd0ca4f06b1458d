// A timeline with a change at every bar, as a crafted state or file brings it: 100,000 bars,
// a signature change at each, a sparse bar map. Every walk over bars and changes must stay
// linear (or a search per bar): restoring such a state runs inside the host's restore call
// on its message thread, and the texts, the cue list and the click walk follow it.
#include "cues/ClickTrack.h"
#include "cues/CueGenerator.h"
#include "cues/CuePreviewRows.h"
#include "processor/PluginProcessor.h"
#include "timeline/AnalysisSnapshot.h"
#include "timeline/MidiTimelineImporter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

using namespace tollbell;

namespace
{
ProjectTimeline changeAtEveryBar (int32_t bars)
{
    ProjectTimeline t;
    t.sampleRate = 48000.0;
    t.totalBars = bars;
    t.tempoChanges.push_back ({ 1, 1.0, 200.0, 0.0 });
    for (int32_t bar = 1; bar <= bars; ++bar)
        t.timeSigChanges.push_back ({ bar, 2 + bar % 3, 4 });
    // A sparse map: one measured bar in a thousand.
    for (int32_t bar = 1; bar <= bars; bar += 1000)
        t.barSampleMap.push_back ({ bar, static_cast<int64_t> (bar - 1) * 14400 });
    t.totalSamples = static_cast<int64_t> (bars) * 14400;
    return t;
}

// A Standard MIDI File of `bars` bars whose metre changes at every one (2/8, 3/8, 2/8, ... at
// 300 bpm), as a generated or crafted song brings it.
juce::MemoryBlock songWithAChangeAtEveryBar (int32_t bars)
{
    juce::MidiMessageSequence track;
    auto add = [&track] (juce::MidiMessage m, double tick)
    {
        m.setTimeStamp (tick);
        track.addEvent (m);
    };
    add (juce::MidiMessage::tempoMetaEvent (200000), 0);
    double tick = 0;
    for (int32_t bar = 1; bar <= bars; ++bar)
    {
        const int eighths = 2 + (bar - 1) % 2;
        add (juce::MidiMessage::timeSignatureMetaEvent (eighths, 8), tick);
        tick += 48.0 * eighths;
    }
    add (juce::MidiMessage::noteOn (1, 60, (juce::uint8)64), tick);
    add (juce::MidiMessage::noteOff (1, 60), tick + 48);
    track.sort();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

AnalysisSnapshot snapshotOf (int32_t bars)
{
    AnalysisSnapshot a;
    a.timeline = changeAtEveryBar (bars);
    a.barEventCount = static_cast<int32_t> (a.timeline.barSampleMap.size());
    return a;
}
} // namespace

// The host's restore call with such a project: the figure is the message thread's time.
static void BM_RestoreState_AChangeAtEveryBar (benchmark::State& state)
{
    juce::MemoryBlock saved;
    {
        TollbellAudioProcessor source (HostKind::Generic);
        source.applyRecordingSnapshot (snapshotOf (static_cast<int32_t> (state.range (0))));
        source.getStateInformation (saved);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        auto target = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
        state.ResumeTiming();
        target->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        state.PauseTiming();
        target.reset(); // waits for the jobs the restore started, outside the figure
        state.ResumeTiming();
    }
}
BENCHMARK (BM_RestoreState_AChangeAtEveryBar)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

static void BM_SummaryText_AChangeAtEveryBar (benchmark::State& state)
{
    const auto a = snapshotOf (static_cast<int32_t> (state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (a.buildSummaryText());
}
BENCHMARK (BM_SummaryText_AChangeAtEveryBar)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);

static void BM_ClickWalk_AChangeAtEveryBar (benchmark::State& state)
{
    const auto t = changeAtEveryBar (static_cast<int32_t> (state.range (0)));
    ClickTrack::Options options;
    options.enabled = true;
    for (auto _ : state)
    {
        int64_t ticks = 0;
        ClickTrack::forEachTick (t, options,
                                 [&ticks] (const ClickTrack::Tick&)
                                 {
                                     ++ticks;
                                     return true;
                                 });
        benchmark::DoNotOptimize (ticks);
    }
}
BENCHMARK (BM_ClickWalk_AChangeAtEveryBar)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);

static void BM_CueListRows_AChangeAtEveryBar (benchmark::State& state)
{
    const auto t = changeAtEveryBar (static_cast<int32_t> (state.range (0)));
    const auto cues = generateCues (t, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English);
    for (auto _ : state)
        benchmark::DoNotOptimize (buildCuePreviewRows (cues, t));
}
BENCHMARK (BM_CueListRows_AChangeAtEveryBar)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);

// A dropped song of 99,000 bars whose metre changes at every one: what the message thread
// does with the import's result (the analysis, its texts and log lines, starting the render).
static void BM_CompleteImport_AChangeAtEveryBar (benchmark::State& state)
{
    const auto bytes = songWithAChangeAtEveryBar (99000);
    const auto imported = MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getSize(), 48000.0);
    if (! imported.timeline)
    {
        state.SkipWithError (imported.errorMessage.toRawUTF8());
        return;
    }
    state.counters["bars"] = imported.timeline->totalBars;
    const juce::File song ("/song-of-99000-metres.mid");
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
        state.ResumeTiming();
        processor->completeMidiImport (song, *imported.timeline);
        state.PauseTiming();
        processor.reset(); // the render it started is stopped, outside the figure
        state.ResumeTiming();
    }
}
BENCHMARK (BM_CompleteImport_AChangeAtEveryBar)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);

// The import itself (on its job): parsing the file, building the timeline.
static void BM_ImportSong_AChangeAtEveryBar (benchmark::State& state)
{
    const auto bytes = songWithAChangeAtEveryBar (99000);
    for (auto _ : state)
        benchmark::DoNotOptimize (MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getSize(), 48000.0));
}
BENCHMARK (BM_ImportSong_AChangeAtEveryBar)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
