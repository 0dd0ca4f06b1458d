// The editor: one refresh tick with nothing changed, and a full repaint of the Work page
// (software renderer) at the initial and at the largest size. Run under Xvfb.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace tollbell;

namespace
{
struct EditorRig
{
    EditorRig()
    {
        bench::initialiseJuceOnce();
        processor = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
        editor.reset (processor->createEditor());
    }

    TollbellAudioProcessorEditor& get() { return static_cast<TollbellAudioProcessorEditor&> (*editor); }

    std::unique_ptr<TollbellAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

EditorRig& rig()
{
    static auto* r = new EditorRig(); // kept to the end, like JUCE
    return *r;
}
} // namespace

static void BM_EditorIdleTick (benchmark::State& state)
{
    auto& editor = rig().get();
    editor.refreshFromProcessor();
    for (auto _ : state)
        editor.refreshFromProcessor (true);
}
BENCHMARK (BM_EditorIdleTick)->Unit (benchmark::kMicrosecond);

// A tick while the host plays: an audio thread moves the transport the whole time, so every
// tick sees a new bar, beat or tempo text to show.
static void BM_EditorTickWhilePlaying (benchmark::State& state)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            const auto at = sample.load();
            PositionInfo p;
            p.setIsPlaying (true);
            p.setTimeInSamples (at);
            p.setTimeInSeconds (static_cast<double> (at) / 48000.0);
            p.setPpqPosition (static_cast<double> (at) / 24000.0);
            p.setBpm (120.0 + static_cast<double> ((at / 96000) % 3));
            p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return p;
        }
        std::atomic<int64_t> sample { 0 };
    } head;

    auto& r = rig();
    r.processor->setPlayHead (&head);
    r.processor->prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            while (running.load())
            {
                r.processor->processBlock (buffer, midi);
                head.sample += 512;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    auto& editor = r.get();
    for (auto _ : state)
        editor.refreshFromProcessor (true);
    running = false;
    audio.join();
    r.processor->setPlayHead (nullptr);
}
BENCHMARK (BM_EditorTickWhilePlaying)->Unit (benchmark::kMicrosecond);

static void BM_EditorWorkPageRepaint (benchmark::State& state)
{
    auto& editor = rig().get();
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_EditorWorkPageRepaint)->Args ({ 540, 620 })->Args ({ 945, 1085 })->Unit (benchmark::kMillisecond);
