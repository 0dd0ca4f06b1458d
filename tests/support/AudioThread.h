#pragma once

// What a host gives a plug-in's audio callback: a play head the test sets, and a thread
// of its own to run on.
#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <thread>

namespace tollbell::test
{

// A play head whose position the test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! available)
            return {};
        return position;
    }

    PositionInfo position;
    bool available = true;
};

// The audio callback runs on a thread of its own, as in a host (the transport poll
// refuses to work on the message thread).
inline void onAudioThread (const std::function<void()>& work)
{
    std::thread audio (work);
    audio.join();
}

} // namespace tollbell::test
