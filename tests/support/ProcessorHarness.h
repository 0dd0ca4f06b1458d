#pragma once

#include "processor/PluginProcessor.h"
#include "support/AudioThread.h"
#include "support/MessagePump.h"
#include "support/TimelineFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tollbell::test
{

// Plays one block through the processor at the play head's position; returns the output.
inline juce::AudioBuffer<float> playBlock (TollbellAudioProcessor& processor, FakePlayHead& head, const juce::AudioPlayHead::PositionInfo& position,
                                           int length = 512)
{
    head.position = position;
    juce::AudioBuffer<float> buffer (2, length);
    juce::MidiBuffer midi;
    onAudioThread ([&] { processor.processBlock (buffer, midi); });
    return buffer;
}

// Runs the message loop until the instance's background work has run out: no tracked job,
// no generation and no cue-list rebuild running, and the completions they posted delivered
// (a completion may start more work: that is waited for too). False after `timeoutMs`.
inline bool settle (TollbellAudioProcessor& p, int timeoutMs = 10000)
{
    auto idle = [&p]
    { return p.getBackgroundJobs().running() == 0 && p.getGenerationStartedCount() == p.getGenerationFinishedCount() && ! p.isCuePreviewBusy(); };
    for (int quietPasses = 0; quietPasses < 3;)
    {
        if (! pumpUntil (idle, timeoutMs))
            return false;
        pumpFor (5); // the completions posted as the work ended
        quietPasses = idle() ? quietPasses + 1 : 0;
    }
    return true;
}

inline juce::AudioPlayHead::PositionInfo playingAt (int64_t sample, double rate = 48000.0, bool playing = true)
{
    juce::AudioPlayHead::PositionInfo p;
    p.setIsPlaying (playing);
    p.setTimeInSamples (sample);
    p.setTimeInSeconds (static_cast<double> (sample) / rate);
    const double ppq = static_cast<double> (sample) / rate * 2.0; // 120 bpm
    p.setPpqPosition (ppq);
    p.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    p.setBarCount (static_cast<int64_t> (std::floor (ppq / 4.0)) + 1);
    p.setBpm (120.0);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return p;
}

// An analysis of `bars` 4/4 bars at 120 bpm.
inline AnalysisSnapshot steadyAnalysis (int32_t bars, double rate = 48000.0)
{
    AnalysisSnapshot a;
    a.timeline = steadyTimeline (bars, 120.0, {}, rate);
    a.barEventCount = bars;
    return a;
}

// The state of an instance that rendered `bars` steady bars and loaded their preview: a
// project whose cue WAV exists. Empty when the render or its preview did not finish.
inline juce::MemoryBlock stateWithARenderedOutput (int32_t bars)
{
    TollbellAudioProcessor first (HostKind::Generic);
    first.prepareToPlay (48000.0, 512);
    first.applyRecordingSnapshot (steadyAnalysis (bars));
    first.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("imported"));
    first.startSpeechGeneration();
    juce::MemoryBlock state;
    if (pumpUntil ([&] { return first.isPreviewReady() && ! first.getWorkflowSnapshot().previewLoading; }, 20000))
        first.getStateInformation (state);
    return state;
}

} // namespace tollbell::test
