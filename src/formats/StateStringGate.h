#pragma once

#include <cstddef>

namespace tollbell
{

// A saved state as JUCE stores it in text: "<byte count>.<base64 of the bytes>" (the LV2
// client's state string with its terminating zero, the Standalone's "filterState" setting).
// JUCE decodes it before any of our code runs and sizes its block from the count alone, so a negative count aborts the host (std::bad_alloc) and a
// huge one allocates gigabytes. A state string passes on only when it is that form
// exactly: a count of digits no larger than `maxStateBytes`, then exactly as many
// characters of JUCE's base64 alphabet as that count needs, and nothing after them but
// the zero.
bool isTakeableStateString (const void* data, size_t size, size_t maxStateBytes);

} // namespace tollbell
