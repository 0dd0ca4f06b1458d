#include "style/UiFonts.h"

#include "platform/PlatformServices.h"
#include "style/UiAssets.h"

#include <unordered_map>

namespace tollbell
{

namespace
{
struct TypefaceCache
{
    juce::Typeface::Ptr inter[3];
    juce::Typeface::Ptr chinese;
};

TypefaceCache& typefaceCache()
{
    static auto* cache = new TypefaceCache(); // kept until the process ends
    return *cache;
}

const char* interResource (UiFontWeight weight)
{
    switch (weight)
    {
    case UiFontWeight::SemiBold: return "InterSemiBold_ttf";
    case UiFontWeight::Medium: return "InterMedium_ttf";
    case UiFontWeight::Regular: break;
    }
    return "InterRegular_ttf";
}

// The first installed family of the platform's fallback list (the first name when none
// is installed: the platform then resolves it on its own).
juce::String fallbackFamily()
{
    static const juce::String family = []
    {
        const auto installed = juce::Font::findAllTypefaceNames();
        const auto wanted = platform::uiFallbackFamilies();
        for (const auto& name : wanted)
            if (installed.contains (name))
                return name;
        return wanted[0];
    }();
    return family;
}

juce::Typeface::Ptr chineseFromFamilies()
{
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto& family : platform::chineseFontFamilies())
        if (installed.contains (family))
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (juce::Font (family, 12.0f, juce::Font::plain)); typeface != nullptr)
                return typeface;
    return nullptr;
}

juce::Typeface::Ptr chineseFromFiles()
{
    for (const auto& path : platform::chineseFontFiles())
    {
        const juce::File file (path);
        if (! file.existsAsFile())
            continue;
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes) || bytes.isEmpty())
            continue;
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize()); typeface != nullptr)
            return typeface;
    }
    return nullptr;
}
} // namespace

juce::Typeface::Ptr getInterTypeface (UiFontWeight weight)
{
    auto& slot = typefaceCache().inter[static_cast<int> (weight)];
    if (slot == nullptr)
        if (const auto resource = embeddedResource (interResource (weight)); resource.data != nullptr)
            slot = juce::Typeface::createSystemTypefaceFor (resource.data, static_cast<size_t> (resource.size));
    if (slot != nullptr || weight == UiFontWeight::Regular)
        return slot;
    return getInterTypeface (weight == UiFontWeight::SemiBold ? UiFontWeight::Medium : UiFontWeight::Regular);
}

juce::Typeface::Ptr getCachedChineseTypeface()
{
    auto& slot = typefaceCache().chinese;
    if (slot == nullptr)
        slot = chineseFromFamilies();
    if (slot == nullptr)
        slot = chineseFromFiles();
    return slot;
}

juce::Font getUiFont (float height, UiFontWeight weight)
{
    auto typeface = getInterTypeface (weight);
    if (typeface == nullptr)
        typeface = getCachedChineseTypeface();
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (fallbackFamily(), height, juce::Font::plain);
}

juce::Font getCjkUiFont (float height)
{
    if (auto typeface = getCachedChineseTypeface(); typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (fallbackFamily(), height, juce::Font::plain);
}

juce::Font getMonoDisplayFont (float height, int styleFlags) { return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, styleFlags); }

bool containsCjk (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // CJK symbols and punctuation, kana, CJK ideographs (and extension A), compatibility
        // ideographs, full-width forms.
        if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
            || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F))
            return true;
    }
    return false;
}

namespace
{
// Whether Inter draws a character (and not its missing-glyph box). Message thread; each
// character is looked up once.
bool interDraws (juce::juce_wchar c)
{
    static std::unordered_map<juce::juce_wchar, bool> known;
    if (const auto found = known.find (c); found != known.end())
        return found->second;
    bool draws = true;
    if (auto inter = getInterTypeface (UiFontWeight::Regular); inter != nullptr && c > 0x7E)
    {
        juce::Path notdef, outline;
        inter->getOutlineForGlyph (0x10FFFD, notdef);
        inter->getOutlineForGlyph (static_cast<int> (c), outline);
        draws = ! outline.isEmpty() && outline.toString() != notdef.toString();
    }
    known.emplace (c, draws);
    return draws;
}

bool interDrawsAll (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! juce::CharacterFunctions::isWhitespace (c) && ! interDraws (c))
            return false;
    return true;
}
} // namespace

juce::Font fontForText (const juce::String& text, float height, UiFontWeight weight)
{
    // The Chinese face (it carries Latin too) sets any text with a character Inter lacks.
    // It has one weight: a weighted text keeps its weight only in Inter.
    return containsCjk (text) || ! interDrawsAll (text) ? getCjkUiFont (height) : getUiFont (height, weight);
}

} // namespace tollbell
