// The waveform view of a 10-minute project (48 kHz): a full repaint, and the repaint of
// the play-position strip alone, which is what a tick costs while the host plays. Run under
// Xvfb like the tests.
#include "preview/WaveformView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace tollbell;

namespace
{
struct TenMinutes
{
    TenMinutes()
    {
        bench::initialiseJuceOnce();
        const int length = 48000 * 600, block = 48000;
        thumbnail.reset (1, 48000.0, length);
        juce::AudioBuffer<float> buffer (1, block);
        for (int start = 0; start < length; start += block)
        {
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, (i < 12000) ? 0.5f * std::sin (0.05f * static_cast<float> (i)) : 0.0f); // a cue each second
            thumbnail.addBlock (start, buffer, 0, block);
        }
        view.setSize (860, 120);
        view.endLoadingWithWaveform();
    }

    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        view.paintEntireComponent (g, true);
    }

    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 1 };
    juce::AudioThumbnail thumbnail { 512, formats, cache };
    WaveformView view { thumbnail, {}, {} };
    juce::Image image { juce::Image::ARGB, 860, 120, true, juce::SoftwareImageType() };
};

TenMinutes& tenMinutes()
{
    static auto* rig = new TenMinutes(); // kept to the end: JUCE's shutdown must not outlive it
    return *rig;
}
} // namespace

static void BM_WaveformFullRepaint (benchmark::State& state)
{
    auto& rig = tenMinutes();
    for (auto _ : state)
        rig.paint (rig.view.getLocalBounds());
}
BENCHMARK (BM_WaveformFullRepaint)->Unit (benchmark::kMicrosecond);

static void BM_WaveformPlayPositionTick (benchmark::State& state)
{
    auto& rig = tenMinutes();
    double seconds = 0.0;
    for (auto _ : state)
    {
        seconds += 0.066; // one editor tick of playback
        rig.view.setPlayPosition (seconds);
        rig.paint (rig.view.getLastPlayPositionRepaint());
    }
    state.counters["repaintedPixels"] =
        static_cast<double> (rig.view.getLastPlayPositionRepaint().getWidth() * rig.view.getLastPlayPositionRepaint().getHeight());
}
BENCHMARK (BM_WaveformPlayPositionTick)->Unit (benchmark::kMicrosecond);
