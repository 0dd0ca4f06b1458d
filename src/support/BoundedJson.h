#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string_view>

namespace tollbell
{

// JSON from outside the program (a project's saved state, a preference file, a release
// reply, a speech pack) is read by a strict parser of our own choosing, never by
// juce::JSON: JUCE's parser accepts more than JSON (single-quoted strings, a '-' before
// any character) and recurses once per level, so a crafted text would overflow the stack
// of whichever thread reads it. Ours is iterative (no stack per level), refuses anything
// that is not strict JSON, and stops as soon as the text leaves the bounds of what such a
// text really holds; only then is the juce::var built, level by level without recursion.
struct JsonBounds
{
    size_t maxBytes = 0;
    int maxDepth = 0;
    // The longest string or member name, in UTF-8 bytes after unescaping.
    size_t maxStringBytes = 4096;
    // Members of one object (a juce::DynamicObject looks its names up one by one, so an
    // object of a million members would take hours to build).
    size_t maxObjectMembers = 256;
    // Values of the whole text (every number, string, array and object).
    size_t maxValues = 4096;
};

// What each kind of outside JSON may be, in one place.
namespace JsonLimits
{
// A project's state: render settings and the recorded timeline (up to 100,000 bars, each
// with its tempo, signature and sample entries, and markers of 256 characters).
inline constexpr JsonBounds pluginState { 32u << 20, 8, 64 * 1024, 256, 4u << 20 };
inline constexpr JsonBounds userPreferences { 64 * 1024, 4, 4096, 256, 4096 };
inline constexpr JsonBounds updatePreferences { 64 * 1024, 4, 4096, 256, 4096 };
// A release service's reply: release notes can be long, assets many.
inline constexpr JsonBounds releaseReply { 1024 * 1024, 64, 1024 * 1024, 1024, 64 * 1024 };
// A speech pack's payload: a manifest of a few hundred entries and its atoms as hex text
// (about 31 MB inflated for the larger voice; the atoms' text is taken as it is read, see
// JsonStringTaker).
inline constexpr JsonBounds speechPackPayload { 64u << 20, 8, 16u << 20, 1u << 16, 1u << 16 };
} // namespace JsonLimits

// Offered every string that is a member of an object, with the name the object has in its
// parent ("" at the top) and the member's name. Returns true when it took the text, which
// then stays out of the parsed value (a speech pack's atoms are decoded as they are read,
// so their text never exists twice).
using JsonStringTaker = std::function<bool (std::string_view objectName, std::string_view memberName, std::string_view text)>;

// The parsed value, or a void var when the text is beyond the bounds or not strict JSON.
// Strings pass the outside-text gate. Numbers become int, int64 or double as juce::JSON
// makes them; a surrogate pair is one code point; an empty member name is left out (a
// juce::Identifier cannot be empty); a repeated name keeps its last value.
juce::var parseBoundedJson (const void* bytes, size_t size, JsonBounds bounds);
juce::var parseBoundedJson (const juce::MemoryBlock& bytes, JsonBounds bounds);
// Reads the text from a stream (an inflating one, say) without holding it whole.
juce::var parseBoundedJson (juce::InputStream& text, JsonBounds bounds, const JsonStringTaker& taker = {});

// A JSON file of at most bounds.maxBytes; a void var when it is missing, larger or not JSON.
juce::var readBoundedJsonFile (const juce::File& file, JsonBounds bounds);

} // namespace tollbell
