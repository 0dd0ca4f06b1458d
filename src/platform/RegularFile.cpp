/*
 * Reads a whole file or stream into memory under a size cap, and sorts paths into missing, regular
 * file, folder or other. Both readers go through readChunks, which takes a read callback. This
 * lets the POSIX path (a descriptor opened non-blocking and rechecked with fstat) and the JUCE
 * stream path share one cap and one growth rule. readRegularFile reports why a read failed as a
 * FileReadProblem.
 */
#include "platform/RegularFile.h"

#include <algorithm>

#if JUCE_MAC || JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tollbell::platform
{

namespace
{
constexpr int64_t chunkBytes = 64 * 1024;

// Reads what `read` hands out into `bytes` until it ends (0) or fails (negative), never past
// maxBytes + 1. The block grows by doubling: a source that hands out a few bytes at a time
// (a slow device, a pipe) costs no more than one that hands out everything at once.
template <typename Read>
bool readChunks (Read&& read, int64_t maxBytes, juce::MemoryBlock& bytes, bool& failed)
{
    failed = false;
    // Reading one byte past the cap is how an oversized source is detected: with maxBytes 100 the
    // loop stops at 101 bytes and the function returns false. A negative cap acts as 0.
    const int64_t limit = std::max<int64_t> (maxBytes, 0) + 1;
    int64_t total = 0;
    bytes.setSize (static_cast<size_t> (std::min (chunkBytes, limit)));
    while (total < limit)
    {
        if (total == static_cast<int64_t> (bytes.getSize()))
            bytes.setSize (static_cast<size_t> (std::min (limit, total * 2)));
        // Each read asks for no more than one chunk, the bytes left before the limit, or the free
        // room in the block.
        const auto wanted = static_cast<int> (std::min<int64_t> ({ chunkBytes, limit - total, static_cast<int64_t> (bytes.getSize()) - total }));
        const auto got = read (static_cast<char*> (bytes.getData()) + total, wanted);
        if (got < 0)
        {
            failed = true;
            bytes.reset();
            return false;
        }
        if (got == 0)
            break;
        total += got;
    }
    // Trims the block to what was read, so on success it holds exactly the source's bytes.
    bytes.setSize (static_cast<size_t> (total));
    return total <= maxBytes;
}
} // namespace

bool readAtMost (juce::InputStream& stream, int64_t maxBytes, juce::MemoryBlock& bytes)
{
    bool failed = false;
    return readChunks ([&stream] (char* into, int wanted) { return static_cast<int64_t> (stream.read (into, wanted)); }, maxBytes, bytes, failed);
}

#if JUCE_MAC || JUCE_LINUX || JUCE_BSD

PathKind kindOf (const juce::File& file)
{
    struct stat info
    {
    };
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return PathKind::missing;
    if (S_ISREG (info.st_mode))
        return PathKind::regularFile;
    return S_ISDIR (info.st_mode) ? PathKind::folder : PathKind::other;
}

FileReadProblem readRegularFile (const juce::File& file, int64_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    switch (kindOf (file))
    {
    case PathKind::missing: return FileReadProblem::notFound;
    case PathKind::folder:
    case PathKind::other: return FileReadProblem::notRegular;
    case PathKind::regularFile: break;
    }

    // O_NONBLOCK keeps open from hanging if the path became a FIFO after the stat. fstat on the
    // opened descriptor then checks again that it is a regular file.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileReadProblem::notFound : FileReadProblem::cannotRead;

    struct stat opened
    {
    };
    if (::fstat (fd, &opened) != 0 || ! S_ISREG (opened.st_mode))
    {
        ::close (fd);
        return FileReadProblem::notRegular;
    }
    // st_size refuses a large file without reading it. The chunked read still enforces the cap if
    // the file grows in the meantime.
    if (opened.st_size > maxBytes)
    {
        ::close (fd);
        return FileReadProblem::tooLarge;
    }

    bool failed = false;
    const bool fits = readChunks (
        [fd] (char* into, int wanted) -> int64_t
        {
            for (;;)
            {
                const auto got = ::read (fd, into, static_cast<size_t> (wanted));
                // A read interrupted by a signal is retried; any other error reaches readChunks as
                // a negative count.
                if (got >= 0 || errno != EINTR)
                    return got;
            }
        },
        maxBytes, bytes, failed);
    ::close (fd);
    if (failed)
        return FileReadProblem::cannotRead;
    return fits ? FileReadProblem::none : FileReadProblem::tooLarge;
}

#else

PathKind kindOf (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return PathKind::missing;
    if (file.isDirectory())
        return PathKind::folder;
    return file.existsAsFile() ? PathKind::regularFile : PathKind::other;
}

FileReadProblem readRegularFile (const juce::File& file, int64_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    // Classification here uses JUCE's file queries, and the stream feeds the same chunked loop
    // through readAtMost.
    if (kindOf (file) != PathKind::regularFile)
        return kindOf (file) == PathKind::missing ? FileReadProblem::notFound : FileReadProblem::notRegular;
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return FileReadProblem::cannotRead;
    return readAtMost (stream, maxBytes, bytes) ? FileReadProblem::none : FileReadProblem::tooLarge;
}

#endif

} // namespace tollbell::platform
