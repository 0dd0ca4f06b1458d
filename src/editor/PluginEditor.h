#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tollbell
{

class TollbellAudioProcessor;

// The plug-in window. It reads the processor's snapshots on a timer and shows the
// workflow status.
class TollbellAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TollbellAudioProcessorEditor (TollbellAudioProcessor& processor);
    ~TollbellAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    TollbellAudioProcessor& tollbell;
    juce::Label statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TollbellAudioProcessorEditor)
};

} // namespace tollbell
