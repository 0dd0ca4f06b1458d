#include "processor/PluginProcessor.h"

namespace tollbell
{

void TollbellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void TollbellAudioProcessor::setStateInformation (const void*, int)
{
}

} // namespace tollbell
