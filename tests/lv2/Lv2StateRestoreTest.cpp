// The built LV2 binary, loaded as an LV2 host loads it (dlopen, lv2_descriptor, the state
// interface), restored from state strings a crafted project could hold. Each restore runs
// in a child process of its own, so an input that aborts the host fails its own line.
// A plain program (no JUCE of its own beside the plug-in's).
//   tollbell_lv2_state_test path/to/libTollbell.so
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::string pluginUri = "https://tollbell.invalid/plugins/tollbell";

std::vector<std::string> uris;

LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID> (i + 1);
    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

LV2_URID urid (const std::string& uri) { return mapUri (nullptr, uri.c_str()); }

// The one value the host hands back: the state string under the plug-in's state key.
struct StoredState
{
    std::string bytes;
    uint32_t type = 0;
};

const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto* stored = static_cast<const StoredState*> (handle);
    if (key != urid (pluginUri + ":StateString"))
        return nullptr;
    *size = stored->bytes.size();
    *type = stored->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored->bytes.data();
}

LV2_State_Status store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto* stored = static_cast<StoredState*> (handle);
    if (key == urid (pluginUri + ":StateString"))
        *stored = { std::string (static_cast<const char*> (value), size), type };
    return LV2_STATE_SUCCESS;
}

struct Plugin
{
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
};

Plugin instantiate (const char* binary)
{
    auto* library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", binary, dlerror());
        return {};
    }
    const auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)> (dlsym (library, "lv2_descriptor"));
    Plugin plugin;
    plugin.descriptor = entry != nullptr ? entry (0) : nullptr;
    if (plugin.descriptor == nullptr)
        return {};

    static LV2_URID_Map map { nullptr, mapUri };
    static int32_t maxBlock = 1024;
    static LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    static LV2_Feature mapFeature { LV2_URID__map, &map };
    static LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    static LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    static const LV2_Feature* features[] { &mapFeature, &bounded, &optionsFeature, nullptr };

    const std::string bundle = std::string (binary).substr (0, std::string (binary).rfind ('/') + 1);
    plugin.instance = plugin.descriptor->instantiate (plugin.descriptor, 48000.0, bundle.c_str(), features);
    plugin.state = static_cast<const LV2_State_Interface*> (plugin.descriptor->extension_data (LV2_STATE__interface));
    return plugin;
}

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
