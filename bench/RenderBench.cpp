#include "cues/CueGenerator.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/WavRenderer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>

using namespace tollbell;

namespace
{
// 300 bars of 4/4 at 120 bpm and 48 kHz (10 minutes), with a tempo change and a
// signature change so previews are rendered too.
ProjectTimeline tenMinuteProject()
{
    ProjectTimeline t;
    t.sampleRate = 48000.0;
    t.totalBars = 300;
    t.tempoChanges = { { 1, 1.0, 120.0, 120.0 }, { 150, 1.0, 120.0, 132.0 } };
    t.timeSigChanges = { { 1, 4, 4 }, { 200, 3, 4 }, { 201, 4, 4 } };
    for (int32_t b = 1; b <= 300; ++b)
        t.barSampleMap.push_back ({ b, (b - 1) * 96000LL });
    t.totalSamples = 300LL * 96000;
    return t;
}

juce::File benchFile (const char* name) { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name); }

double peakMemoryMb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_maxrss) / 1024.0;
}
} // namespace

static void BM_Render300BarsToFile (benchmark::State& state)
{
    const auto timeline = tenMinuteProject();
    const auto cues = generateCues (timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English);
    const auto out = benchFile ("tollbell-bench-render.wav");
    for (auto _ : state)
    {
        SpeechAssetLibrary library;
        if (! library.load (SpeechVoicePack::Male))
        {
            state.SkipWithError (library.getLastError().toRawUTF8());
            break;
        }
        juce::String error;
        if (! renderWavFromCues (out, timeline, cues, library, error, {}, AnnouncementLanguage::English))
            state.SkipWithError (error.toRawUTF8());
    }
    const double audioSeconds = static_cast<double> (timeline.totalSamples) / timeline.sampleRate;
    state.counters["audioSeconds"] = audioSeconds;
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMemMB"] = peakMemoryMb();
    out.deleteFile();
}
// The first iteration also reads speech.pak once for the process; MinTime amortises it.
BENCHMARK (BM_Render300BarsToFile)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (3.0);

// The floor: writing the same length of silence as a 16-bit mono WAV.
static void BM_WriteSilent10MinuteWav (benchmark::State& state)
{
    const auto timeline = tenMinuteProject();
    const auto out = benchFile ("tollbell-bench-silence.wav");
    for (auto _ : state)
    {
        juce::AudioBuffer<float> buffer (1, static_cast<int> (timeline.totalSamples));
        buffer.clear();
        out.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (out, 32768), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    out.deleteFile();
}
BENCHMARK (BM_WriteSilent10MinuteWav)->Unit (benchmark::kMillisecond)->UseRealTime();
