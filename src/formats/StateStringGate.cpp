/*
 * Checks a JUCE state string's shape without decoding it: digits, a dot, then exactly the base64
 * length that the count needs.
 */
#include "formats/StateStringGate.h"

#include <cstdint>
#include <string_view>

namespace tollbell
{

namespace
{
// juce::MemoryBlock::toBase64Encoding's alphabet (its own order, not RFC 4648's).
constexpr std::string_view base64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
// At most ten digits keep the count below 10^10, so the uint64_t sum cannot overflow.
constexpr size_t maxCountDigits = 10;
} // namespace

bool isTakeableStateString (const void* data, size_t size, size_t maxStateBytes)
{
    if (data == nullptr || size == 0)
        return false;
    std::string_view text (static_cast<const char*> (data), size);
    // Only one trailing zero is stripped; any other zero fails the alphabet check.
    if (text.back() == '\0')
        text.remove_suffix (1);

    const auto dot = text.find ('.');
    if (dot == 0 || dot == std::string_view::npos || dot > maxCountDigits)
        return false;

    uint64_t count = 0;
    for (const char c : text.substr (0, dot))
    {
        if (c < '0' || c > '9')
            return false;
        count = count * 10 + static_cast<uint64_t> (c - '0');
    }
    if (count > maxStateBytes)
        return false;

    const auto encoded = text.substr (dot + 1);
    // Each character carries six bits, rounded up: a count of 4 bytes needs (32+5)/6 = 6
    // characters.
    if (encoded.size() != (count * 8 + 5) / 6)
        return false;
    return encoded.find_first_not_of (base64Alphabet) == std::string_view::npos;
}

} // namespace tollbell
