// The LV2 binary's entry point, compiled into the LV2 target only. JUCE's LV2 client is
// compiled with its `lv2_descriptor` renamed (see cmake/TollbellPlugin.cmake); this one
// hands out a copy of JUCE's descriptor that differs in one place: the state interface's
// restore checks the state string before JUCE's client decodes it (StateStringGate.h). A
// string that fails the check is refused with LV2_STATE_ERR_BAD_TYPE and the instance
// keeps the state it had; everything else reaches JUCE's client unchanged.
#undef lv2_descriptor

#include "formats/StateStringGate.h"
#include "support/BoundedJson.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" const LV2_Descriptor* tollbell_juce_lv2_descriptor (uint32_t index);

namespace
{
// The keys JUCE's client stores its state under: the plug-in's URI and ":StateString"
// (a program preset: ":Program", an atom:Int).
struct StateKeys
{
    LV2_URID state = 0, program = 0, atomString = 0, atomInt = 0;
};

// The keys of each live instance, mapped with the host's URID map when it was made.
std::mutex keysLock;
std::map<LV2_Handle, StateKeys> keysOfInstance;

const LV2_Descriptor& juceDescriptor() { return *tollbell_juce_lv2_descriptor (0); }

const LV2_URID_Map* findUridMap (const LV2_Feature* const* features)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*feature)->data);
    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
{
    auto* instance = juceDescriptor().instantiate (descriptor, rate, bundle, features);
    if (instance != nullptr)
        if (const auto* map = findUridMap (features))
        {
            const std::string uri = JucePlugin_LV2URI;
            const StateKeys keys { map->map (map->handle, (uri + ":StateString").c_str()), map->map (map->handle, (uri + ":Program").c_str()),
                                   map->map (map->handle, LV2_ATOM__String), map->map (map->handle, LV2_ATOM__Int) };
            const std::lock_guard<std::mutex> lock (keysLock);
            keysOfInstance[instance] = keys;
        }
    return instance;
}

void cleanup (LV2_Handle instance)
{
    {
        const std::lock_guard<std::mutex> lock (keysLock);
        keysOfInstance.erase (instance);
    }
    juceDescriptor().cleanup (instance);
}

const LV2_State_Interface& juceStateInterface()
{
    return *static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags,
                          const LV2_Feature* const* features)
{
    StateKeys keys;
    {
        const std::lock_guard<std::mutex> lock (keysLock);
        if (const auto found = keysOfInstance.find (instance); found != keysOfInstance.end())
            keys = found->second;
    }

    // What JUCE's client will read: a program preset first, else the state string.
    size_t size = 0;
    uint32_t type = 0, dataFlags = 0;
    const auto* program = keys.program != 0 ? retrieve (handle, keys.program, &size, &type, &dataFlags) : nullptr;
    const bool isProgram = program != nullptr && type == keys.atomInt && size == sizeof (int32_t);
    if (! isProgram && keys.state != 0)
    {
        const auto* text = retrieve (handle, keys.state, &size, &type, &dataFlags);
        if (text != nullptr && type == keys.atomString && ! tollbell::isTakeableStateString (text, size, tollbell::JsonLimits::pluginState.maxBytes))
            return LV2_STATE_ERR_BAD_TYPE;
    }
    return juceStateInterface().restore (instance, retrieve, handle, flags, features);
}

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
    {
        static const LV2_State_Interface gated { juceStateInterface().save, restore };
        return &gated;
    }
    return juceDescriptor().extension_data (uri);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || tollbell_juce_lv2_descriptor (0) == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor { juceDescriptor().URI,
                                             instantiate,
                                             juceDescriptor().connect_port,
                                             juceDescriptor().activate,
                                             juceDescriptor().run,
                                             juceDescriptor().deactivate,
                                             cleanup,
                                             extensionData };
    return &descriptor;
}
