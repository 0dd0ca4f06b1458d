// What a path may name when a file is read whole: only a regular file is opened, and never
// more than the cap is read, whatever the file claims. A device, a FIFO, a link to either or
// a folder is refused without a read (a FIFO would block the reader for as long as nobody
// writes to it; /dev/zero would fill memory). Any thread; no GUI.
#include "platform/RegularFile.h"
#include "support/ScopedUiLanguage.h"
#include "timeline/MidiTimelineImporter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tollbell;
using namespace tollbell::platform;
using namespace tollbell::test;

namespace
{
struct Scratch
{
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }

    juce::File fifo (const char* name) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        return file;
    }
    juce::File link (const char* name, const juce::File& target) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (target.createSymbolicLink (file, true));
        return file;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("regular-file", "");
};

// A stream that never ends and claims to be empty, as a device read through a stream does.
struct EndlessStream : juce::InputStream
{
    juce::int64 getTotalLength() override { return 0; }
    bool isExhausted() override { return false; }
    int read (void* into, int bytes) override
    {
        std::memset (into, 'M', static_cast<size_t> (bytes));
        handedOut += bytes;
        return bytes;
    }
    juce::int64 getPosition() override { return handedOut; }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 handedOut = 0;
};
} // namespace

TEST (RegularFile, OnlyARegularFileWithinTheCapIsRead)
{
    const Scratch scratch;
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    const auto sparse = scratch.folder.getChildFile ("huge.mid");
    {
        juce::FileOutputStream out (sparse);
        out.setPosition (20 * 1024 * 1024);
        out.writeByte (1);
    }

    struct Case
    {
        const char* name;
        juce::File file;
        FileReadProblem expected;
    };
    const Case cases[] = {
        { "the example song", song, FileReadProblem::none },
        { "a link to it", scratch.link ("song-link.mid", song), FileReadProblem::none },
        { "/dev/zero", juce::File ("/dev/zero"), FileReadProblem::notRegular },
        { "/dev/urandom behind a .mid link", scratch.link ("random.mid", juce::File ("/dev/urandom")), FileReadProblem::notRegular },
        { "a FIFO nobody writes to", scratch.fifo ("fifo.mid"), FileReadProblem::notRegular },
        { "a link to a FIFO", scratch.link ("fifo-link.mid", scratch.fifo ("fifo2.mid")), FileReadProblem::notRegular },
        { "a folder", scratch.folder, FileReadProblem::notRegular },
        { "a missing file", scratch.folder.getChildFile ("missing.mid"), FileReadProblem::notFound },
        { "a dangling link", scratch.link ("dangling.mid", scratch.folder.getChildFile ("gone.mid")), FileReadProblem::notFound },
        { "20 MB", sparse, FileReadProblem::tooLarge },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        EXPECT_EQ (readRegularFile (c.file, MidiTimelineImporter::maxFileBytes, bytes), c.expected) << c.name;
        EXPECT_LE (bytes.getSize(), static_cast<size_t> (MidiTimelineImporter::maxFileBytes) + 1) << c.name;
        if (c.expected == FileReadProblem::none)
        {
            EXPECT_EQ (static_cast<juce::int64> (bytes.getSize()), song.getSize()) << c.name;
        }
    }
}

TEST (RegularFile, AStreamIsReadToTheCapWhateverLengthItClaims)
{
    EndlessStream endless;
    juce::MemoryBlock bytes;
    EXPECT_FALSE (readAtMost (endless, 1000, bytes));
    EXPECT_EQ (bytes.getSize(), 1001u);
    EXPECT_EQ (endless.handedOut, 1001);

    juce::MemoryInputStream small ("MThd", 4, false);
    EXPECT_TRUE (readAtMost (small, 4, bytes));
    EXPECT_EQ (bytes.getSize(), 4u);
}

// Dropped on the editor or given to the command line: the import answers at once, naming
// the file, in both languages.
TEST (RegularFile, TheMidiImportNamesWhatIsNotAFile)
{
    const Scratch scratch;
    const auto fifo = scratch.fifo ("stalled.mid");
    const auto zero = scratch.link ("zero.mid", juce::File ("/dev/zero"));
    {
        EnglishUi english;
        for (const auto& file : { fifo, zero })
        {
            const auto result = MidiTimelineImporter::buildFromFile (file, 48000.0);
            EXPECT_FALSE (result.timeline.has_value());
            EXPECT_EQ (result.errorMessage,
                       "\"" + file.getFileName() + "\" is not a file that can be read (a device, a pipe or a folder); choose a MIDI file");
        }
        EndlessStream endless;
        EXPECT_EQ (MidiTimelineImporter::buildFromStream (endless, 48000.0).errorMessage, "Invalid MIDI file format");
        EXPECT_LE (endless.handedOut, MidiTimelineImporter::maxFileBytes + 1);
    }
    ChineseUi chinese;
    EXPECT_TRUE (MidiTimelineImporter::buildFromFile (zero, 48000.0).errorMessage.contains ("zero.mid"));
    EXPECT_TRUE (MidiTimelineImporter::buildFromFile (zero, 48000.0).errorMessage.contains (juce::String::fromUTF8 ("不是可读取的文件")));
}
