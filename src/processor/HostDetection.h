#pragma once

#include "timeline/HostKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tollbell
{

// Maps JUCE's host type onto our host family.
HostKind hostKindFor (juce::PluginHostType::HostType type) noexcept;

// The host this process runs in (asked once, at processor construction).
HostKind detectHostKind();

// The Linux host this process runs in, by its program's path and the plug-in's format.
std::optional<LinuxHost> detectLinuxHost (juce::AudioProcessor::WrapperType wrapper);

} // namespace tollbell
