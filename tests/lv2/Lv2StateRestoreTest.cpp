// The built LV2 binary, loaded as an LV2 host loads it (dlopen, lv2_descriptor, the state
// interface), restored from state strings a crafted project could hold. Each restore runs
// in a child process of its own, so an input that aborts the host fails its own line.
// A plain program (no JUCE of its own beside the plug-in's).
//   tollbell_lv2_state_test path/to/libTollbell.so
#include "Lv2TestHost.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace lv2host;

// Runs `body` in a child; true when it exited with 0.
template <typename Body>
bool inChild (Body body)
{
    std::fflush (nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit (body() ? 0 : 3);
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

int failures = 0;

void expect (bool ok, const std::string& what)
{
    std::printf ("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    failures += ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s path/to/libTollbell.so\n", argv[0]);
        return 2;
    }
    const char* binary = argv[1];

    // A state the plug-in saved comes back (the check passes what JUCE's client writes).
    expect (inChild (
                [&]
                {
                    const auto plugin = instantiate (binary);
                    if (plugin.instance == nullptr || plugin.state == nullptr)
                        return false;
                    StoredState saved;
                    if (plugin.state->save (plugin.instance, store, &saved, 0, nullptr) != LV2_STATE_SUCCESS || saved.bytes.empty())
                        return false;
                    const bool restored = plugin.state->restore (plugin.instance, retrieve, &saved, 0, nullptr) == LV2_STATE_SUCCESS;
                    plugin.descriptor->cleanup (plugin.instance);
                    return restored;
                }),
            "a saved state is restored");

    // Crafted state strings: each refused, the host still running.
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "negative size prefix", std::string ("-1.AAAA") + '\0' },
        { "minus nine, four bytes in all", std::string ("-9.") + '\0' },
        { "size past the state cap", std::string ("4000000000.") + std::string (16, 'A') + '\0' },
        { "size past 64 bits", std::string ("99999999999999999999999.A") + '\0' },
        { "size with no data", std::string ("33554432.") + '\0' },
        { "no size", std::string (".AAAA") + '\0' },
        { "no dot", std::string ("12") + '\0' },
        { "bytes after the zero", std::string ("3.AAAA") + '\0' + "xyz" },
        { "not base64", std::string ("3.A\xff\xfe\xfd") + '\0' },
    };
    for (const auto& c : cases)
        expect (inChild (
                    [&]
                    {
                        const auto plugin = instantiate (binary);
                        if (plugin.instance == nullptr || plugin.state == nullptr)
                            return false;
                        StoredState crafted { c.text, urid (LV2_ATOM__String) };
                        const auto status = plugin.state->restore (plugin.instance, retrieve, &crafted, 0, nullptr);
                        plugin.descriptor->cleanup (plugin.instance);
                        return status == LV2_STATE_ERR_BAD_TYPE;
                    }),
                std::string ("refused, host running: ") + c.name);

    std::printf ("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
