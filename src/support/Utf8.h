#pragma once

#include <juce_core/juce_core.h>

namespace tollbell
{

// A UTF-8 literal (Chinese texts, dashes) as a juce::String.
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

} // namespace tollbell
