/*
 * Turns a timeline and render settings into a cue WAV on disk, and reports the outcome together
 * with the cues. Every renderCueTrack overload leads to renderWith. renderWith loads the voice,
 * optionally with an overlay pack, and renders. It then flags the cues the renderer reported as
 * yielded or begun early, checking for cancellation between the steps.
 */
#include "cues/CueTrackRender.h"

#include "cues/SpeechAssetLibrary.h"
#include "cues/WavRenderer.h"

namespace tollbell
{

CueTrackRender renderCueTrack (const ProjectTimeline& timeline, const RenderSettings& settings, const juce::File& target,
                               const std::function<bool()>& shouldCancel)
{
    auto cues = generateCues (timeline, settings);
    return renderCueTrack (timeline, std::move (cues), settings, target, shouldCancel);
}

namespace
{
CueTrackRender renderWith (const ProjectTimeline& timeline, std::vector<GeneratedCue> cues, const RenderSettings& settings, const juce::File& target,
                           const std::function<bool()>& shouldCancel, const VoiceOverlay* overlay)
{
    // An empty shouldCancel counts as never cancelling.
    auto cancelled = [&shouldCancel] { return shouldCancel && shouldCancel(); };
    CueTrackRender result;
    result.cues = std::move (cues);
    if (cancelled())
    {
        result.outcome = CueTrackRender::Outcome::cancelled;
        return result;
    }

    SpeechAssetLibrary library;
    if (! library.load (settings.voice) || (overlay != nullptr && ! library.layOver (overlay->reader, overlay->pack)))
    {
        result.outcome = CueTrackRender::Outcome::voiceMissing;
        result.error = library.getLastErrorMessage();
        return result;
    }
    if (cancelled())
    {
        result.outcome = CueTrackRender::Outcome::cancelled;
        return result;
    }

    std::vector<size_t> yielded, early;
    const bool rendered = renderWavFromCues (target, timeline, result.cues, library, result.error, shouldCancel, settings.language, &yielded, &early,
                                             settings.click.mixedIntoCues ? settings.click : ClickTrack::Options {});
    // yielded and early hold indices into result.cues, as the renderer reported them.
    for (const auto index : yielded)
        result.cues[index].yielded = true;
    for (const auto index : early)
        result.cues[index].beganEarly = true;

    // A cancel seen after the render overrides its result, and any written target is deleted.
    if (cancelled())
    {
        if (target.existsAsFile())
            target.deleteFile();
        result.outcome = CueTrackRender::Outcome::cancelled;
        return result;
    }
    result.outcome = rendered ? CueTrackRender::Outcome::rendered : CueTrackRender::Outcome::renderFailed;
    return result;
}
} // namespace

CueTrackRender renderCueTrack (const ProjectTimeline& timeline, std::vector<GeneratedCue> cues, const RenderSettings& settings,
                               const juce::File& target, const std::function<bool()>& shouldCancel)
{
    return renderWith (timeline, std::move (cues), settings, target, shouldCancel, nullptr);
}

CueTrackRender renderCueTrack (const ProjectTimeline& timeline, std::vector<GeneratedCue> cues, const RenderSettings& settings,
                               const juce::File& target, const VoiceOverlay& overlay)
{
    // No cancel function is passed for an overlay, so that render always runs to its end.
    return renderWith (timeline, std::move (cues), settings, target, {}, &overlay);
}

} // namespace tollbell
