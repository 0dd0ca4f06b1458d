/*
 * Entry point of the command-line tool: it turns every argument after the program name into text,
 * runs the command against stdout and stderr wrapped as JUCE output streams, flushes both streams,
 * and returns the command's exit code.
 */
#include "CommandLine.h"

#include "support/OutsideText.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// Writes to a C stream as it goes.
class StdStream : public juce::OutputStream
{
public:
    explicit StdStream (FILE* f)
        : file (f)
    {
    }
    void flush() override { std::fflush (file); }
    // Seeking is refused, so the stream only moves forward.
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t size) override
    {
        // Counts the bytes asked for, even when fwrite writes fewer.
        position += static_cast<juce::int64> (size);
        return std::fwrite (data, 1, size, file) == size;
    }

private:
    FILE* file;
    juce::int64 position = 0;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager for the framework's singletons
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (tollbell::textFromOutside (argv[i]));

    StdStream out (stdout), err (stderr);
    const int code = tollbell::cli::run (args, out, err);
    out.flush();
    err.flush();
    return code;
}
