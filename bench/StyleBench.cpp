// A full repaint of the gallery scene with the software renderer, at scale 1 and 2, and
// the texture drawing alone (its share of a repaint). Run under Xvfb like the tests.
#include "Scenes.h"
#include "style/UiAssets.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace tollbell;

static void BM_GalleryRepaint (benchmark::State& state)
{
    bench::initialiseJuceOnce();
    const float scale = static_cast<float> (state.range (0));
    const auto& scene = *screens::findScene ("gallery");
    auto component = scene.make (BarReadingMode::Standard);
    component->setSize (scene.width, scene.height);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (scene.width * scale), juce::roundToInt (scene.height * scale), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component->paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_GalleryRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// The textured surfaces of one gallery repaint: the two primary plates' grain, the lever's
// well and the textured well (decoded once; only the tiling is measured).
static void BM_TextureTiling (benchmark::State& state)
{
    bench::initialiseJuceOnce();
    const float scale = static_cast<float> (state.range (0));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (880 * scale), juce::roundToInt (410 * scale), true, juce::SoftwareImageType());
    const auto metal = UiAssets::get (UiAssets::Texture::MetalAirport), well = UiAssets::get (UiAssets::Texture::MetalWellAirport);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        for (int plate = 0; plate < 2; ++plate)
        {
            UiAssets::drawRoundedTiled (g, { 24.0f + 236.0f * plate, 40.0f, 220.0f, 62.0f }, 31.0f, metal, 0.46f);
            UiAssets::drawRoundedTiled (g, { 30.5f + 236.0f * plate, 46.5f, 207.0f, 49.0f }, 24.5f, metal, 0.46f);
        }
        UiAssets::drawRoundedTiled (g, { 600.0f, 330.0f, 130.0f, 60.0f }, 8.0f, well, 0.5f);
    }
}
BENCHMARK (BM_TextureTiling)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
