#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tollbell::platform
{

// Why a file could not be read whole.
enum class FileReadProblem
{
    none,
    notFound,
    notRegular, // a device, a pipe, a socket or a folder (a symbolic link is followed)
    cannotRead,
    tooLarge
};

// Reads a whole regular file of at most `maxBytes` into `bytes`. What the path names is
// checked before it is opened, so a FIFO or a device is refused without a read; it is then
// opened without blocking (a FIFO put in its place in between is refused, never waited on)
// and checked again, and read to at most `maxBytes` + 1 bytes whatever size it claims (a
// file still growing, a special file that reads as a regular one).
FileReadProblem readRegularFile (const juce::File& file, int64_t maxBytes, juce::MemoryBlock& bytes);

// Reads `stream` to its end into `bytes`, never more than `maxBytes` + 1 bytes, whatever
// length it claims: false when it holds more than `maxBytes`.
bool readAtMost (juce::InputStream& stream, int64_t maxBytes, juce::MemoryBlock& bytes);

// What the path names, without opening it: a regular file (after following links),
// something else that exists, or nothing.
enum class PathKind
{
    missing,
    regularFile,
    folder,
    other // a device, a pipe, a socket
};
PathKind kindOf (const juce::File& file);

} // namespace tollbell::platform
