#pragma once

#include <juce_core/juce_core.h>

namespace tollbell
{

// JSON from outside the program (a project's saved state, a preference file, a speech
// pack) is parsed only when its size and nesting stay within what such a file really
// holds. JUCE's parser recurses once per level, so a deeply nested text would overflow
// the stack of whichever thread reads it.
struct JsonBounds
{
    size_t maxBytes = 0;
    int maxDepth = 0;
};

// The deepest nesting of arrays and objects, strings skipped; stops counting (and
// answers more than `limit`) as soon as `limit` is passed.
int jsonNestingDepth (const char* utf8, size_t size, int limit);

// The parsed value, or a void var when the text is beyond the bounds or not JSON.
juce::var parseBoundedJson (const char* utf8, size_t size, JsonBounds bounds);
juce::var parseBoundedJson (const juce::String& text, JsonBounds bounds);

} // namespace tollbell
