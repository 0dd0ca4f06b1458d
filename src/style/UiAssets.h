#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// A resource compiled into the plug-in: its bytes, or none.
struct EmbeddedResource
{
    const void* data = nullptr;
    int size = 0;
};

// By identifier (the file name without dashes, its point an underscore: "metalairport_png").
EmbeddedResource embeddedResource (const char* identifier);
// The source file name of an identifier ("metal-airport.png"); empty for an unknown one.
juce::String embeddedResourceFileName (const char* identifier);
// By source file name.
EmbeddedResource embeddedResourceNamed (const juce::String& fileName);

// The surface textures, decoded once per process and shared. Message thread.
class UiAssets
{
public:
    enum class Texture
    {
        MetalAirport = 1,
        MetalMilitary = 2,
        MetalWellAirport = 3,
        MetalWellMilitary = 4
    };

    // The decoded texture; a null image when its resource does not decode (every caller
    // then draws the surface without texture).
    static juce::Image get (Texture texture);

    // The image tiled at its own pixel size from the area's top-left corner, clipped to the
    // rounded area, at the given opacity. Nothing for a null image or an empty area.
    static void drawRoundedTiled (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, const juce::Image& image, float opacity);
};

// Recolours every shape of a drawable tree (fill, and stroke where it has one).
void tintDrawableTree (juce::Drawable& drawable, juce::Colour colour);

} // namespace tollbell
