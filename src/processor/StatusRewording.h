#pragma once

#include "processor/WorkflowState.h"

#include <juce_core/juce_core.h>

namespace tollbell
{

// The workflow's status message said again in the current UI language, recognised by the
// words it was built with in either language (the state tells which messages it can be).
// A message that matches nothing stays as it is; an empty error message stays empty.
juce::String rewordStatusMessage (WorkflowState state, const juce::String& message);

} // namespace tollbell
