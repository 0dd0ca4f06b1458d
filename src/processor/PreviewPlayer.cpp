/*
 * Installs what the preview plays and writes it into audio blocks. `install` runs on the message
 * thread. It reduces its inputs to at most one source, preferring the cue track over the samples,
 * plus an optional click. It publishes the length and memory figures to atomics and swaps the
 * pointers under `lock`. `render` only tries that lock on the audio thread, fills channel 0 and
 * then routes the click and the copies by the bus and split settings.
 */
#include "processor/PreviewPlayer.h"

namespace tollbell
{

void PreviewPlayer::install (std::shared_ptr<const CueTrack> newTrack, std::shared_ptr<const std::vector<int16_t>> newSamples,
                             std::shared_ptr<const CueTrack> newClick)
{
    // An empty vector counts as no samples, so without a track the length is 0 and `isReady` stays
    // false.
    if (newSamples != nullptr && newSamples->empty())
        newSamples.reset();
    if (newTrack != nullptr)
        newSamples.reset(); // the cue track plays when there is one
    // For example, no track and 48000 samples give 48000, and neither source gives 0.
    const auto newLength = newTrack != nullptr ? newTrack->length() : (newSamples != nullptr ? static_cast<int64_t> (newSamples->size()) : 0);
    // Without a source, `render` returns before reading `click`, so a click kept here would only
    // add to the memory figure.
    if (newTrack == nullptr && newSamples == nullptr)
        newClick.reset(); // nothing to play it over
    // For example, 48000 samples take 96000 bytes, plus the click's own bytes.
    const auto newMemory = (newTrack != nullptr ? newTrack->memoryBytes() : (newSamples != nullptr ? newSamples->size() * sizeof (int16_t) : 0))
                           + (newClick != nullptr ? newClick->memoryBytes() : 0);
    {
        const juce::ScopedLock sl (lock);
        // Swapping leaves the old pointers in the parameters, so they are destroyed at return,
        // after the lock is let go.
        std::swap (track, newTrack);
        std::swap (samples, newSamples);
        std::swap (click, newClick);
        shownLength = newLength;
        shownMemory = newMemory;
        shownPlaysTrack = track != nullptr;
    }
    // the old ones are released here, outside the lock the audio thread takes
}

namespace
{
void copyFirstChannelToTheOthers (juce::AudioBuffer<float>& buffer, int count) noexcept
{
    for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, buffer.getReadPointer (0), count);
}
} // namespace

void PreviewPlayer::render (int64_t index, juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* clickBus, bool cuesMuted) const noexcept
{
    // A click bus with no channels counts as absent, and then the click is mixed with the cues.
    const bool ownClickBus = clickBus != nullptr && clickBus->getNumChannels() > 0;
    // With muted cues and no separate click bus, nothing is written, so the click is silent too.
    if (cuesMuted && ! ownClickBus)
        return;
    const juce::ScopedTryLock sl (lock);
    if (! sl.isLocked() || (track == nullptr && samples == nullptr))
        return;

    const auto available = track != nullptr ? track->length() : static_cast<int64_t> (samples->size());
    // For example, available 1000, index 900 and a 512-sample block give 100; an index past the
    // end clamps to 0.
    const int count = static_cast<int> (std::clamp<int64_t> (available - index, 0, ownClickBus ? clickBus->getNumSamples() : buffer.getNumSamples()));
    if (count <= 0)
        return; // the whole block lies beyond the end of the cue WAV
    // The mute is read once per block.
    const bool clickSounds = click != nullptr && ! clickMuted.load();
    if (ownClickBus)
    {
        if (clickSounds)
        {
            // The bus is silent before, so channel 0 holds the click alone and is then copied to
            // every bus channel.
            click->addTo (index, count, clickBus->getWritePointer (0));
            copyFirstChannelToTheOthers (*clickBus, count);
        }
        if (cuesMuted)
            return;
    }
    if (buffer.getNumChannels() < 1)
        return;
    float* first = buffer.getWritePointer (0);
    if (track != nullptr)
    {
        track->read (index, count, first);
    }
    else
    {
        const int16_t* source = samples->data() + index;
        // This maps -32768 to exactly -1.0.
        constexpr float toFloat = 1.0f / 32768.0f; // exact: the same values as reading the WAV as floats
        for (int i = 0; i < count; ++i)
            first[i] = static_cast<float> (source[i]) * toFloat;
    }
    if (ownClickBus)
    {
        copyFirstChannelToTheOthers (buffer, count);
        return;
    }
    // Every channel above 0 is cleared first, so only the click on channel 1 is heard there.
    if (cuesLeftClickRight.load() && buffer.getNumChannels() >= 2)
    {
        for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, count);
        if (clickSounds)
            click->addTo (index, count, buffer.getWritePointer (1));
        return;
    }
    // By default the click is mixed into the cues before they are copied to all channels.
    if (clickSounds)
        click->addTo (index, count, first);
    copyFirstChannelToTheOthers (buffer, count);
}

} // namespace tollbell
