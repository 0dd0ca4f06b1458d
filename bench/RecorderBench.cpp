/*
 * Feeds a TimelineRecorder one simulated 512-sample block at a time through a 500-bar pass, then
 * times finalizeTimeline on the recorded result, once for a Steinberg host kind and once for a
 * generic one.
 */
#include "timeline/TimelineRecorder.h"

#include <benchmark/benchmark.h>

using namespace tollbell;

namespace
{
// A recorded 500-bar pass at 512-sample blocks: 4/4 with a tempo change every 10 bars and
// a 3/4 bar every 50, as the transport poll would have fed it.
TimelineRecorder recordedPass (HostKind kind)
{
    TimelineRecorder recorder ([] { return 0u; });
    recorder.setHost (HostTraits::of (kind));
    const double rate = 48000.0;
    double ppq = 0.0, barStart = 0.0, seconds = 0.0;
    int bar = 1;
    auto position = [&] (double bpm, int num)
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setIsPlaying (true);
        p.setPpqPosition (ppq);
        p.setPpqPositionOfLastBarStart (barStart);
        p.setBpm (bpm);
        p.setTimeSignature (juce::AudioPlayHead::TimeSignature { num, 4 });
        p.setTimeInSamples (static_cast<juce::int64> (seconds * rate));
        return p;
    };

    recorder.beginPass (position (120.0, 4), 0, rate);
    while (bar <= 500)
    {
        // Tempo steps every 10 bars through 110, 117, 124, 131 and 138 bpm and repeats; for
        // example, bar 50 gives (5 % 5) × 7, which is 110 again.
        const double bpm = 110.0 + (bar / 10) % 5 * 7.0;
        const int num = bar % 50 == 0 ? 3 : 4;
        const auto p = position (bpm, num);
        recorder.observe (p, static_cast<int64_t> (*p.getTimeInSamples()), rate);

        // Each block advances 512 / 48000 s ≈ 10.67 ms; at 120 bpm that is about 0.0213 quarters.
        const double step = 512.0 / rate;
        seconds += step;
        ppq += step * bpm / 60.0;
        if (ppq >= barStart + num)
        {
            // barStart moves by whole bars, not to ppq, so the overshoot past a boundary carries
            // into the next bar.
            barStart += num;
            ++bar;
        }
    }
    recorder.endPass (rate);
    return recorder;
}
} // namespace

static void BM_FinalizeTimeline_500Bars (benchmark::State& state)
{
    // The benchmark argument is cast straight back to a HostKind, so the registered args are enum
    // values.
    const auto recorder = recordedPass (static_cast<HostKind> (state.range (0)));
    int32_t bars = 0;
    for (auto _ : state)
    {
        auto timeline = recorder.finalizeTimeline (48000.0);
        bars = timeline ? timeline->totalBars : 0;
        benchmark::DoNotOptimize (timeline);
    }
    state.counters["bars"] = bars;
    state.counters["boundaries"] = static_cast<double> (recorder.recordedBoundaries().size());
}
// Steinberg passes keep their boundaries as they are; other kinds run the missed-bar filling.
BENCHMARK (BM_FinalizeTimeline_500Bars)
    ->Arg (static_cast<int> (HostKind::Cubase))
    ->Arg (static_cast<int> (HostKind::Generic))
    ->Unit (benchmark::kMillisecond);
