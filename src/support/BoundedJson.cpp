#include "support/BoundedJson.h"

#include "support/OutsideText.h"

#include <string_view>

namespace tollbell
{

namespace
{
// What strict JSON allows between its strings: structure, numbers and the three words.
bool isStrictJsonOutsideStrings (char c)
{
    static constexpr std::string_view allowed = " \t\n\r{}[]:,-+.0123456789eE"
                                                "truefalsn";
    return c != '\0' && allowed.find (c) != std::string_view::npos;
}
} // namespace

int strictJsonNestingDepth (const char* utf8, size_t size, int limit)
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
        else if (! isStrictJsonOutsideStrings (c))
            return -1;
        else if (c == '[' || c == '{')
        {
            deepest = std::max (deepest, ++depth);
            if (deepest > limit)
                return -1;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

juce::var parseBoundedJson (const void* bytes, size_t size, JsonBounds bounds)
{
    if (bytes == nullptr || size == 0 || size > bounds.maxBytes || size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    const auto checked = checkedUtf8 (bytes, size);
    if (strictJsonNestingDepth (checked.data(), checked.size(), bounds.maxDepth) < 0)
        return {};

    juce::var parsed;
    if (juce::JSON::parse (juce::String (juce::CharPointer_UTF8 (checked.c_str())), parsed).failed())
        return {};
    return parsed;
}

juce::var parseBoundedJson (const juce::MemoryBlock& bytes, JsonBounds bounds) { return parseBoundedJson (bytes.getData(), bytes.getSize(), bounds); }

juce::var readBoundedJsonFile (const juce::File& file, JsonBounds bounds)
{
    const auto bytes = readOutsideFile (file, bounds.maxBytes);
    return bytes ? parseBoundedJson (*bytes, bounds) : juce::var();
}

} // namespace tollbell
