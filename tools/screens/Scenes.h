#pragma once

#include "cues/CueOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Named scenes of Tollbell's views, rendered offscreen with JUCE's software renderer: for
// people to look at (tollbell_screens) and for tests to check pixels of.
namespace tollbell::screens
{

enum class Language
{
    English,
    Chinese
};

struct Scene
{
    juce::String name;
    int width = 0, height = 0; // height 0: the component sizes itself
    // Builds the scene's component in a theme; the UI language is already set.
    std::function<std::unique_ptr<juce::Component> (BarReadingMode)> make;
};

const std::vector<Scene>& allScenes();
const Scene* findScene (const juce::String& name);

// The scene in a theme and UI language at a scale (1 or 2), as an ARGB image.
juce::Image render (const Scene& scene, BarReadingMode theme, Language language, float scale);

// Where the gallery scene puts what tests look at.
juce::Point<float> Gallery_lampLit();
juce::Point<float> Gallery_lampUnlit();
juce::Rectangle<int> Gallery_wellTextured();
juce::Rectangle<int> Gallery_wellPlain();

// "SCENE_THEME_LANGUAGE_SCALE.png", for example "gallery_airport_en_1x.png".
juce::String fileNameFor (const Scene& scene, BarReadingMode theme, Language language, float scale);

} // namespace tollbell::screens
