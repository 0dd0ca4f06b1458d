/*
 * Loads resources compiled into the binary by identifier or by source file name, decodes the
 * surface textures once into a process-wide cache, tiles a texture inside a rounded clip, and
 * recolours drawable trees. UiAssets::get goes through embeddedResource and keeps each decoded
 * image, or a failed decode, in a numbered slot. drawRoundedTiled is handed such an image by its
 * callers.
 */
#include "style/UiAssets.h"

#include "TollbellBinaryData.h"

namespace tollbell
{

EmbeddedResource embeddedResource (const char* identifier)
{
    int size = 0;
    const auto* data = TollbellBinaryData::getNamedResource (identifier, size);
    // A resource that is not found gives an empty result with null data and zero size, which
    // callers check instead of a failure code.
    return data != nullptr ? EmbeddedResource { data, size } : EmbeddedResource {};
}

juce::String embeddedResourceFileName (const char* identifier)
{
    const auto* name = TollbellBinaryData::getNamedResourceOriginalFilename (identifier);
    return name != nullptr ? juce::String (name) : juce::String();
}

EmbeddedResource embeddedResourceNamed (const juce::String& fileName)
{
    // A linear scan over every identifier: the first one whose source file name matches wins, and
    // an empty resource is returned when none matches.
    for (int i = 0; i < TollbellBinaryData::namedResourceListSize; ++i)
        if (embeddedResourceFileName (TollbellBinaryData::namedResourceList[i]) == fileName)
            return embeddedResource (TollbellBinaryData::namedResourceList[i]);
    return {};
}

namespace
{
const char* textureResource (UiAssets::Texture texture)
{
    switch (texture)
    {
    case UiAssets::Texture::MetalAirport: return "metalairport_png";
    case UiAssets::Texture::MetalMilitary: return "metalmilitary_png";
    case UiAssets::Texture::MetalWellAirport: return "metalwellairport_png";
    case UiAssets::Texture::MetalWellMilitary: return "metalwellmilitary_png";
    }
    return "";
}

struct TextureCache
{
    // Slots are indexed by the enum's value, so only slots 1 to 4 are in use.
    juce::Image images[8];
    bool decoded[8] = {};
};
} // namespace

juce::Image UiAssets::get (Texture texture)
{
    static auto* cache = new TextureCache(); // lives until the program ends
    const auto slot = static_cast<size_t> (texture);
    // Refuses values outside the array before it is indexed.
    if (slot >= 8)
        return {};
    if (! cache->decoded[slot])
    {
        const auto resource = embeddedResource (textureResource (texture));
        if (resource.data != nullptr)
            cache->images[slot] = juce::ImageFileFormat::loadFrom (resource.data, static_cast<size_t> (resource.size));
        cache->decoded[slot] = true; // a failed decode is remembered too: null, drawn as nothing
    }
    return cache->images[slot];
}

void UiAssets::drawRoundedTiled (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, const juce::Image& image, float opacity)
{
    if (! image.isValid() || area.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path shape;
    shape.addRoundedRectangle (area, cornerRadius);
    g.reduceClipRegion (shape);
    g.setOpacity (opacity);

    const auto w = static_cast<float> (image.getWidth()), h = static_cast<float> (image.getHeight());
    // Tiles start at the area's top-left and step by the image's own size. For x = 10.4, width 100
    // and a 64-pixel image, tiles go at x 10 and 74, and the second one is cut at 110.4.
    for (float y = area.getY(); y < area.getBottom(); y += h)
        for (float x = area.getX(); x < area.getRight(); x += w)
            g.drawImageAt (image, juce::roundToInt (x), juce::roundToInt (y)); // the clip cuts the edge tiles
}

void tintDrawableTree (juce::Drawable& drawable, juce::Colour colour)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
    {
        bool changed = false;
        // Each fill is compared before it is set, so a shape already in the colour is not
        // repainted.
        if (shape->getFill() != juce::FillType (colour))
        {
            shape->setFill (colour);
            changed = true;
        }
        // An invisible stroke is left as it is, so shapes drawn without an outline do not gain
        // one.
        if (! shape->getStrokeFill().isInvisible() && shape->getStrokeFill() != juce::FillType (colour))
        {
            shape->setStrokeFill (colour);
            changed = true;
        }
        if (changed)
            shape->repaint();
    }
    // Only children that are Drawables are recursed into, depth first.
    for (auto* child : drawable.getChildren())
        if (auto* childDrawable = dynamic_cast<juce::Drawable*> (child))
            tintDrawableTree (*childDrawable, colour);
}

} // namespace tollbell
