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

    // The cues' output, and the click's own when it is in use (no channels otherwise).
    auto cuesOut = outputBusOf (buffer, 0);
    auto clickOut = isClickOutputInUse() ? outputBusOf (buffer, 1) : juce::AudioBuffer<float> {};
    const bool muted = previewMuted.load();
    if (isSuspended() || (cuesOut.getNumChannels() < 1 && clickOut.getNumChannels() < 1) || ! position->getIsPlaying()
        || (muted && clickOut.getNumChannels() < 1))
        return;
    if (! recordingPass.isIdleNow())
        return;

    // The analysis is only tried: while the message thread swaps it, this block is silent.
    session.tryWithTimeline ([&] (const ProjectTimeline* timeline) { renderPreviewBlock (*position, timeline, cuesOut, clickOut, muted); });
}

// The channels of an output bus in the block's buffer (none when it is off, or when the host
// gave fewer channels than the layout holds), without allocating.
juce::AudioBuffer<float> TollbellAudioProcessor::outputBusOf (juce::AudioBuffer<float>& buffer, int busIndex) const noexcept
{
    const auto* bus = getBus (false, busIndex);
    if (bus == nullptr || ! bus->isEnabled())
        return {};
    const int offset = getChannelIndexInProcessBlockBuffer (false, busIndex, 0);
    const int channels = std::min (bus->getNumberOfChannels(), buffer.getNumChannels() - offset);
    if (channels <= 0)
        return {};
    return { buffer.getArrayOfWritePointers() + offset, channels, buffer.getNumSamples() };
}

bool TollbellAudioProcessor::isClickOutputInUse() const noexcept
{
    const auto* clickBus = getBus (false, 1);
    return clickBus != nullptr && clickBus->isEnabled() && clickBus->getNumberOfChannels() > 0
           && (hostSaysWhetherClickOutputIsUsed() || clickOutputChosen.load());
}

void TollbellAudioProcessor::renderPreviewBlock (const juce::AudioPlayHead::PositionInfo& position, const ProjectTimeline* timeline,
                                                 juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& clickBuffer, bool cuesMuted)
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

    previewPlayer.render (index, buffer, &clickBuffer, cuesMuted);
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
