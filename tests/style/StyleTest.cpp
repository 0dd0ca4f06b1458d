// The look: palettes, resources, fonts and the look-and-feel, checked on rendered images
// of the gallery scene (software renderer, message thread, under Xvfb).
#include "Scenes.h"
#include "style/ThemePalette.h"
#include "style/TollbellLookAndFeel.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// Rounds each coordinate to the nearest whole pixel before reading, since scene positions are
// given as floats.
juce::Colour pixel (const juce::Image& image, juce::Point<float> at) { return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y)); }

// Compares only red, green and blue, each within the tolerance, and ignores alpha. With tolerance
// 6, (200,100,50) matches (205,96,50) but not (207,100,50).
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The spread of brightness over an area: a texture varies, a plain fill does not.
double brightnessSpread (const juce::Image& image, juce::Rectangle<int> area)
{
    // One pass keeps the sum and the sum of squares, so the variance comes out as the mean of
    // squares minus the squared mean.
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const double v = image.getPixelAt (x, y).getBrightness();
            sum += v;
            squares += v * v;
            ++n;
        }
    const double mean = sum / n;
    // On a plain fill the two terms are almost equal, and rounding can leave a tiny negative; the
    // clamp keeps sqrt from seeing it. Brightnesses 0.4 and 0.6 give mean 0.5, mean of squares
    // 0.26, variance 0.01, spread 0.1.
    return std::sqrt (std::max (0.0, squares / n - mean * mean));
}

juce::Image gallery (BarReadingMode theme, screens::Language language = screens::Language::English)
{
    // Renders at scale 1.0 so image pixels line up one to one with the scene's coordinates used
    // below.
    return screens::render (*screens::findScene ("gallery"), theme, language, 1.0f);
}
} // namespace

TEST (Style, PalettesFollowTheReadingMode)
{
    EXPECT_EQ (themePaletteFor (BarReadingMode::Standard).theme, UiVisualTheme::Airport);
    EXPECT_EQ (themePaletteFor (BarReadingMode::Tactical).theme, UiVisualTheme::Military);
    EXPECT_EQ (themePaletteFor (static_cast<BarReadingMode> (7)).accent, juce::Colour (0xFFFFB74D)); // any other value: airport
    EXPECT_EQ (themePaletteFor (BarReadingMode::Tactical).accent, juce::Colour (0xFF6BFF6B));
    // The deepest raised colour is shared by both palettes.
    EXPECT_EQ (themePaletteFor (BarReadingMode::Standard).raisedDeep, themePaletteFor (BarReadingMode::Tactical).raisedDeep);
}

TEST (Style, GalleryPixelsShowEachThemesColours)
{
    // Each theme renders its own gallery, and SCOPED_TRACE tags any failure with the mode's
    // integer value.
    for (auto theme : { BarReadingMode::Standard, BarReadingMode::Tactical })
    {
        SCOPED_TRACE (static_cast<int> (theme));
        const auto palette = themePaletteFor (theme);
        const auto image = gallery (theme);

        // The primary plate's face beside its text: green in the military theme, the cool
        // blue-grey of brushed aluminium in the airport theme.
        const auto face = image.getPixelAt (24 + 34, 40 + 31);
        // Military wants green ahead of red and blue by more than 20. Airport only asks for blue
        // at least red and green within 40 of red, a loose blue-grey.
        if (theme == BarReadingMode::Tactical)
        {
            EXPECT_GT (face.getGreen(), face.getRed() + 20);
            EXPECT_GT (face.getGreen(), face.getBlue() + 20);
        }
        else
        {
            EXPECT_GE (face.getBlue(), face.getRed());
            EXPECT_LT (std::abs (face.getGreen() - face.getRed()), 40);
        }

        // Lamps: a lit one's centre is its colour, an unlit one's far darker.
        const auto lit = pixel (image, screens::Gallery_lampLit());
        const auto unlit = pixel (image, screens::Gallery_lampUnlit());
        // The lit lamp's centre may drift up to 6 levels per channel from the palette accent.
        EXPECT_TRUE (near (lit, palette.accent, 6)) << lit.toDisplayString (true);
        // Brightness runs from 0 to 1, so the unlit lamp must sit at least 0.3 below the lit one.
        EXPECT_LT (unlit.getBrightness(), lit.getBrightness() - 0.3f) << unlit.toDisplayString (true);

        // Wells: textured where the texture decodes, a plain fill where none is given.
        const auto textured = screens::Gallery_wellTextured(), plain = screens::Gallery_wellPlain();
        // Samples an 8-pixel strip inset 10 pixels from each well's edges, keeping borders out.
        // The thresholds 0.004 and 0.001 separate texture from flat fill.
        EXPECT_GT (brightnessSpread (image, textured.reduced (10).withHeight (8)), 0.004);
        EXPECT_LT (brightnessSpread (image, plain.reduced (10).withHeight (8)), 0.001);
    }

    // The same plate differs between the themes.
    EXPECT_NE (gallery (BarReadingMode::Standard).getPixelAt (58, 71), gallery (BarReadingMode::Tactical).getPixelAt (58, 71));
}

TEST (Style, StylePropertiesAreReadAtPaintTime)
{
    // Declared before the button, so it outlives the button that points at it.
    TollbellLookAndFeel lookAndFeel;
    lookAndFeel.setReadingMode (BarReadingMode::Tactical);
    juce::TextButton button ("Go");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (120, 40);
    // Each snapshot repaints the whole button at scale 1, so a property change shows only if the
    // look-and-feel reads it while painting.
    auto snapshot = [&] { return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f); };
    // Assumes equal sizes, which holds because every snapshot uses the same bounds.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto plain = snapshot();
    // No repaint is requested after setting or removing the property; the next snapshot's paint
    // must pick it up.
    button.getProperties().set (StyleProperty::primaryButton, true);
    const auto primary = snapshot();
    button.getProperties().remove (StyleProperty::primaryButton);
    const auto plainAgain = snapshot();
    EXPECT_FALSE (same (plain, primary));
    // Removing the property restores the exact pixels, so painting a primary button leaves no
    // state behind.
    EXPECT_TRUE (same (plain, plainAgain));
    // Detaches before the look-and-feel is destroyed at the end of scope.
    button.setLookAndFeel (nullptr);
}

TEST (Style, EmbeddedResourcesAndTheTextureCache)
{
    const char* identifiers[] = { "metalairport_png", "metalmilitary_png", "metalwellairport_png", "metalwellmilitary_png",
                                  "personalmark_svg", "InterRegular_ttf",  "InterMedium_ttf",      "InterSemiBold_ttf" };
    for (const auto* id : identifiers)
    {
        // Each resource must be reachable by identifier and by file name, and both lookups must
        // yield the same data pointer.
        const auto byId = embeddedResource (id);
        ASSERT_NE (byId.data, nullptr) << id;
        EXPECT_GT (byId.size, 100) << id;
        const auto name = embeddedResourceFileName (id);
        EXPECT_EQ (embeddedResourceNamed (name).data, byId.data) << name;
    }
    // An unknown identifier yields null data and an empty file name rather than failing.
    EXPECT_EQ (embeddedResource ("nothing_png").data, nullptr);
    EXPECT_TRUE (embeddedResourceFileName ("nothing_png").isEmpty());
    // File names differ from identifiers: "metalairport_png" maps to "metal-airport.png".
    EXPECT_EQ (embeddedResourceFileName ("metalairport_png"), "metal-airport.png");

    for (auto texture : { UiAssets::Texture::MetalAirport, UiAssets::Texture::MetalMilitary, UiAssets::Texture::MetalWellAirport,
                          UiAssets::Texture::MetalWellMilitary })
    {
        const auto image = UiAssets::get (texture);
        ASSERT_TRUE (image.isValid());
        // Every texture is 128 pixels wide.
        EXPECT_EQ (image.getWidth(), 128);
        // Decoded once: every later call shares the same pixels.
        EXPECT_EQ (UiAssets::get (texture).getPixelData(), image.getPixelData());
    }

    auto mark = juce::Drawable::createFromImageData (embeddedResource ("personalmark_svg").data,
                                                     static_cast<size_t> (embeddedResource ("personalmark_svg").size));
    ASSERT_NE (mark, nullptr);
    // Recolours the whole drawable tree. The pixel checked below must then be orange within 2
    // levels.
    tintDrawableTree (*mark, juce::Colours::orange);
    juce::Image drawn (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    {
        juce::Graphics g (drawn);
        mark->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_TRUE (near (drawn.getPixelAt (32, 30), juce::Colours::orange, 2));
}

TEST (Style, TheTextureGeneratorRemakesTheCommittedTexturesByteForByte)
{
    const auto out = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("textures");
    out.createDirectory();
    juce::ChildProcess generator;
    // Runs the generator with the output folder as its only argument.
    ASSERT_TRUE (generator.start (juce::StringArray { TOLLBELL_MAKE_TEXTURES, out.getFullPathName() }));
    // Waits up to 30 seconds before the exit code is read.
    generator.waitForProcessToFinish (30000);
    ASSERT_EQ (generator.getExitCode(), 0u);
    for (const char* name : { "metal-airport.png", "metal-military.png", "metal-well-airport.png", "metal-well-military.png" })
    {
        juce::MemoryBlock made, committed;
        ASSERT_TRUE (out.getChildFile (name).loadFileAsData (made));
        ASSERT_TRUE (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("resources").getChildFile (name).loadFileAsData (committed));
        // Compares raw file bytes, not decoded pixels, so any change in PNG encoding also fails.
        EXPECT_TRUE (made == committed) << name;
    }
}
