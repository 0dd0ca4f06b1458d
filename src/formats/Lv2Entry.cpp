// The LV2 binary's entry point, compiled into the LV2 target only. JUCE's LV2 client is
// compiled with its `lv2_descriptor` renamed (see cmake/TollbellPlugin.cmake); this one
// hands out a copy of JUCE's descriptor that differs in one place: the state interface's
// restore checks the state string before JUCE's client decodes it (StateStringGate.h). A
// string that fails the check is refused with LV2_STATE_ERR_BAD_TYPE and the instance
// keeps the state it had; everything else reaches JUCE's client unchanged. And before each
// run it reads the beat within the bar from the host's last time:Position of the run, which
// JUCE's client passes over (HostPositionDetail.h).
#undef lv2_descriptor

#include "formats/HostPositionDetail.h"
#include "formats/StateStringGate.h"
#include "support/BoundedJson.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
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

// The records of a sequence's or an object's body, from `at` to `end` bytes into it: each a
// header whose atom says how many bytes follow, padded to 8 bytes (LV2's atom layout). A
// record that runs past the end ends the walk.
template <typename Record, typename Visit>
void forEachRecord (const void* body, uint32_t at, uint32_t end, const LV2_Atom& (*atomOf) (const Record&), Visit&& visit) noexcept
{
    const auto* bytes = static_cast<const uint8_t*> (body);
    while (at <= end && end - at >= sizeof (Record))
    {
        const auto& record = *reinterpret_cast<const Record*> (bytes + at);
        const uint32_t size = atomOf (record).size;
        if (size > end - at - sizeof (Record))
            return;
        visit (record);
        at += static_cast<uint32_t> ((sizeof (Record) + uint64_t { size } + 7u) & ~uint64_t { 7u });
    }
}

// An instance's position reading: the URIDs it needs, the host's event input and the record
// its processor reads.
struct PositionReader
{
    LV2_URID sequence = 0, object = 0, blank = 0, position = 0, barBeat = 0;
    LV2_URID atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0;
    uint32_t inputPort = UINT32_MAX; // the event input's port index
    std::atomic<const LV2_Atom_Sequence*> input { nullptr };
    tollbell::HostPositionDetail detail;

    // The last time:Position of the sequence, as JUCE's client takes it.
    void read() noexcept
    {
        detail.hasBarBeat = false;
        const auto* seq = input.load (std::memory_order_relaxed);
        if (seq == nullptr || seq->atom.type != sequence)
            return;
        forEachRecord<LV2_Atom_Event> (
            &seq->body, sizeof (LV2_Atom_Sequence_Body), seq->atom.size, [] (const LV2_Atom_Event& e) -> const LV2_Atom& { return e.body; },
            [this] (const LV2_Atom_Event& event)
            {
                if ((event.body.type == object || event.body.type == blank) && event.body.size >= sizeof (LV2_Atom_Object_Body))
                    readPosition (reinterpret_cast<const LV2_Atom_Object&> (event.body));
            });
    }

    void readPosition (const LV2_Atom_Object& obj) noexcept
    {
        if (obj.body.otype != position)
            return;
        std::optional<double> number;
        forEachRecord<LV2_Atom_Property_Body> (
            &obj.body, sizeof (LV2_Atom_Object_Body), obj.atom.size, [] (const LV2_Atom_Property_Body& p) -> const LV2_Atom& { return p.value; },
            [&] (const LV2_Atom_Property_Body& property)
            {
                if (property.key == barBeat)
                    number = numberOf (&property.value);
            });
        detail.hasBarBeat = number.has_value();
        detail.barBeat = number.value_or (0.0);
    }

    std::optional<double> numberOf (const LV2_Atom* atom) const noexcept
    {
        if (atom == nullptr)
            return std::nullopt;
        if (atom->type == atomFloat && atom->size >= sizeof (float))
            return reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
        if (atom->type == atomDouble && atom->size >= sizeof (double))
            return reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
        if (atom->type == atomInt && atom->size >= sizeof (int32_t))
            return reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
        if (atom->type == atomLong && atom->size >= sizeof (int64_t))
            return static_cast<double> (reinterpret_cast<const LV2_Atom_Long*> (atom)->body);
        return std::nullopt;
    }
};

// The live instances' readers, found from run and connect_port without a lock (a host may
// make an instance while another one runs). An instance beyond the table's size runs
// without one: its bar lines fall where the host's bar number changes.
struct ReaderSlot
{
    std::atomic<LV2_Handle> instance { nullptr };
    std::atomic<PositionReader*> reader { nullptr };
};
std::array<ReaderSlot, 512> readerSlots;
std::atomic<size_t> slotsInUse { 0 }; // the slots below this one have held a reader
std::mutex instantiateLock;           // one instance made at a time: the processor takes the offered record

PositionReader* readerOf (LV2_Handle instance) noexcept
{
    const auto used = slotsInUse.load (std::memory_order_acquire);
    for (size_t i = 0; i < used; ++i)
        if (readerSlots[i].instance.load (std::memory_order_acquire) == instance)
            return readerSlots[i].reader.load (std::memory_order_acquire);
    return nullptr;
}

// Both under instantiateLock; a slot's reader is stored before its instance is published.
void keepReader (LV2_Handle instance, std::unique_ptr<PositionReader> reader)
{
    for (size_t i = 0; i < readerSlots.size(); ++i)
        if (auto& slot = readerSlots[i]; slot.instance.load (std::memory_order_relaxed) == nullptr)
        {
            slot.reader.store (reader.release(), std::memory_order_relaxed);
            slot.instance.store (instance, std::memory_order_release);
            if (i + 1 > slotsInUse.load (std::memory_order_relaxed))
                slotsInUse.store (i + 1, std::memory_order_release);
            return;
        }
}

std::unique_ptr<PositionReader> dropReader (LV2_Handle instance) noexcept
{
    for (auto& slot : readerSlots)
        if (slot.instance.load (std::memory_order_relaxed) == instance)
        {
            slot.instance.store (nullptr, std::memory_order_release);
            return std::unique_ptr<PositionReader> (slot.reader.exchange (nullptr));
        }
    return nullptr;
}

std::unique_ptr<PositionReader> makeReader (const LV2_URID_Map& map)
{
    auto reader = std::make_unique<PositionReader>();
    auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };
    reader->sequence = urid (LV2_ATOM__Sequence);
    reader->object = urid (LV2_ATOM__Object);
    reader->blank = urid (LV2_ATOM__Blank);
    reader->position = urid (LV2_TIME__Position);
    reader->barBeat = urid (LV2_TIME__barBeat);
    reader->atomFloat = urid (LV2_ATOM__Float);
    reader->atomDouble = urid (LV2_ATOM__Double);
    reader->atomInt = urid (LV2_ATOM__Int);
    reader->atomLong = urid (LV2_ATOM__Long);
    return reader;
}

const LV2_URID_Map* findUridMap (const LV2_Feature* const* features)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*feature)->data);
    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
{
    const auto* map = findUridMap (features);
    auto reader = map != nullptr ? makeReader (*map) : nullptr;
    LV2_Handle instance = nullptr;
    {
        const std::lock_guard<std::mutex> lock (instantiateLock);
        tollbell::offerHostPositionDetail (reader != nullptr ? &reader->detail : nullptr);
        instance = juceDescriptor().instantiate (descriptor, rate, bundle, features);
        tollbell::takeOfferedHostPositionDetail(); // not taken when no processor was made
    }
    if (instance != nullptr && reader != nullptr && reader->detail.owner != nullptr)
    {
        // JUCE's client numbers the audio ports first, then the event input.
        const auto* owner = reader->detail.owner;
        reader->inputPort = static_cast<uint32_t> (owner->getTotalNumInputChannels() + owner->getTotalNumOutputChannels());
        const std::lock_guard<std::mutex> lock (instantiateLock);
        keepReader (instance, std::move (reader));
    }
    if (instance != nullptr)
        if (map != nullptr)
        {
            const std::string uri = JucePlugin_LV2URI;
            const StateKeys keys { map->map (map->handle, (uri + ":StateString").c_str()), map->map (map->handle, (uri + ":Program").c_str()),
                                   map->map (map->handle, LV2_ATOM__String), map->map (map->handle, LV2_ATOM__Int) };
            const std::lock_guard<std::mutex> lock (keysLock);
            keysOfInstance[instance] = keys;
        }
    return instance;
}

void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    if (auto* reader = readerOf (instance); reader != nullptr && port == reader->inputPort)
        reader->input.store (static_cast<const LV2_Atom_Sequence*> (data), std::memory_order_relaxed);
    juceDescriptor().connect_port (instance, port, data);
}

void run (LV2_Handle instance, uint32_t samples)
{
    if (auto* reader = readerOf (instance))
        reader->read();
    juceDescriptor().run (instance, samples);
}

void cleanup (LV2_Handle instance)
{
    {
        const std::lock_guard<std::mutex> lock (keysLock);
        keysOfInstance.erase (instance);
    }
    // The processor reads its record until JUCE's client deletes it.
    std::unique_ptr<PositionReader> reader;
    {
        const std::lock_guard<std::mutex> lock (instantiateLock);
        reader = dropReader (instance);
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
    static const LV2_Descriptor descriptor { juceDescriptor().URI,        instantiate, connectPort,  juceDescriptor().activate, run,
                                             juceDescriptor().deactivate, cleanup,     extensionData };
    return &descriptor;
}
