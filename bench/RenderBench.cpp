#include "cues/CueGenerator.h"
#include "cues/CueTrackRender.h"
#include "cues/WavRenderer.h"
#include "processor/PluginProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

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

// The resident memory now, in MB (Linux).
double residentMb()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMemoryMb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_maxrss) / 1024.0;
}

const RenderSettings englishMale { BarReadingMode::Standard, {}, {}, {}, SpeechVoicePack::Male, AnnouncementLanguage::English };
} // namespace

// Renders `cues` to `out` once an iteration and reports the audio's length, how many times
// real time the renders ran and the process's peak memory.
static void renderEachIteration (benchmark::State& state, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                                 const RenderSettings& settings, const juce::File& out)
{
    for (auto _ : state)
    {
        if (const auto render = renderCueTrack (timeline, cues, settings, out); ! render.ok())
        {
            state.SkipWithError (render.error.text().toRawUTF8());
            break;
        }
    }
    const double audioSeconds = static_cast<double> (timeline.totalSamples) / timeline.sampleRate;
    state.counters["audioSeconds"] = audioSeconds;
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMemMB"] = peakMemoryMb();
    out.deleteFile();
}

static void BM_Render300BarsToFile (benchmark::State& state)
{
    const auto timeline = tenMinuteProject();
    const auto cues = generateCues (timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English);
    renderEachIteration (state, timeline, cues, englishMale, benchFile ("tollbell-bench-render.wav"));
}
// The first iteration also reads speech.pak once for the process; MinTime amortises it.
BENCHMARK (BM_Render300BarsToFile)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (3.0);

// Three hours (5,400 bars of 4/4 at 120 bpm) with a section and an arrangement call every 4
// bars ("Chorus 2 - All In", "Verse 3 / Drums Out", "Bridge (Build)", "Last Time"); arg 0:
// the same three hours without markers.
static void BM_Render3HoursWithACallEvery4Bars (benchmark::State& state)
{
    ProjectTimeline timeline;
    timeline.sampleRate = 48000.0;
    timeline.totalBars = 5400;
    timeline.tempoChanges = { { 1, 1.0, 120.0, 120.0 } };
    timeline.timeSigChanges = { { 1, 4, 4 } };
    for (int32_t b = 1; b <= timeline.totalBars; ++b)
        timeline.barSampleMap.push_back ({ b, (b - 1) * 96000LL });
    timeline.totalSamples = 5400LL * 96000;
    const char* texts[] = { "Chorus 2 - All In", "Verse 3 / Drums Out", "Bridge (Build)", "Last Time" };
    for (int32_t b = 5, i = 0; state.range (0) != 0 && b <= timeline.totalBars; b += 4, ++i)
        timeline.markers.push_back ({ b, texts[i % 4] });
    renderEachIteration (state, timeline, generateCues (timeline, englishMale), englishMale, benchFile ("tollbell-bench-render-3h.wav"));
}
BENCHMARK (BM_Render3HoursWithACallEvery4Bars)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);

// The same ten minutes with the click: under the words (arg 1), or as a WAV of its own
// beside the cue WAV (arg 0: both files), in sixteenths.
static void BM_Render300BarsWithTheClick (benchmark::State& state)
{
    const auto timeline = tenMinuteProject();
    const auto cues = generateCues (timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English);
    auto settings = englishMale;
    settings.click.enabled = true;
    settings.click.subdivision = 4;
    settings.click.mixedIntoCues = state.range (0) == 1;
    const auto out = benchFile ("tollbell-bench-render.wav"), click = benchFile ("tollbell-bench-click.wav");
    for (auto _ : state)
    {
        UiMessage error;
        if (const auto render = renderCueTrack (timeline, cues, settings, out);
            ! render.ok() || (! settings.click.mixedIntoCues && ! renderClickWav (click, timeline, settings.click, error, {})))
        {
            state.SkipWithError ("render failed");
            break;
        }
    }
    const double audioSeconds = static_cast<double> (timeline.totalSamples) / timeline.sampleRate;
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakMemMB"] = peakMemoryMb();
    out.deleteFile();
    click.deleteFile();
}
BENCHMARK (BM_Render300BarsWithTheClick)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (3.0);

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

// The memory a loaded preview costs: a processor restores a session whose cue WAV is the
// 10-minute render, and the resident memory it adds is scaled to an hour of project.
static void BM_PreviewMemoryPerHour (benchmark::State& state)
{
    bench::initialiseJuceOnce();
    const auto timeline = tenMinuteProject();
    const auto cues = generateCues (timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English);
    const auto wav = benchFile ("tollbell-bench-preview.wav");
    if (! renderCueTrack (timeline, cues, englishMale, wav).ok())
    {
        state.SkipWithError ("render failed");
        return;
    }
    AnalysisSnapshot analysis;
    analysis.timeline = timeline;
    auto* root = new juce::DynamicObject();
    auto* render = new juce::DynamicObject(); // the settings the WAV was made with
    render->setProperty ("announceBars", true);
    render->setProperty ("announceTempoPreview", true);
    render->setProperty ("announceTimeSigPreview", true);
    render->setProperty ("announcementLanguageOverride", true);
    render->setProperty ("announcementLanguage", 1);
    root->setProperty ("render", juce::var (render));
    root->setProperty ("recording", analysis.toVar());
    root->setProperty ("outputWav", wav.getFullPathName());
    const auto text = juce::JSON::toString (juce::var (root), true);

    double perHour = 0.0;
    for (auto _ : state)
    {
        TollbellAudioProcessor processor (HostKind::Generic);
        processor.prepareToPlay (48000.0, 512);
        const double before = residentMb();
        processor.setStateInformation (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()));
        const auto until = juce::Time::getMillisecondCounter() + 30000;
        while (! processor.isPreviewReady() && juce::Time::getMillisecondCounter() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the loading job's copies are gone
        perHour = (residentMb() - before) * 3600.0 / (static_cast<double> (timeline.totalSamples) / timeline.sampleRate);
    }
    state.counters["previewMBPerHour"] = perHour;
    state.counters["wavMBPerHour"] = 2.0 * 48000.0 * 3600.0 / (1024.0 * 1024.0);
    wav.deleteFile();
}
BENCHMARK (BM_PreviewMemoryPerHour)->Unit (benchmark::kMillisecond)->Iterations (1);
