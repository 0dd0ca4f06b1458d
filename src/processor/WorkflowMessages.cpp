/*
 * Builds the unsupported-host-rate message from the shown rate plus the supported range, with both
 * bounds formatted without decimals.
 */
#include "processor/WorkflowMessages.h"

#include "timeline/ProjectTimeline.h"

namespace tollbell
{

UiMessage WorkflowMessages::unsupportedHostRate (const juce::String& rateText)
{
    return { UiMessage::Kind::unsupportedHostRate,
             juce::StringArray (rateText, juce::String (ProjectTimeline::minSampleRate, 0), juce::String (ProjectTimeline::maxSampleRate, 0)) };
}

} // namespace tollbell
