#include "processor/PluginProcessor.h"

#include "processor/UiLocale.h"
#include "support/DiagnosticLog.h"

#include <thread>

namespace tollbell
{

namespace WorkflowMessages
{
juce::String exportHint()
{
    return UiLocale::pick ("Export the required MIDI file from your DAW's export menu",
                           "请从 DAW 的导出菜单导出需要的 MIDI 文件");
}
} // namespace WorkflowMessages

void TollbellAudioProcessor::setWorkflowState (WorkflowState state, const juce::String& message)
{
    const juce::ScopedLock sl (stateLock);
    if (workflow.state == state && workflow.statusMessage == message)
        return;

    workflow.state = state;
    workflow.statusMessage = message;
    DiagnosticLog::getInstance().log (juce::String (workflowStateName (state)) + ": " + message, "state");
}

void TollbellAudioProcessor::postAsync (std::function<void()> function)
{
    if (! asyncAlive->load() || asyncSuspended.load())
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->hasStopMessageBeenSent())
        return;

    juce::MessageManager::callAsync ([alive = asyncAlive, fn = std::move (function)]
    {
        if (alive->load())
            fn();
    });
}

void TollbellAudioProcessor::launchTracked (std::function<void()> function)
{
    trackedJobCount->fetch_add (1);
    std::thread ([count = trackedJobCount, fn = std::move (function)]
    {
        fn();
        count->fetch_sub (1);
    }).detach();
}

void TollbellAudioProcessor::setAnnouncementLanguage (AnnouncementLanguage language)
{
    const juce::ScopedLock sl (stateLock);
    if (workflow.state == WorkflowState::Generating || announcementLanguage == language)
        return;

    announcementLanguage = language;
    workflow.announcementLanguage = language;
}

void TollbellAudioProcessor::run()
{
    if (! generationRequested.exchange (false))
        return;

    ++generationFinishedCount;
}

} // namespace tollbell
