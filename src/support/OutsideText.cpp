#include "support/OutsideText.h"

#include "platform/RegularFile.h"

#include <limits>

#include <cstring>

namespace tollbell
{

namespace
{
constexpr char replacementCharacter[] = "\xef\xbf\xbd";

// The number of continuation bytes a lead byte announces, and the range its first
// continuation byte must lie in (which rules out overlong forms, surrogates and code
// points above U+10FFFF); -1 for a byte that cannot start a sequence.
struct LeadByte
{
    int continuationBytes = -1;
    unsigned char firstLow = 0x80, firstHigh = 0xbf;
};

LeadByte leadByte (unsigned char c)
{
    if (c >= 0xc2 && c <= 0xdf)
        return { 1 };
    if (c == 0xe0)
        return { 2, 0xa0, 0xbf };
    if (c == 0xed)
        return { 2, 0x80, 0x9f };
    if (c >= 0xe1 && c <= 0xef)
        return { 2 };
    if (c == 0xf0)
        return { 3, 0x90, 0xbf };
    if (c >= 0xf1 && c <= 0xf3)
        return { 3 };
    if (c == 0xf4)
        return { 3, 0x80, 0x8f };
    return {};
}
} // namespace

std::string checkedUtf8 (const void* bytes, size_t size)
{
    std::string out;
    if (bytes == nullptr)
        return out;
    const auto* s = static_cast<const unsigned char*> (bytes);
    size_t i = 0;
    if (size >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
        i = 3; // a byte-order mark is not part of the text

    out.reserve (size - i);
    while (i < size && s[i] != 0)
    {
        const auto c = s[i];
        if (c < 0x80)
        {
            out += static_cast<char> (c);
            ++i;
            continue;
        }

        // A sequence is taken whole or replaced whole: its longest well-formed start
        // becomes one U+FFFD and reading goes on after it.
        const auto lead = leadByte (c);
        size_t length = 1;
        if (lead.continuationBytes > 0)
            while (length <= static_cast<size_t> (lead.continuationBytes) && i + length < size)
            {
                const auto next = s[i + length];
                const auto low = length == 1 ? lead.firstLow : static_cast<unsigned char> (0x80);
                const auto high = length == 1 ? lead.firstHigh : static_cast<unsigned char> (0xbf);
                if (next < low || next > high)
                    break;
                ++length;
            }

        if (lead.continuationBytes > 0 && length == static_cast<size_t> (lead.continuationBytes) + 1)
            out.append (reinterpret_cast<const char*> (s + i), length);
        else
            out += replacementCharacter;
        i += length;
    }
    return out;
}

juce::String textFromOutside (const void* bytes, size_t size)
{
    const auto checked = checkedUtf8 (bytes, size);
    return juce::String (juce::CharPointer_UTF8 (checked.c_str()));
}

juce::String textFromOutside (const char* zeroTerminated)
{
    return zeroTerminated == nullptr ? juce::String() : textFromOutside (zeroTerminated, std::strlen (zeroTerminated));
}

juce::String textFromOutside (const juce::String& unchecked)
{
    // The raw storage ends with a zero byte whatever it holds; its bytes are read up to
    // there, never through JUCE's decoder.
    const auto* raw = unchecked.getCharPointer().getAddress();
    return textFromOutside (raw, std::strlen (raw));
}

std::optional<juce::MemoryBlock> readOutsideFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;
    const auto limit = static_cast<int64_t> (std::min<size_t> (maxBytes, static_cast<size_t> (std::numeric_limits<int64_t>::max() - 1)));
    if (platform::readRegularFile (file, limit, bytes) != platform::FileReadProblem::none)
        return std::nullopt;
    return bytes;
}

} // namespace tollbell
