#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

namespace tollbell::test
{

// One run of the command line in this process: its exit code and what it printed.
struct CliRun
{
    int code;
    juce::String out, err;
};

inline CliRun runCli (const juce::StringArray& args)
{
    juce::MemoryOutputStream out, err;
    const int code = cli::run (args, out, err);
    return { code, out.toString(), err.toString() };
}

// The test's HOME (a fresh folder for every test).
inline juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

} // namespace tollbell::test
