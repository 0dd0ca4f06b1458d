#include "timeline/AnalysisSnapshot.h"
#include "timeline/ProjectTimeline.h"

#include <benchmark/benchmark.h>

using namespace tollbell;

namespace
{
// A timeline (2,000 bars unless asked) with a tempo change every bar and a signature
// change every 16 bars.
ProjectTimeline busyTimeline (bool measured, int32_t bars = 2000)
{
    ProjectTimeline t;
    t.sampleRate = 48000.0;
    t.totalBars = bars;
    int64_t sample = 0;
    for (int32_t bar = 1; bar <= t.totalBars; ++bar)
    {
        t.tempoChanges.push_back ({ bar, 1.0, 90.0 + bar % 60, 0.0 });
        if (bar % 16 == 1)
            t.timeSigChanges.push_back ({ bar, 3 + bar % 4, 4 });
        if (measured)
            t.barSampleMap.push_back ({ bar, sample });
        sample += 96000;
    }
    t.totalSamples = sample;
    return t;
}
} // namespace

// One query per audio block on an unmeasured bar: the worst case of the preview lookup.
static void BM_BarBeatToSample_TempoMapPath (benchmark::State& state)
{
    const auto t = busyTimeline (false);
    int32_t bar = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (t.barBeatToSample (bar, 1.0));
        bar = bar % 2000 + 1;
    }
}
BENCHMARK (BM_BarBeatToSample_TempoMapPath);

static void BM_BarBeatToSample_MeasuredPath (benchmark::State& state)
{
    const auto t = busyTimeline (true);
    int32_t bar = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (t.barBeatToSample (bar, 2.5));
        bar = bar % 2000 + 1;
    }
}
BENCHMARK (BM_BarBeatToSample_MeasuredPath);

static void BM_AnalysisJsonRoundTrip (benchmark::State& state)
{
    AnalysisSnapshot a;
    a.timeline = busyTimeline (true);
    for (auto _ : state)
    {
        const auto text = juce::JSON::toString (a.toVar(), true, 15);
        benchmark::DoNotOptimize (AnalysisSnapshot::fromVar (juce::JSON::parse (text)));
    }
}
BENCHMARK (BM_AnalysisJsonRoundTrip)->Unit (benchmark::kMillisecond);

// The debug listing of a measured map: linear in the number of bars (10,000 and 40,000).
static void BM_DebugLogText (benchmark::State& state)
{
    AnalysisSnapshot a;
    a.timeline = busyTimeline (true, static_cast<int32_t> (state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (a.buildDebugLogText());
}
BENCHMARK (BM_DebugLogText)->Arg (10000)->Arg (40000)->Unit (benchmark::kMillisecond);
