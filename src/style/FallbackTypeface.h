#pragma once

#include <juce_graphics/juce_graphics.h>

#include <unordered_map>
#include <vector>

namespace tollbell
{

// A typeface made of several: every character is drawn by the first member that has a
// glyph for it, so a text mixing Latin, Han and symbols is set in runs, each in a face
// that draws it (JUCE 7 has no font fallback of its own). A character no member has is
// drawn by the first member (its missing-glyph box). Members keep their own kerning within
// a run; metrics (ascent, descent) are the first member's.
//
// Any font made from it (labels, buttons, menus, text editors while editing, tooltips,
// table cells) draws every text this way. Glyph numbers carry the member's index in their
// top bits. Thread-safe: the lookups of which member draws a character are locked.
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (const juce::String& name, std::vector<juce::Typeface::Ptr> members);

    // Whether `typeface` draws `c` with a glyph of its own (not its missing-glyph box).
    static bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar c);

    // The member that draws `c`: the first that has it, else 0.
    int memberFor (juce::juce_wchar c);
    const std::vector<juce::Typeface::Ptr>& getMembers() const noexcept { return members; }

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

    // Told of each glyph a renderer asks for (a glyph cache asks once per glyph and size):
    // the member that draws it, the height of its ink and the font's height, in pixels. For
    // measuring what the windows draw; none by default. Called on the drawing thread.
    using GlyphObserver = void (*) (const juce::Typeface& member, float inkHeight, float fontHeight);
    static void setGlyphObserver (GlyphObserver observer) noexcept;

private:
    static constexpr int memberShift = 24;
    static constexpr int glyphMask = (1 << memberShift) - 1;

    template <typename RunHandler>
    void forEachRun (const juce::String& text, RunHandler&& handle);

    std::vector<juce::Typeface::Ptr> members;
    std::unordered_map<juce::juce_wchar, int> memberOfCharacter;
    juce::SpinLock lookupLock;
};

} // namespace tollbell
