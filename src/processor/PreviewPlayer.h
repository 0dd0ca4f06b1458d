#pragma once

#include "cues/CueTrack.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tollbell
{

// The audio preview: what plays the cue WAV in sync with the host. It holds either the cue
// track (when it is exactly the WAV's samples, in a small fraction of their memory) or the
// WAV's 16-bit samples. Its lock is the innermost of the instance: the audio thread holds
// it while it writes a block, so nothing is taken, allocated or released while it is held.
class PreviewPlayer
{
public:
    // Message thread: installs what plays from now on (at most one of the two); what played
    // before is released after the lock is let go.
    void install (std::shared_ptr<const CueTrack> track, std::shared_ptr<const std::vector<int16_t>> samples);
    void clear() { install (nullptr, nullptr); }

    bool isReady() const;
    int64_t length() const;
    size_t memoryBytes() const;
    bool playsCueTrack() const;

    // Audio thread: writes the samples from `index` on into every channel of `buffer` (which
    // is silent before); nothing past the end. Never allocates or waits on other threads.
    void render (int64_t index, juce::AudioBuffer<float>& buffer) const noexcept;

private:
    mutable juce::CriticalSection lock;
    std::shared_ptr<const CueTrack> track;
    std::shared_ptr<const std::vector<int16_t>> samples;
};

} // namespace tollbell
