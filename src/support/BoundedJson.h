#pragma once

#include <juce_core/juce_core.h>

namespace tollbell
{

// JSON from outside the program (a project's saved state, a preference file, a release
// reply, a speech pack) is parsed only when its size and nesting stay within what such a
// text really holds. JUCE's parser recurses once per level, so a deeply nested text would
// overflow the stack of whichever thread reads it.
struct JsonBounds
{
    size_t maxBytes = 0;
    int maxDepth = 0;
};

// What each kind of outside JSON may be, in one place.
namespace JsonLimits
{
inline constexpr JsonBounds pluginState { 32u << 20, 8 };
inline constexpr JsonBounds userPreferences { 64 * 1024, 4 };
inline constexpr JsonBounds updatePreferences { 64 * 1024, 4 };
inline constexpr JsonBounds releaseReply { 1024 * 1024, 64 };
inline constexpr JsonBounds speechPackPayload { 64u << 20, 8 };
} // namespace JsonLimits

// The deepest nesting of arrays and objects in checked UTF-8 that keeps to strict JSON
// outside its strings; -1 for text that leaves strict JSON there (a single-quoted string,
// a comment, a bare word) or nests deeper than `limit` (counting stops at once). JUCE's
// parser accepts more than JSON (single-quoted strings among it), and brackets hidden in
// a form this check did not know would reach the parser uncounted, so such text is
// refused rather than measured.
int strictJsonNestingDepth (const char* utf8, size_t size, int limit);

// The parsed value, or a void var when the text is beyond the bounds or not JSON. The
// bytes pass the outside-text gate first.
juce::var parseBoundedJson (const void* bytes, size_t size, JsonBounds bounds);
juce::var parseBoundedJson (const juce::MemoryBlock& bytes, JsonBounds bounds);

// A JSON file of at most bounds.maxBytes; a void var when it is missing, larger or not JSON.
juce::var readBoundedJsonFile (const juce::File& file, JsonBounds bounds);

} // namespace tollbell
