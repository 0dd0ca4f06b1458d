#include "processor/PluginProcessor.h"

namespace tollbell
{

void TollbellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

} // namespace tollbell
