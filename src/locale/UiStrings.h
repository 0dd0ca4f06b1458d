#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Message builders shared by several subsystems. Each returns a new text in the
// current UI language; arguments are inserted verbatim.
namespace tollbell::UiStrings
{

juce::String barCue (int bar);
juce::String errorSpeechManifestNotFound (const juce::String& what);
juce::String errorSpeechPackNotInReleaseBundle (const juce::String& packId);
juce::String errorSpeechFileMissing (const juce::String& what);
juce::String errorSpeechAtomMissing (const juce::String& what);
juce::String errorSpeechFileUnreadable (const juce::String& what);
juce::String errorCueSynthesisFailed (const juce::String& what);
juce::String errorSpeechPakNotFound (const juce::String& what);
juce::String errorSpeechPakDecodeFailed (const juce::String& what);
juce::String errorSpeechPakMissingData (const juce::String& what);
juce::String releaseBuildStampSuffix();

// Helpers for re-translating a message that was built in the other language.
bool containsEither (const juce::String& text, const juce::String& english, const juce::String& chinese);
std::optional<juce::String> extractQuotedPackId (const juce::String& text);
std::optional<juce::String> stripEitherPrefix (const juce::String& text, const juce::String& english, const juce::String& chinese);

} // namespace tollbell::UiStrings
