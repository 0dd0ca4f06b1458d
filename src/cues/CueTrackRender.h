#pragma once

#include "cues/CueGenerator.h"
#include "cues/CueOptions.h"
#include "cues/SpeechPackReader.h"
#include "locale/UiMessage.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tollbell
{

// The one way a timeline becomes a cue WAV, for the plug-in's workflow, the command line,
// the benchmarks and the screenshot scenes alike: the cues for the settings, the voice's
// atoms, the render to the target file.
struct CueTrackRender
{
    enum class Outcome
    {
        rendered,
        cancelled,    // asked to stop; whatever was written of the target is removed
        voiceMissing, // the voice's speech assets could not be loaded (`error` says why)
        renderFailed, // the WAV could not be made (`error` says why, or is empty)
    };

    Outcome outcome = Outcome::renderFailed;
    UiMessage error;
    // Every cue of the render; those that gave way for room are marked `yielded`.
    std::vector<GeneratedCue> cues;

    bool ok() const noexcept { return outcome == Outcome::rendered; }
};

// Generates the cues for `settings` and renders them. `shouldCancel` (may be empty) is asked
// between the steps and throughout the render. Any thread; blocks until done.
CueTrackRender renderCueTrack (const ProjectTimeline& timeline, const RenderSettings& settings, const juce::File& target,
                               const std::function<bool()>& shouldCancel = {});

// The same from cues already generated for the timeline (their bar options already clamped
// to the song, as the command line reports them).
CueTrackRender renderCueTrack (const ProjectTimeline& timeline, std::vector<GeneratedCue> cues, const RenderSettings& settings,
                               const juce::File& target, const std::function<bool()>& shouldCancel = {});

// A user's voice pack laid over the voice of the settings: the words it has are said in it,
// the rest in the built-in voice (`pack` names the pack inside `reader`'s file).
struct VoiceOverlay
{
    const SpeechPackReader& reader;
    juce::String pack;
};
CueTrackRender renderCueTrack (const ProjectTimeline& timeline, std::vector<GeneratedCue> cues, const RenderSettings& settings,
                               const juce::File& target, const VoiceOverlay& overlay);

} // namespace tollbell
