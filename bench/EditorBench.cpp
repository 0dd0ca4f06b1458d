// The editor: one refresh tick with nothing changed, and a full repaint of the Work page
// (software renderer) at the initial and at the largest size. Run under Xvfb.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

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
