#include "support/BoundedJson.h"

namespace tollbell
{

int jsonNestingDepth (const char* utf8, size_t size, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = utf8[i];
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            deepest = std::max (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

juce::var parseBoundedJson (const char* utf8, size_t size, JsonBounds bounds)
{
    if (utf8 == nullptr || size == 0 || size > bounds.maxBytes || size > static_cast<size_t> (std::numeric_limits<int>::max())
        || jsonNestingDepth (utf8, size, bounds.maxDepth) > bounds.maxDepth)
        return {};

    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (utf8, static_cast<int> (size)), parsed).failed())
        return {};
    return parsed;
}

juce::var parseBoundedJson (const juce::String& text, JsonBounds bounds)
{
    const auto* utf8 = text.toRawUTF8();
    return parseBoundedJson (utf8, std::strlen (utf8), bounds);
}

} // namespace tollbell
