#pragma once

#include <juce_core/juce_core.h>

// Message builders shared by several subsystems. Each returns a new text in the
// current UI language; arguments are inserted verbatim.
namespace tollbell::UiStrings
{

juce::String barCue (int bar);
juce::String releaseBuildStampSuffix();

} // namespace tollbell::UiStrings
