/*
 * Loads a built LV2 binary with dlopen, takes its first descriptor and instantiates it at 48 kHz
 * with three features: a URID map backed by a process-wide string list, a bounded block length,
 * and a 1024-sample maxBlockLength option. The store and retrieve callbacks keep only the value
 * under the plug-in URI plus ":StateString", inside a StoredState passed as the handle. A test can
 * therefore save through the state interface and later restore from that same StoredState. A
 * failed load or a missing descriptor returns an empty Plugin.
 */
#pragma once

// A minimal LV2 host for the tests that load the built binary (no JUCE of its own): URIDs,
// the state callbacks, the plug-in's instance.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lv2host
{
inline const std::string pluginUri = "https://tollbell.invalid/plugins/tollbell";

// URIDs are index plus one into this list, so 0 is never handed out; the list is shared by the
// whole process and grows with each new URI.
inline std::vector<std::string> uris;

inline LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    // A linear search: mapping "a" gives 1, then "b" gives 2, and "a" again gives 1.
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID> (i + 1);
    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

inline LV2_URID urid (const std::string& uri) { return mapUri (nullptr, uri.c_str()); }

// The one value the host hands back: the state string under the plug-in's state key.
struct StoredState
{
    std::string bytes;
    uint32_t type = 0;
};

inline const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto* stored = static_cast<const StoredState*> (handle);
    // Any other key gets nullptr, and the out-parameters are left untouched.
    if (key != urid (pluginUri + ":StateString"))
        return nullptr;
    *size = stored->bytes.size();
    *type = stored->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored->bytes.data();
}

inline LV2_State_Status store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto* stored = static_cast<StoredState*> (handle);
    // Other keys are dropped but still reported as stored successfully.
    if (key == urid (pluginUri + ":StateString"))
        *stored = { std::string (static_cast<const char*> (value), size), type };
    return LV2_STATE_SUCCESS;
}

struct Plugin
{
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
};

inline Plugin instantiate (const char* binary)
{
    auto* library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", binary, dlerror());
        return {};
    }
    const auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)> (dlsym (library, "lv2_descriptor"));
    Plugin plugin;
    plugin.library = library;
    plugin.descriptor = entry != nullptr ? entry (0) : nullptr;
    if (plugin.descriptor == nullptr)
        return {};

    // Static so that the features outlive this call while the instance may still point at them;
    // every Plugin shares them.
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

    // Keeps the folder with its trailing slash; with no '/' in the path, rfind's npos plus one
    // wraps to 0 and the bundle is empty.
    const std::string bundle = std::string (binary).substr (0, std::string (binary).rfind ('/') + 1);
    plugin.instance = plugin.descriptor->instantiate (plugin.descriptor, 48000.0, bundle.c_str(), features);
    plugin.state = static_cast<const LV2_State_Interface*> (plugin.descriptor->extension_data (LV2_STATE__interface));
    return plugin;
}

} // namespace lv2host
