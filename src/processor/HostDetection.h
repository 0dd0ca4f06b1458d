#pragma once

#include "timeline/HostKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tollbell
{

// Maps JUCE's host type onto our host family.
HostKind hostKindFor (juce::PluginHostType::HostType type) noexcept;

// The host this process runs in (asked once, at processor construction).
HostKind detectHostKind();

// The host this process runs in, under the plug-in's format: a Linux host known by its
// program, else the family JUCE names.
HostTraits detectHost (juce::AudioProcessor::WrapperType wrapper);

} // namespace tollbell
