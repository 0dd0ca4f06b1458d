#pragma once

#include <cstddef>

namespace tollbell
{

// The LV2 state as JUCE's LV2 client stores it: "<byte count>.<base64 of the bytes>" with
// its terminating zero. The client decodes it before any of our code runs and sizes its
// block from the count alone, so a negative count aborts the host (std::bad_alloc) and a
// huge one allocates gigabytes. A state string passes on only when it is that form
// exactly: a count of digits no larger than `maxStateBytes`, then exactly as many
// characters of JUCE's base64 alphabet as that count needs, and nothing after them but
// the zero.
bool isTakeableLv2StateString (const void* data, size_t size, size_t maxStateBytes);

} // namespace tollbell
