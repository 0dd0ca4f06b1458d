#pragma once

#include "locale/UiMessage.h"

namespace tollbell
{

// The workflow's status messages, as values (they become text where they are shown).
namespace WorkflowMessages
{
inline UiMessage exportHint() { return UiMessage::Kind::exportHint; }
inline UiMessage generating() { return UiMessage::Kind::generating; }
inline UiMessage done() { return UiMessage::Kind::done; }
// Done, with why the count-in asked for was not counted.
inline UiMessage doneWithoutCountIn() { return UiMessage::Kind::doneWithoutCountIn; }
inline UiMessage noCountIn() { return UiMessage::Kind::noCountIn; }
inline UiMessage generationFailed() { return UiMessage::Kind::generationFailed; }
inline UiMessage rateMismatch() { return UiMessage::Kind::rateMismatch; }
inline UiMessage settingsChanged() { return UiMessage::Kind::settingsChanged; }
inline UiMessage loadedFromProject() { return UiMessage::Kind::loadedFromProject; }
inline UiMessage recording() { return UiMessage::Kind::recording; }
inline UiMessage recordingFailed() { return UiMessage::Kind::recordingFailed; }
inline UiMessage importedFromMidi() { return UiMessage::Kind::importedFromMidi; }
// The host's rate as it is shown (`rateText`), with the range Tollbell works at.
UiMessage unsupportedHostRate (const juce::String& rateText);
} // namespace WorkflowMessages

} // namespace tollbell
