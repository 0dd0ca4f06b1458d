#pragma once

#include <juce_core/juce_core.h>

namespace tollbell
{

// Status texts of the workflow, built in the UI language when called.
namespace WorkflowMessages
{
juce::String exportHint();
juce::String generating();
juce::String done();
// Done, with why the count-in asked for was not counted.
juce::String doneWithoutCountIn();
juce::String noCountIn();
juce::String generationFailed();
juce::String rateMismatch();
juce::String settingsChanged();
juce::String loadedFromProject();
juce::String recording();
juce::String recordingFailed();
juce::String importedFromMidi();
// The host's rate as the first word of `rateText` (the rest is ignored, so a message in
// the other language can be rebuilt from its tail).
juce::String unsupportedHostRate (const juce::String& rateText);
} // namespace WorkflowMessages

} // namespace tollbell
