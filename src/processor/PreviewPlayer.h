#pragma once

#include "cues/CueTrack.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tollbell
{

// The audio preview: what plays the cue WAV in sync with the host. It holds either the cue
// track (when it is exactly the WAV's samples, in a small fraction of their memory) or the
// WAV's 16-bit samples. Its lock is the innermost of the instance and guards only the swap
// of what plays: the audio thread tries it while it writes a block (a block during a swap
// is silent), the questions below read numbers published with each swap.
class PreviewPlayer
{
public:
    // Message thread: installs what plays from now on (at most one of the two, and a click
    // of its own played over it, on every channel as the cues are); what played before is
    // released after the lock is let go.
    void install (std::shared_ptr<const CueTrack> track, std::shared_ptr<const std::vector<int16_t>> samples,
                  std::shared_ptr<const CueTrack> click = nullptr);
    void clear() { install (nullptr, nullptr); }

    // Any thread, without the lock.
    bool isReady() const noexcept { return shownLength.load() > 0 || shownPlaysTrack.load(); }
    int64_t length() const noexcept { return shownLength.load(); }
    size_t memoryBytes() const noexcept { return shownMemory.load(); }
    bool playsCueTrack() const noexcept { return shownPlaysTrack.load(); }
    // The click of its own is left out while muted (any thread; the next block follows it).
    void setClickMuted (bool muted) noexcept { clickMuted = muted; }
    bool isClickMuted() const noexcept { return clickMuted.load(); }
    // One stereo feed for a single in-ear pack: the cues on the left channel, the click of
    // its own on the right (a mono output keeps them together). Any thread.
    void setCuesLeftClickRight (bool on) noexcept { cuesLeftClickRight = on; }
    bool isCuesLeftClickRight() const noexcept { return cuesLeftClickRight.load(); }

    // Audio thread: writes the samples from `index` on into every channel of `buffer` (which
    // is silent before); nothing past the end. Never allocates or waits on other threads.
    void render (int64_t index, juce::AudioBuffer<float>& buffer) const noexcept { render (index, buffer, nullptr, false); }

    // The same for an output of two buses: the cues into `cues` (left silent when
    // `cuesMuted`), and the click of its own into every channel of `click` when that has any
    // (the click's bus is connected), else with the cues as above (and then the mute silences
    // both). Both buffers are silent before and equally long.
    void render (int64_t index, juce::AudioBuffer<float>& cues, juce::AudioBuffer<float>* click, bool cuesMuted) const noexcept;

private:
    mutable juce::CriticalSection lock;
    std::shared_ptr<const CueTrack> track;
    std::shared_ptr<const std::vector<int16_t>> samples;
    std::shared_ptr<const CueTrack> click;
    std::atomic<int64_t> shownLength { 0 };
    std::atomic<size_t> shownMemory { 0 };
    std::atomic<bool> shownPlaysTrack { false };
    std::atomic<bool> clickMuted { false };
    std::atomic<bool> cuesLeftClickRight { false };
};

} // namespace tollbell
