/*
 * A thin wrapper that holds one processor by reference and forwards each call to the processor's
 * member of the same name. A test can use it to run single steps, such as applying a recording
 * snapshot, loading or clearing the preview, or swapping the recorder clock, and to reach the
 * processor's job queue directly.
 */
#pragma once

#include "processor/PluginProcessor.h"

namespace tollbell
{

// The processor's internal steps, for tests that drive them one at a time. Hosts and the
// editor use only the public operations.
struct ProcessorInternals
{
    // Held by reference, so a wrapper must not outlive the processor it was made from.
    TollbellAudioProcessor& p;

    void setWorkflowState (WorkflowState state, const juce::String& message) { p.setWorkflowState (state, message); }
    void applyRecordingSnapshot (const AnalysisSnapshot& snapshot) { p.applyRecordingSnapshot (snapshot); }
    void loadPreviewFromOutput() { p.loadPreviewFromOutput(); }
    void clearOutputPreview() { p.clearOutputPreview(); }
    juce::File projectOutputFile() { return p.projectOutputFile(); }
    BarCueOptions clampBarCueOptions (const BarCueOptions& options) const { return p.clampBarCueOptions (options); }
    std::vector<GeneratedCue> getGeneratedCues() const { return p.getGeneratedCues(); }
    int getPreviewLength() const { return p.getPreviewLength(); }
    size_t getPreviewMemoryBytes() const { return p.getPreviewMemoryBytes(); }
    bool isPreviewPlayingTheCueTrack() const { return p.isPreviewPlayingTheCueTrack(); }
    void setRecorderClock (TimelineRecorder::MillisecondCounter counter) { p.setRecorderClock (std::move (counter)); }
    BackgroundJobs& jobs() { return p.jobs; }
    int getTrackedJobCount() const { return p.jobs.running(); }
    // Both hand the function straight to the processor's own job queue rather than to a separate
    // one.
    void postAsync (std::function<void()> function) { p.jobs.post (std::move (function)); }
    void launchTracked (std::function<void()> function) { p.jobs.launch (std::move (function)); }
};

// Aggregate initialisation binds the reference, so copies of the result are cheap and every copy
// still refers to p.
inline ProcessorInternals internals (TollbellAudioProcessor& p) { return { p }; }

} // namespace tollbell
