/*
 * Works out which host the plug-in runs in and what that host's traits are. hostKindFor looks a
 * JUCE host type up in a fixed table. detectHostKind applies that lookup to the running process.
 * detectHost first tries to name a Linux host by its executable path, but only for VST3 and LV2
 * builds; when that gives nothing, it falls back to the traits of the family JUCE reports.
 */
#include "processor/HostDetection.h"

namespace tollbell
{

// A linear scan of a fixed table where the first match wins: SteinbergNuendo4 gives Cubase and
// AvidProTools gives ProTools, while any type not listed gives Generic.
HostKind hostKindFor (juce::PluginHostType::HostType type) noexcept
{
    using T = juce::PluginHostType::HostType;
    struct Family
    {
        T type;
        HostKind kind;
    };
    // Every host type JUCE tells apart that is not a generic host: Logic, every Steinberg
    // host, Pro Tools.
    static constexpr Family families[] = {
        { T::AppleLogic, HostKind::Logic },
        { T::SteinbergCubase4, HostKind::Cubase },
        { T::SteinbergCubase5, HostKind::Cubase },
        { T::SteinbergCubase5Bridged, HostKind::Cubase },
        { T::SteinbergCubase6, HostKind::Cubase },
        { T::SteinbergCubase7, HostKind::Cubase },
        { T::SteinbergCubase8, HostKind::Cubase },
        { T::SteinbergCubase8_5, HostKind::Cubase },
        { T::SteinbergCubase9, HostKind::Cubase },
        { T::SteinbergCubase9_5, HostKind::Cubase },
        { T::SteinbergCubase10, HostKind::Cubase },
        { T::SteinbergCubase10_5, HostKind::Cubase },
        { T::SteinbergCubaseGeneric, HostKind::Cubase },
        { T::SteinbergNuendo3, HostKind::Cubase },
        { T::SteinbergNuendo4, HostKind::Cubase },
        { T::SteinbergNuendo5, HostKind::Cubase },
        { T::SteinbergNuendoGeneric, HostKind::Cubase },
        { T::SteinbergWavelab5, HostKind::Cubase },
        { T::SteinbergWavelab6, HostKind::Cubase },
        { T::SteinbergWavelab7, HostKind::Cubase },
        { T::SteinbergWavelab8, HostKind::Cubase },
        { T::SteinbergWavelabGeneric, HostKind::Cubase },
        { T::SteinbergTestHost, HostKind::Cubase },
        { T::AvidProTools, HostKind::ProTools },
    };
    // A duplicate type in the table would be shadowed by its first entry.
    for (const auto& family : families)
        if (family.type == type)
            return family.kind;
    return HostKind::Generic;
}

HostKind detectHostKind() { return hostKindFor (juce::PluginHostType().type); }

HostTraits detectHost (juce::AudioProcessor::WrapperType wrapper)
{
    // Any other wrapper, such as AU or standalone, gives an empty format, so the Linux lookup is
    // skipped entirely.
    const auto format = wrapper == juce::AudioProcessor::wrapperType_VST3 ? "VST3" : wrapper == juce::AudioProcessor::wrapperType_LV2 ? "LV2" : "";
    // An empty optional from linuxHostFor means no known Linux program matched, and the JUCE
    // family is used instead.
    if (juce::String (format).isNotEmpty())
        if (const auto linuxHost = linuxHostFor (juce::PluginHostType::getHostPath(), format))
            return *linuxHost;
    return HostTraits::of (detectHostKind());
}

} // namespace tollbell
