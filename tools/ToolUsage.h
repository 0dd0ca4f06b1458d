#pragma once

// What every program of the project answers before it reads its arguments: --help (or -h)
// prints its usage on standard output, --version its name and version; both end with 0.
// Without a version defined (a tool built without the plug-in's code) only --help counts.
#include <cstdio>
#include <cstring>

namespace tollbell::tools
{

// True when the arguments asked for the usage or the version, which are then printed.
inline bool answeredHelpOrVersion (int argc, char** argv, const char* program, const char* usage)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::fputs (usage, stdout);
            return true;
        }
        if (std::strcmp (argv[i], "--version") == 0)
        {
#ifdef TOLLBELL_VERSION_STRING
            std::printf ("%s %s (build %s)\n", program, TOLLBELL_VERSION_STRING, TOLLBELL_BUILD_NUMBER);
#else
            std::printf ("%s\n", program);
#endif
            return true;
        }
    }
    return false;
}

} // namespace tollbell::tools
