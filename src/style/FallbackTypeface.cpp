/*
 * Combines several typefaces into one that draws each character with the first member that has a
 * glyph for it. Text is split into runs of consecutive characters served by the same member, and
 * each run is measured or laid out by that member. Glyph numbers from a member are tagged with its
 * index in the upper bits, so outline and edge-table requests can be routed back to it. The
 * character-to-member choice is cached behind a spin lock. A process-wide observer, when set,
 * receives each rendered glyph's transformed height.
 */
#include "style/FallbackTypeface.h"

#include <atomic>
#include <cmath>

namespace tollbell
{

namespace
{
// A private-use code point no UI face draws: its shape is the face's missing-glyph box.
constexpr juce::juce_wchar noCharacter = 0x10FFFD;

// Whitespace, control characters below 0x20 and U+200B to U+200F never choose a member, so they do
// not split runs.
bool drawsNothing (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c) || c < 0x20 || (c >= 0x200B && c <= 0x200F); }

juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    juce::Path outline;
    // A character that maps to anything other than exactly one glyph, or to a glyph without an
    // outline, gets an empty result.
    if (glyphs.size() != 1 || ! typeface.getOutlineForGlyph (glyphs[0], outline))
        return {};
    return outline.toString();
}
} // namespace

FallbackTypeface::FallbackTypeface (const juce::String& typefaceName, std::vector<juce::Typeface::Ptr> membersIn)
    : juce::Typeface (typefaceName, "Regular")
{
    // Null members are skipped. The size check comes before each push, so at most 128 members are
    // kept.
    for (auto& member : membersIn)
        if (member != nullptr && members.size() <= static_cast<size_t> (0x7f))
            members.push_back (std::move (member));
}

bool FallbackTypeface::hasGlyph (juce::Typeface& typeface, juce::juce_wchar c)
{
    const auto outline = outlineOf (typeface, c);
    // A member has the glyph when the outline is non-empty and differs from the outline it gives
    // the never-drawn code point, that is, its missing-glyph box.
    return outline.isNotEmpty() && outline != outlineOf (typeface, noCharacter);
}

int FallbackTypeface::memberFor (juce::juce_wchar c)
{
    // With one member or none, every character goes to member 0 without a lookup.
    if (members.size() < 2)
        return 0;
    {
        // The lock is not held during the glyph search. Two threads may search for the same
        // character, and emplace keeps whichever answer was stored first.
        const juce::SpinLock::ScopedLockType lock (lookupLock);
        if (const auto found = memberOfCharacter.find (c); found != memberOfCharacter.end())
            return found->second;
    }
    // When no member has the glyph, member 0 is used, and that answer is cached too.
    int chosen = 0;
    for (size_t i = 0; i < members.size(); ++i)
        if (hasGlyph (*members[i], c))
        {
            chosen = static_cast<int> (i);
            break;
        }
    const juce::SpinLock::ScopedLockType lock (lookupLock);
    memberOfCharacter.emplace (c, chosen);
    return chosen;
}

template <typename RunHandler>
void FallbackTypeface::forEachRun (const juce::String& text, RunHandler&& handle)
{
    // Characters that draw nothing (spaces) stay in the run around them.
    auto start = text.getCharPointer();
    int runMember = -1;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto here = p;
        const auto c = p.getAndAdvance();
        // Skipped characters do not end a run, so a space between two characters of one member
        // stays in their run, and leading spaces join the first real run.
        if (drawsNothing (c))
            continue;
        const int member = memberFor (c);
        if (runMember < 0)
            runMember = member;
        else if (member != runMember)
        {
            handle (runMember, juce::String (start, here));
            start = here;
            runMember = member;
        }
    }
    // Text made only of non-drawing characters leaves runMember at -1, so it goes to member 0.
    if (start.isNotEmpty())
        handle (std::max (runMember, 0), juce::String (start));
}

// Metrics come from the first member; fixed defaults apply when there are no members.
float FallbackTypeface::getAscent() const { return members.empty() ? 0.8f : members.front()->getAscent(); }
float FallbackTypeface::getDescent() const { return members.empty() ? 0.2f : members.front()->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return members.empty() ? 1.0f : members.front()->getHeightToPointsFactor(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;
    if (! members.empty())
        forEachRun (text, [&] (int member, const juce::String& run) { width += members[static_cast<size_t> (member)]->getStringWidth (run); });
    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // The leading 0 offset is always added, so empty text or an empty member list yields one
    // offset and no glyphs.
    xOffsets.add (0.0f);
    if (members.empty())
        return;
    float x = 0.0f;
    forEachRun (text,
                [&] (int member, const juce::String& run)
                {
                    juce::Array<int> runGlyphs;
                    juce::Array<float> runOffsets;
                    members[static_cast<size_t> (member)]->getGlyphPositions (run, runGlyphs, runOffsets);
                    for (int i = 0; i < runGlyphs.size(); ++i)
                    {
                        // The member index goes above memberShift and the member's own glyph id is
                        // masked to glyphMask; e.g. member 1, glyph 42 becomes (1 << memberShift)
                        // | 42.
                        glyphs.add ((member << memberShift) | (runGlyphs[i] & glyphMask));
                        // Each member's offsets start at 0 for its own run, so they are shifted by
                        // the width of the runs before it. runOffsets[i + 1] is where glyph i
                        // ends.
                        xOffsets.add (x + runOffsets[i + 1]);
                    }
                    // The run's last offset is its width and advances x for the next run.
                    x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
                });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // The member index is decoded from the upper bits; an index beyond the member list returns
    // false.
    const auto member = static_cast<size_t> (glyphNumber >> memberShift);
    return member < members.size() && members[member]->getOutlineForGlyph (glyphNumber & glyphMask, path);
}

namespace
{
// A plain function pointer held atomically, so it can be replaced while glyphs render on another
// thread.
std::atomic<FallbackTypeface::GlyphObserver> glyphObserver { nullptr };
}

void FallbackTypeface::setGlyphObserver (GlyphObserver observer) noexcept { glyphObserver = observer; }

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    const auto member = static_cast<size_t> (glyphNumber >> memberShift);
    if (member >= members.size())
        return nullptr;
    // The observer receives the member, the glyph's height after the transform, and the
    // transform's mat11 scale, before the edge table is built.
    if (const auto observer = glyphObserver.load())
    {
        juce::Path outline;
        if (members[member]->getOutlineForGlyph (glyphNumber & glyphMask, outline) && ! outline.isEmpty())
            observer (*members[member], outline.getBoundsTransformed (transform).getHeight(), std::abs (transform.mat11));
    }
    return members[member]->getEdgeTableForGlyph (glyphNumber & glyphMask, transform, fontHeight);
}

} // namespace tollbell
