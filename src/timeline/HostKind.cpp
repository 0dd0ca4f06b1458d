#include "timeline/HostKind.h"

#include <cstring>

namespace tollbell
{

const char* hostShortName (HostKind kind) noexcept
{
    switch (kind)
    {
    case HostKind::Logic: return "logic";
    case HostKind::Cubase: return "cubase";
    case HostKind::ProTools: return "protools";
    case HostKind::Generic: return "generic";
    }
    return "generic";
}

const char* hostRecordEngineId (HostKind kind) noexcept
{
    switch (kind)
    {
    case HostKind::Logic: return "logic-dense-repair-v5";
    case HostKind::Cubase: return "cubase-rec-deferred-v5";
    case HostKind::ProTools: return "protools-aax-v1";
    case HostKind::Generic: return "cubase-rec-deferred-v5";
    }
    return "generic";
}

std::optional<LinuxHost> linuxHostFor (const juce::String& programPath, const juce::String& wrapper)
{
    // Ardour's programs: ardour-7.3.0~ds0 (and ardour7, ardour8), its headless hardour and
    // the Lua session tool, which live in an ardour folder. Its VST3 host reports the
    // position in quarter notes, the tempo and the signature every block, and in place of
    // the last bar start the bar's number times four (measured in Ardour 7.3 with a tempo
    // and metre change): the bar starts are followed from the signature. Its LV2 host,
    // through JUCE's LV2 client, reports the sample, the tempo, the signature and a bar
    // number counted from 0, and no position in quarter notes: the position is integrated
    // from the samples, and then the bar starts are followed the same way.
    struct Known
    {
        const char* names[2]; // a program's or folder's name (lower case), with any version after it; the second may be null
        LinuxHost vst3, lv2;
    };
    static const Known known[] = {
        { { "ardour", "hardour" }, { "ardour", "ardour-vst3-v1", true, true }, { "ardour", "ardour-lv2-v1", true, true, true } },
        { { "reaper", nullptr }, { "reaper", "unmeasured", false }, { "reaper", "unmeasured", false } },
        { { "bitwig-studio", "bitwig" }, { "bitwig", "unmeasured", false }, { "bitwig", "unmeasured", false } },
        { { "qtractor", nullptr }, { "qtractor", "unmeasured", false }, { "qtractor", "unmeasured", false } },
    };
    // "ardour", "ardour8", "ardour-7.3.0~ds0", "ardour7-lua": the name, then nothing or a
    // version (a digit, or a separator and a digit) and whatever follows it; not
    // "ardour-sessions" or "myardour", which are a user's names.
    auto isHostName = [] (const juce::String& name, const char* hostName)
    {
        if (! name.startsWith (hostName))
            return false;
        const auto rest = name.substring (static_cast<int> (std::strlen (hostName)));
        if (rest.isEmpty() || juce::CharacterFunctions::isDigit (rest[0]))
            return true;
        return rest.length() >= 2 && juce::String ("-_.").containsChar (rest[0]) && juce::CharacterFunctions::isDigit (rest[1]);
    };
    // The program's name first, then the folder it lives in (Ardour's tools live in an
    // ardour folder under other names); never the rest of the path.
    const juce::File program (programPath);
    for (const auto& name : { program.getFileName().toLowerCase(), program.getParentDirectory().getFileName().toLowerCase() })
        for (const auto& host : known)
            for (const auto* hostName : host.names)
                if (hostName != nullptr && isHostName (name, hostName))
                    return wrapper == "VST3" ? host.vst3 : host.lv2;
    return std::nullopt;
}

} // namespace tollbell
