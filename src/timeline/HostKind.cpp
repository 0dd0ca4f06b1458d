#include "timeline/HostKind.h"

#include <cstring>
#include <iterator>

namespace tollbell
{

namespace
{
constexpr HostTraits family (HostKind kind, const char* name, const char* engine, DisplayBarRule displayBar, PlaybackGate gate, bool recordsPasses,
                             bool keepsDensePasses) noexcept
{
    HostTraits t;
    t.kind = kind;
    t.shortName = name;
    t.recordEngineId = engine;
    t.displayBar = displayBar;
    t.playbackGate = gate;
    t.previewFollowsStartOffset = true;
    t.keepsDensePasses = keepsDensePasses;
    t.recordsPasses = recordsPasses;
    t.passEngineId = engine;
    return t;
}
} // namespace

HostTraits HostTraits::of (HostKind kind) noexcept
{
    using R = DisplayBarRule;
    using G = PlaybackGate;
    // One row per family, in the order of HostKind's values. Only Steinberg hosts record a
    // pass; the others take their timeline from a MIDI file.
    static constexpr HostTraits families[] = {
        family (HostKind::Logic, "logic", "logic-dense-repair-v5", R::TimelineThenHostCountIn, G::UntilProjectEnd, false, false),
        family (HostKind::Cubase, "cubase", "cubase-rec-deferred-v5", R::TimelineFirst, G::FromBarOne, true, true),
        family (HostKind::ProTools, "protools", "protools-aax-v1", R::HostCountFirst, G::FromBarOne, false, false),
        family (HostKind::Generic, "generic", "cubase-rec-deferred-v5", R::TimelineFirst, G::FromBarOne, false, false),
    };
    const auto index = static_cast<int32_t> (kind);
    if (index < 0 || index >= static_cast<int32_t> (std::size (families)))
        return {};
    return families[index];
}

const char* hostShortName (HostKind kind) noexcept { return HostTraits::of (kind).shortName; }

const char* hostRecordEngineId (HostKind kind) noexcept { return HostTraits::of (kind).recordEngineId; }

std::optional<HostTraits> linuxHostFor (const juce::String& programPath, const juce::String& wrapper)
{
    // Ardour's programs: ardour-7.3.0~ds0 (and ardour7, ardour8), its headless hardour and
    // the Lua session tool, which live in an ardour folder. Its VST3 host reports the
    // position in quarter notes, the tempo and the signature every block, and in place of
    // the last bar start the bar's number times four (measured in Ardour 7.3 with a tempo
    // and metre change): the bar starts are followed from the signature. Its LV2 host,
    // through JUCE's LV2 client, reports the sample, the tempo, the signature and a bar
    // number counted from 0, and no position in quarter notes: the position is integrated
    // from the samples, put where the beat within the bar of its position says (the LV2
    // entry reads it; JUCE's client does not), and then the bar starts are followed the same
    // way. That beat's whole part counts the signature's beats and its fraction quarter notes
    // (in 6/8 it runs 4.0 … 4.5, then 5.0 … 5.5). Its windows around the editor take the
    // editor's size when they attach it as the smallest they may be (Ardour 7.3: the VST3's
    // corner could not shrink the editor, the host undid it at once; the LV2's window frame
    // could not be made smaller either).
    struct Measured
    {
        const char* engineId;
        bool recordsPasses, followBarStarts, quarterNotesFromSamples, barBeatFractionInQuarters, windowNeverBelowAttachedSize;
    };
    struct Known
    {
        const char* name;     // used in diagnostics
        const char* names[2]; // a program's or folder's name (lower case), with any version after it; the second may be null
        Measured vst3, lv2;
    };
    static const Known known[] = {
        { "ardour",
          { "ardour", "hardour" },
          { "ardour-vst3-v1", true, true, false, false, true },
          { "ardour-lv2-v1", true, true, true, true, true } },
        { "reaper", { "reaper", nullptr }, { "unmeasured", false, false, false, false, false }, { "unmeasured", false, false, false, false, false } },
        { "bitwig",
          { "bitwig-studio", "bitwig" },
          { "unmeasured", false, false, false, false, false },
          { "unmeasured", false, false, false, false, false } },
        { "qtractor",
          { "qtractor", nullptr },
          { "unmeasured", false, false, false, false, false },
          { "unmeasured", false, false, false, false, false } },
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
    auto traitsOf = [&wrapper] (const Known& host)
    {
        const auto& measured = wrapper == "VST3" ? host.vst3 : host.lv2;
        auto traits = HostTraits::of (HostKind::Generic);
        traits.linuxName = host.name;
        traits.recordsPasses = measured.recordsPasses;
        traits.passEngineId = measured.engineId;
        traits.followBarStarts = measured.followBarStarts;
        traits.quarterNotesFromSamples = measured.quarterNotesFromSamples;
        traits.barBeatFractionInQuarters = measured.barBeatFractionInQuarters;
        traits.windowNeverBelowAttachedSize = measured.windowNeverBelowAttachedSize;
        return traits;
    };
    // The program's name first, then the folder it lives in (Ardour's tools live in an
    // ardour folder under other names); never the rest of the path.
    const juce::File program (programPath);
    for (const auto& name : { program.getFileName().toLowerCase(), program.getParentDirectory().getFileName().toLowerCase() })
        for (const auto& host : known)
            for (const auto* hostName : host.names)
                if (hostName != nullptr && isHostName (name, hostName))
                    return traitsOf (host);
    return std::nullopt;
}

} // namespace tollbell
