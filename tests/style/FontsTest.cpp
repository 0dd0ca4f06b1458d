// The fonts: every text the UI can show has a glyph for each of its characters in the
// fonts that draw it, with each Chinese face a desktop may have (Noto Sans CJK's
// Simplified Chinese face, WenQuanYi Micro Hei, Droid Sans Fallback alone); a font
// collection's face is found by its family; unreadable or unsuitable font files are passed
// over. Message thread; no window.
#include "style/FallbackTypeface.h"
#include "style/FontFile.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "support/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace tollbell;

namespace
{
// Whether a typeface draws a character: the glyph it sets for it has an outline that is
// not the shape it draws for a private-use character no UI face has (its missing-glyph box).
bool draws (juce::Typeface& typeface, juce::juce_wchar c)
{
    auto outline = [&typeface] (juce::juce_wchar character)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
        juce::Path path;
        if (glyphs.size() == 1)
            typeface.getOutlineForGlyph (glyphs[0], path);
        return path.toString();
    };
    const auto shape = outline (c);
    return shape.isNotEmpty() && shape != outline (0x10FFFD);
}

juce::MemoryBlock interBytes (const char* resource)
{
    const auto data = embeddedResource (resource);
    return { data.data, static_cast<size_t> (data.size) };
}

// A font collection made of the given single fonts, as a .ttc file lays them out.
juce::MemoryBlock collectionOf (const std::vector<juce::MemoryBlock>& fonts)
{
    juce::MemoryOutputStream out;
    out.write ("ttcf", 4);
    out.writeIntBigEndian (0x00010000);
    out.writeIntBigEndian (static_cast<int> (fonts.size()));
    size_t at = 12 + fonts.size() * 4;
    for (const auto& font : fonts)
    {
        out.writeIntBigEndian (static_cast<int> (at));
        at += font.getSize();
    }
    // Each font's tables move by where the font now starts.
    size_t start = 12 + fonts.size() * 4;
    for (const auto& font : fonts)
    {
        juce::MemoryBlock moved (font);
        auto* b = static_cast<uint8_t*> (moved.getData());
        const int tables = (b[4] << 8) | b[5];
        for (int i = 0; i < tables; ++i)
        {
            auto* offset = b + 12 + i * 16 + 8;
            const uint32_t value =
                (uint32_t (offset[0]) << 24 | uint32_t (offset[1]) << 16 | uint32_t (offset[2]) << 8 | offset[3]) + uint32_t (start);
            offset[0] = uint8_t (value >> 24), offset[1] = uint8_t (value >> 16), offset[2] = uint8_t (value >> 8), offset[3] = uint8_t (value);
        }
        out.write (moved.getData(), moved.getSize());
        start += font.getSize();
    }
    return out.getMemoryBlock();
}

// Every text the UI can show: each literal pair the code chooses between by UI language,
// every UTF-8 literal in the sources (summary texts, symbols, arrows), formatted values,
// and every printable ASCII character (names, paths and numbers the user brings).
std::set<juce::String> everyUiText()
{
    std::set<juce::String> texts;
    const std::regex pair (R"re(pick\s*\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)")re");
    const std::regex single (R"re((?:utf8|CharPointer_UTF8)\s*\(\s*"((?:[^"\\]|\\.)*)")re");
    auto unescape = [] (const std::string& s)
    {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x')
            {
                out += static_cast<char> (std::stoi (s.substr (i + 2, 2), nullptr, 16));
                i += 3;
            }
            else if (s[i] == '\\' && i + 1 < s.size())
                out += s[++i] == 'n' ? '\n' : s[i];
            else
                out += s[i];
        }
        return juce::String (juce::CharPointer_UTF8 (out.c_str()));
    };
    for (const auto& folder : { "src", "tools" })
        for (const auto& file : juce::File (TOLLBELL_SOURCE_DIR).getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            const auto source = file.loadFileAsString().toStdString();
            for (std::sregex_iterator it (source.begin(), source.end(), pair), end; it != end; ++it)
            {
                texts.insert (unescape ((*it)[1].str()));
                texts.insert (unescape ((*it)[2].str()));
            }
            for (std::sregex_iterator it (source.begin(), source.end(), single), end; it != end; ++it)
                texts.insert (unescape ((*it)[1].str()));
        }
    juce::String ascii;
    for (char c = 0x20; c < 0x7f; ++c)
        ascii += juce::String::charToString (static_cast<juce::juce_wchar> (c));
    texts.insert (ascii);
    for (const char* formatted : { "48000 Hz", "120.00 BPM", "7/8", "1.5.1 (45)", "Bar 12 | 3/4 | 176 BPM" })
        texts.insert (formatted);
    return texts;
}

juce::StringArray missingCharacters (juce::Typeface& typeface, const std::set<juce::String>& texts)
{
    juce::StringArray missing;
    for (const auto& text : texts)
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); ! juce::CharacterFunctions::isWhitespace (c) && c >= 0x20 && ! draws (typeface, c))
                missing.addIfNotAlreadyThere (juce::String::charToString (c) + " (U+" + juce::String::toHexString (static_cast<int> (c)) + ") in \""
                                              + text.trim() + "\"");
    return missing;
}

// The Chinese faces a Debian desktop may have, each alone.
std::vector<std::pair<juce::String, juce::Typeface::Ptr>> installedChineseFaces()
{
    std::vector<std::pair<juce::String, juce::Typeface::Ptr>> faces;
    for (const auto& face : platform::chineseFontFaces())
        if (face.path.startsWith ("/usr/share") && juce::File (face.path).existsAsFile())
            faces.emplace_back (face.path, chineseTypefaceFrom ({ face }));
    return faces;
}
} // namespace

TEST (Fonts, EveryUiTextHasAGlyphForEachCharacterWithEachChineseFace)
{
    const auto texts = everyUiText();
    ASSERT_GT (texts.size(), 100u);
    ASSERT_FALSE (draws (*getInterTypeface (UiFontWeight::Regular), 0x4E2D)) << "the check must see Inter's box for a Chinese character";

    // What the UI uses on this machine: the UI faces at each weight, the monospaced
    // display face plain and bold, the Chinese-first face.
    ASSERT_NE (getCachedChineseTypeface(), nullptr) << "no Chinese font on this machine: scripts/install-deps.sh installs them";
    std::vector<std::pair<juce::String, juce::Typeface::Ptr>> fonts {
        { "UI regular", getUiFont (14.0f).getTypefacePtr() },
        { "UI semibold", getUiFont (14.0f, UiFontWeight::SemiBold).getTypefacePtr() },
        { "monospaced", getMonoDisplayFont (14.0f).getTypefacePtr() },
        { "monospaced bold", getMonoDisplayFont (14.0f, juce::Font::bold).getTypefacePtr() },
        { "Chinese first", getCjkUiFont (14.0f).getTypefacePtr() },
    };
    // The same rule with each Chinese face a desktop may have, as the only one.
    const auto chineseFaces = installedChineseFaces();
    EXPECT_EQ (chineseFaces.size(), 3u) << "fonts-noto-cjk, fonts-wqy-microhei and fonts-droid-fallback are all installed by the set-up";
    for (const auto& [path, face] : chineseFaces)
    {
        ASSERT_NE (face, nullptr) << path;
        fonts.emplace_back ("Inter with " + path, new FallbackTypeface ("test", { getInterTypeface (UiFontWeight::Regular), face }));
    }

    for (const auto& [name, typeface] : fonts)
    {
        ASSERT_NE (typeface, nullptr) << name;
        const auto missing = missingCharacters (*typeface, texts);
        EXPECT_TRUE (missing.isEmpty()) << name << ":\n" << missing.joinIntoString ("\n");
    }
}

TEST (Fonts, EachCharacterIsSetInTheFirstFaceThatDrawsIt)
{
    auto* ui = dynamic_cast<FallbackTypeface*> (getUiTypeface (UiFontWeight::Regular).get());
    ASSERT_NE (ui, nullptr);
    ASSERT_EQ (ui->getMembers().size(), 2u);
    EXPECT_EQ (ui->getMembers()[0], getInterTypeface (UiFontWeight::Regular));
    EXPECT_EQ (ui->getMembers()[1], getCachedChineseTypeface());
    if (juce::File ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc").existsAsFile())
    {
        EXPECT_EQ (getCachedChineseTypeface()->getName(), "Noto Sans CJK SC") << "the Simplified Chinese face of the collection, not its first";
    }

    for (auto c : { 'M', '4', '|', '(' })
        EXPECT_EQ (ui->memberFor (static_cast<juce::juce_wchar> (c)), 0) << c;
    for (auto c : { 0x751F, 0xFF08, 0x3002 }) // 生（。
        EXPECT_EQ (ui->memberFor (static_cast<juce::juce_wchar> (c)), 1) << c;

    // A mixed text is as wide as its runs, and each glyph is the one its face draws.
    const juce::String mixed (juce::CharPointer_UTF8 ("MIDI \xe5\xaf\xbc\xe5\x85\xa5\xe6\x8f\x90\xe7\xa4\xba 48000 Hz"));
    const float expected =
        getInterTypeface (UiFontWeight::Regular)->getStringWidth ("MIDI ")
        + getCachedChineseTypeface()->getStringWidth (juce::String (juce::CharPointer_UTF8 ("\xe5\xaf\xbc\xe5\x85\xa5\xe6\x8f\x90\xe7\xa4\xba ")))
        + getInterTypeface (UiFontWeight::Regular)->getStringWidth ("48000 Hz");
    EXPECT_NEAR (ui->getStringWidth (mixed), expected, 1e-4);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    ui->getGlyphPositions (mixed, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), mixed.length());
    ASSERT_EQ (offsets.size(), mixed.length() + 1);
    EXPECT_NEAR (offsets.getLast(), expected, 1e-4);
    for (int i = 1; i < offsets.size(); ++i)
        EXPECT_GE (offsets[i], offsets[i - 1]);
    for (int i = 0; i < mixed.length(); ++i)
        if (mixed[i] != ' ')
        {
            juce::Path outline;
            EXPECT_TRUE (ui->getOutlineForGlyph (glyphs[i], outline) && ! outline.isEmpty()) << i;
        }

    // Fonts keep their face whatever their height.
    EXPECT_EQ (getUiFont (13.0f).getTypefacePtr(), getUiFont (27.0f).getTypefacePtr());
    EXPECT_EQ (fontForText ("Generate", 13.0f).getTypefacePtr(), getUiTypeface (UiFontWeight::Regular));
    EXPECT_FLOAT_EQ (getUiFont (13.0f).getHeight(), 13.0f);
    EXPECT_NE (getInterTypeface (UiFontWeight::SemiBold), getInterTypeface (UiFontWeight::Regular));
}

TEST (Fonts, ACollectionsFaceIsFoundByFamilyAndCutOutAsAFontOfItsOwn)
{
    const auto regular = interBytes ("InterRegular_ttf"), medium = interBytes ("InterMedium_ttf");
    const auto collection = collectionOf ({ regular, medium });

    const auto families = FontFile::faceFamilies (collection.getData(), collection.getSize());
    ASSERT_EQ (families.size(), 2u);
    EXPECT_TRUE (families[0].contains ("Inter"));
    EXPECT_EQ (FontFile::faceFamilies (regular.getData(), regular.getSize()).size(), 1u);
    EXPECT_EQ (FontFile::findFace (collection.getData(), collection.getSize(), "inter"), 0);
    EXPECT_EQ (FontFile::findFace (collection.getData(), collection.getSize(), "Noto Sans CJK SC"), -1);

    // The second face, cut out, is a font of its own that draws as the original.
    const auto second = FontFile::standaloneFace (collection.getData(), collection.getSize(), 1);
    ASSERT_TRUE (platform::canOpenFontFace (second.getData(), second.getSize()));
    auto cut = juce::Typeface::createSystemTypefaceFor (second.getData(), second.getSize());
    auto original = juce::Typeface::createSystemTypefaceFor (medium.getData(), medium.getSize());
    ASSERT_NE (cut, nullptr);
    EXPECT_EQ (cut->getStringWidth ("Report Issue"), original->getStringWidth ("Report Issue"));
    EXPECT_TRUE (draws (*cut, 'R'));
    EXPECT_TRUE (FontFile::standaloneFace (regular.getData(), regular.getSize(), 0) == regular);

    // Bytes that are no font, or a collection whose offsets point outside it.
    const juce::MemoryBlock truncated (collection.getData(), 40);
    juce::MemoryBlock pointingOutside (collection);
    static_cast<uint8_t*> (pointingOutside.getData())[12] = 0x7f;
    juce::MemoryBlock tableOutside (regular);
    static_cast<uint8_t*> (tableOutside.getData())[12 + 8] = 0x7f;
    const juce::MemoryBlock garbage ("ttcf\0\1\0\0\xff\xff\xff\xff", 12);
    const juce::MemoryBlock* bads[] = { &truncated, &pointingOutside, &tableOutside, &garbage };
    for (const auto* bad : bads)
    {
        EXPECT_TRUE (FontFile::faceFamilies (bad->getData(), bad->getSize()).empty());
        EXPECT_TRUE (FontFile::standaloneFace (bad->getData(), bad->getSize(), 0).isEmpty());
    }
    EXPECT_TRUE (FontFile::faceFamilies (nullptr, 100).empty());
}

TEST (Fonts, UnsuitableChineseFontFilesArePassedOverAndNamedOnceInTheLog)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto garbage = home.getChildFile ("garbage.ttf");
    garbage.replaceWithText ("not a font at all");
    const auto brokenTables = home.getChildFile ("broken-tables.ttf");
    {
        // A well-formed table directory over tables of noise: no font engine opens it.
        auto bytes = interBytes ("InterRegular_ttf");
        auto* b = static_cast<uint8_t*> (bytes.getData());
        for (size_t i = 400; i < bytes.getSize(); ++i)
            b[i] = static_cast<uint8_t> (i * 131);
        brokenTables.replaceWithData (bytes.getData(), bytes.getSize());
    }
    const auto latinOnly = home.getChildFile ("latin-only.ttc");
    const auto collection = collectionOf ({ interBytes ("InterRegular_ttf"), interBytes ("InterMedium_ttf") });
    latinOnly.replaceWithData (collection.getData(), collection.getSize());

    const std::vector<platform::FontFace> unsuitable {
        { home.getChildFile ("missing.ttc").getFullPathName(), {} },
        { home.getFullPathName(), {} }, // a folder
        { garbage.getFullPathName(), {} },
        { brokenTables.getFullPathName(), {} },
        { latinOnly.getFullPathName(), "Noto Sans CJK SC" }, // a collection without that face
        { latinOnly.getFullPathName(), "Inter" },            // a face without Han characters
    };
    auto& log = DiagnosticLog::getInstance();
    log.clear();
    EXPECT_EQ (chineseTypefaceFrom (unsuitable), nullptr);
    EXPECT_EQ (chineseTypefaceFrom (unsuitable), nullptr);
    const auto lines = log.getText();
    for (const auto& file : { garbage, brokenTables })
        EXPECT_EQ (lines.indexOf (file.getFullPathName()), lines.lastIndexOf (file.getFullPathName())) << "named once: " << lines;
    EXPECT_TRUE (lines.contains ("holds no face \"Noto Sans CJK SC\"")) << lines;
    EXPECT_TRUE (lines.contains ("has no Han characters")) << lines;
    EXPECT_FALSE (lines.contains ("missing.ttc")) << lines;
    EXPECT_EQ (lines.indexOf ("No Chinese font found"), lines.lastIndexOf ("No Chinese font found")) << lines;
    EXPECT_TRUE (lines.contains ("install the package fonts-noto-cjk")) << lines;

    // After them, a face that serves is taken.
    auto withDroid = unsuitable;
    withDroid.push_back ({ "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", {} });
    if (juce::File (withDroid.back().path).existsAsFile())
    {
        EXPECT_NE (chineseTypefaceFrom (withDroid), nullptr);
    }

    // With no Chinese face at all, a Chinese text still measures and draws: Latin in Inter,
    // Han as boxes.
    FallbackTypeface interOnly ("test", { getInterTypeface (UiFontWeight::Regular), nullptr });
    EXPECT_GT (interOnly.getStringWidth (juce::String (juce::CharPointer_UTF8 ("MIDI \xe5\xaf\xbc\xe5\x85\xa5"))), 0.0f);
}
