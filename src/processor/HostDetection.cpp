#include "processor/HostDetection.h"

namespace tollbell
{

HostKind hostKindFor (juce::PluginHostType::HostType type) noexcept
{
    using T = juce::PluginHostType::HostType;
    switch (type)
    {
    case T::AppleLogic: return HostKind::Logic;

    case T::SteinbergCubase4:
    case T::SteinbergCubase5:
    case T::SteinbergCubase5Bridged:
    case T::SteinbergCubase6:
    case T::SteinbergCubase7:
    case T::SteinbergCubase8:
    case T::SteinbergCubase8_5:
    case T::SteinbergCubase9:
    case T::SteinbergCubase9_5:
    case T::SteinbergCubase10:
    case T::SteinbergCubase10_5:
    case T::SteinbergCubaseGeneric:
    case T::SteinbergNuendo3:
    case T::SteinbergNuendo4:
    case T::SteinbergNuendo5:
    case T::SteinbergNuendoGeneric:
    case T::SteinbergWavelab5:
    case T::SteinbergWavelab6:
    case T::SteinbergWavelab7:
    case T::SteinbergWavelab8:
    case T::SteinbergWavelabGeneric:
    case T::SteinbergTestHost: return HostKind::Cubase;

    case T::AvidProTools: return HostKind::ProTools;

    default: return HostKind::Generic;
    }
}

HostKind detectHostKind() { return hostKindFor (juce::PluginHostType().type); }

std::optional<LinuxHost> detectLinuxHost (juce::AudioProcessor::WrapperType wrapper)
{
    const auto format = wrapper == juce::AudioProcessor::wrapperType_VST3 ? "VST3" : wrapper == juce::AudioProcessor::wrapperType_LV2 ? "LV2" : "";
    if (juce::String (format).isEmpty())
        return std::nullopt;
    return linuxHostFor (juce::PluginHostType::getHostPath(), format);
}

} // namespace tollbell
