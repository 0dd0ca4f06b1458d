#include "processor/PluginProcessor.h"

#include "timeline/HostProfile.h"

namespace tollbell
{

void TollbellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (! position)
        return;

    pollHostTransport (&*position);

    const int numChannels = buffer.getNumChannels();
    const auto* mainOut = getBus (false, 0);
    if (isSuspended() || numChannels < 1 || (mainOut != nullptr && mainOut->getNumberOfChannels() < 1) || ! position->getIsPlaying()
        || previewMuted.load())
        return;
    if (! recordingPass.isIdleNow())
        return;

    // The analysis is only tried: while the message thread swaps it, this block is silent.
    session.tryWithTimeline ([&] (const ProjectTimeline* timeline) { renderPreviewBlock (*position, timeline, buffer); });
}

void TollbellAudioProcessor::renderPreviewBlock (const juce::AudioPlayHead::PositionInfo& position, const ProjectTimeline* timeline,
                                                 juce::AudioBuffer<float>& buffer)
{
    // A WAV rendered at another rate would play its cues at the wrong places: silent
    // until it is made again at the host's rate.
    const double rate = currentSampleRate.load();
    if (timeline != nullptr && std::abs (timeline->sampleRate - rate) > 1.0)
        return;
    int64_t p = 0;
    if (const auto samples = position.getTimeInSamples())
        p = static_cast<int64_t> (*samples);
    else if (const auto seconds = position.getTimeInSeconds(); seconds && rate > 0.0)
        p = roundToInt64 (*seconds * rate);
    else if (const auto count = position.getBarCount(); count && timeline != nullptr && *count > 0)
        p = timeline->barBeatToSample (static_cast<int32_t> (*count), 1.0);
    else
        return;
    if (p < 0)
        return;

    const auto index = HostProfile::Preview::mapSampleToPreviewIndex (host, p, timeline);
    if (index < 0 || (timeline != nullptr && index >= timeline->totalSamples))
        return;
    if (! isMusicalPlaybackStarted (host, rate, timeline, position, p))
        return;

    previewPlayer.render (index, buffer);
}

void TollbellAudioProcessor::pollHostTransport (const juce::AudioPlayHead::PositionInfo* given)
{
    std::optional<double> barBeat;
    if (positionDetail != nullptr && positionDetail->hasBarBeat)
        barBeat = positionDetail->barBeat;
    if (given != nullptr)
    {
        recordingPass.poll (*given, requestInFlight.load(), isNonRealtime(), barBeat);
        return;
    }
    if (auto* head = getPlayHead())
        if (const auto asked = head->getPosition())
        {
            recordingPass.poll (*asked, requestInFlight.load(), isNonRealtime(), barBeat);
            return;
        }
    recordingPass.pollWithoutPosition();
}

} // namespace tollbell
