#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tollbell
{

// The one gate through which bytes from outside the program (files, a project's saved
// state, HTTP bodies, MIDI meta texts, dropped paths, command-line arguments) become a
// juce::String. JUCE's UTF-8 reader trusts its input: a lead byte without its
// continuation bytes makes it step over the terminating zero and read past the buffer.
// So every malformed sequence (a stray continuation byte, a truncated or overlong
// sequence, a surrogate, a code point above U+10FFFF) is replaced by U+FFFD before any
// JUCE string operation sees the text. The text ends at the first zero byte, as a C
// string does.

// The checked bytes: well-formed UTF-8 without a zero byte.
std::string checkedUtf8 (const void* bytes, size_t size);

juce::String textFromOutside (const void* bytes, size_t size);
// A zero-terminated C string (a command-line argument).
juce::String textFromOutside (const char* zeroTerminated);
// A string that JUCE made from outside bytes without checking them (a dropped path).
juce::String textFromOutside (const juce::String& unchecked);

// The bytes of a file of at most maxBytes (an outside file is read whole only when it is
// no larger than what such a file really holds); nothing when it is missing, not a regular
// file (a device, a pipe, a folder), larger or unreadable.
std::optional<juce::MemoryBlock> readOutsideFile (const juce::File& file, size_t maxBytes);

} // namespace tollbell
