#include "style/UiFonts.h"

#include "platform/PlatformServices.h"
#include "style/FallbackTypeface.h"
#include "style/FontFile.h"
#include "style/UiAssets.h"
#include "support/DiagnosticLog.h"
#include "support/OutsideText.h"

#include <map>
#include <set>

namespace tollbell
{

namespace
{
// A Chinese font file beyond this is not one (Noto Sans CJK's collection is about 20 MB).
constexpr size_t maxFontFileBytes = 64 * 1024 * 1024;
constexpr juce::juce_wchar hanProbe = 0x4E2D; // 中

struct TypefaceCache
{
    juce::Typeface::Ptr inter[3];
    juce::Typeface::Ptr chinese;
    juce::Typeface::Ptr ui[3], cjk;
    std::map<int, juce::Typeface::Ptr> mono;
    // Faces found wanting (reported once each, never read again) and whether the absence of
    // any Chinese face was reported.
    std::set<juce::String> refusedFaces;
    bool reportedNoChineseFace = false;
};

TypefaceCache& typefaceCache()
{
    static auto* cache = new TypefaceCache(); // kept until the process ends
    return *cache;
}

// The embedded Inter face of a weight, and the weight's name.
struct WeightFace
{
    const char* resource;
    const char* name;
};

WeightFace weightFace (UiFontWeight weight)
{
    switch (weight)
    {
    case UiFontWeight::SemiBold: return { "InterSemiBold_ttf", "SemiBold" };
    case UiFontWeight::Medium: return { "InterMedium_ttf", "Medium" };
    case UiFontWeight::Regular: break;
    }
    return { "InterRegular_ttf", "Regular" };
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

// One face of a font file as a typeface with Han glyphs; none (with the reason) otherwise.
// A missing file is no problem to report: most of the list is missing on any one system.
juce::Typeface::Ptr chineseFaceFrom (const platform::FontFace& face, juce::String& problem)
{
    const juce::File file (face.path);
    if (! file.existsAsFile())
        return nullptr;
    const auto read = readOutsideFile (file, maxFontFileBytes);
    if (! read || read->isEmpty())
    {
        problem = "cannot be read";
        return nullptr;
    }
    const auto& bytes = *read;
    int index = 0;
    if (face.family.isNotEmpty())
    {
        index = FontFile::findFace (bytes.getData(), bytes.getSize(), face.family);
        if (index < 0)
        {
            problem = "holds no face \"" + face.family + "\"";
            return nullptr;
        }
    }
    const auto faceBytes = FontFile::standaloneFace (bytes.getData(), bytes.getSize(), index);
    if (faceBytes.isEmpty() || ! platform::canOpenFontFace (faceBytes.getData(), faceBytes.getSize()))
    {
        problem = "is no font the system can open";
        return nullptr;
    }
    auto typeface = juce::Typeface::createSystemTypefaceFor (faceBytes.getData(), faceBytes.getSize());
    if (typeface == nullptr || ! FallbackTypeface::hasGlyph (*typeface, hanProbe))
    {
        problem = "has no Han characters";
        return nullptr;
    }
    return typeface;
}

} // namespace

juce::Typeface::Ptr chineseTypefaceFrom (const std::vector<platform::FontFace>& faces)
{
    auto& cache = typefaceCache();
    for (const auto& face : faces)
    {
        const auto key = face.path + "#" + face.family;
        if (cache.refusedFaces.count (key) > 0)
            continue;
        juce::String problem;
        if (auto typeface = chineseFaceFrom (face, problem); typeface != nullptr)
            return typeface;
        if (problem.isNotEmpty())
        {
            cache.refusedFaces.insert (key);
            DiagnosticLog::getInstance().log ("Chinese font " + face.path + " " + problem + "; trying the next", "app");
        }
    }
    if (! cache.reportedNoChineseFace)
    {
        cache.reportedNoChineseFace = true;
        DiagnosticLog::getInstance().log ("No Chinese font found: Chinese texts show empty boxes; install " + platform::chineseFontInstallHint(),
                                          "app");
    }
    return nullptr;
}

namespace
{
// A typeface of the given faces in order (the missing ones left out). Every UI font has
// the Chinese face among them: it is kept in `slot` once that face is known, and without
// one the next call searches again.
juce::Typeface::Ptr composite (juce::Typeface::Ptr& slot, const juce::String& name, std::vector<juce::Typeface::Ptr> members)
{
    if (slot != nullptr)
        return slot;
    if (std::all_of (members.begin(), members.end(), [] (const juce::Typeface::Ptr& m) { return m == nullptr; }))
        return nullptr;
    juce::Typeface::Ptr made = new FallbackTypeface (name, std::move (members));
    if (typefaceCache().chinese != nullptr)
        slot = made;
    return made;
}

// The platform's monospaced face when it draws Latin letters and digits (on a Linux desktop
// the default can resolve to a face without them); none otherwise.
juce::Typeface::Ptr latinMonospacedFace (int styleFlags)
{
    auto typeface = juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, styleFlags));
    for (auto c : { juce::juce_wchar ('A'), juce::juce_wchar ('g'), juce::juce_wchar ('0'), juce::juce_wchar ('|') })
        if (typeface == nullptr || ! FallbackTypeface::hasGlyph (*typeface, c))
            return nullptr;
    return typeface;
}
} // namespace

juce::Typeface::Ptr getInterTypeface (UiFontWeight weight)
{
    auto& slot = typefaceCache().inter[static_cast<int> (weight)];
    if (slot == nullptr)
        if (const auto resource = embeddedResource (weightFace (weight).resource); resource.data != nullptr)
            slot = juce::Typeface::createSystemTypefaceFor (resource.data, static_cast<size_t> (resource.size));
    if (slot != nullptr || weight == UiFontWeight::Regular)
        return slot;
    return getInterTypeface (weight == UiFontWeight::SemiBold ? UiFontWeight::Medium : UiFontWeight::Regular);
}

juce::Typeface::Ptr getCachedChineseTypeface()
{
    auto& slot = typefaceCache().chinese;
    if (slot == nullptr)
        slot = chineseTypefaceFrom (platform::chineseFontFaces());
    return slot;
}

juce::Typeface::Ptr getUiTypeface (UiFontWeight weight)
{
    auto chinese = getCachedChineseTypeface();
    return composite (typefaceCache().ui[static_cast<int> (weight)], juce::String ("Tollbell UI ") + weightFace (weight).name,
                      { getInterTypeface (weight), chinese });
}

juce::Font getUiFont (float height, UiFontWeight weight)
{
    if (auto typeface = getUiTypeface (weight); typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (fallbackFamily(), height, juce::Font::plain);
}

juce::Font getCjkUiFont (float height)
{
    auto chinese = getCachedChineseTypeface();
    if (auto typeface = composite (typefaceCache().cjk, "Tollbell UI Chinese", { chinese, getInterTypeface (UiFontWeight::Regular) });
        typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (fallbackFamily(), height, juce::Font::plain);
}

juce::Font getMonoDisplayFont (float height, int styleFlags)
{
    const int style = styleFlags & (juce::Font::bold | juce::Font::italic);
    auto chinese = getCachedChineseTypeface();
    const auto weight = (style & juce::Font::bold) != 0 ? UiFontWeight::SemiBold : UiFontWeight::Regular;
    if (auto typeface = composite (typefaceCache().mono[style], "Tollbell Mono " + juce::String (style),
                                   { latinMonospacedFace (style), getInterTypeface (weight), chinese });
        typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, styleFlags);
}

float readableHeight (const juce::String& text, float height, float scale)
{
    return containsCjk (text) ? std::max (height, leastCjkHeight * scale) : height;
}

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

juce::Font fontForText (const juce::String&, float height, UiFontWeight weight)
{
    // Every UI font sets each character in the first of its faces that draws it.
    return getUiFont (height, weight);
}

} // namespace tollbell
