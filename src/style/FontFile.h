#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tollbell::FontFile
{

// The faces of an OpenType or TrueType file, read from its bytes: a single font has one
// face, a collection (.ttc) several. JUCE 7 opens only the first face of font bytes and
// never lists a collection's faces, so a collection's face is reached by cutting it out
// as a standalone font. Every offset is checked against the bytes: a truncated or
// malformed file gives no faces, never a read outside them.

// The family names (name IDs 1 and 16, every platform's) of each face; nothing for bytes
// that are no font.
std::vector<juce::StringArray> faceFamilies (const void* data, size_t size);

// The face whose family names include `family` (case-insensitive), or -1.
int findFace (const void* data, size_t size, const juce::String& family);

// Face `index` as the bytes of a standalone font (a single font's bytes unchanged); empty
// when there is no such face or its tables lie outside the bytes.
juce::MemoryBlock standaloneFace (const void* data, size_t size, int index);

} // namespace tollbell::FontFile
