#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

namespace tollbell
{

namespace
{
constexpr int refreshIntervalMs = 66;
}

TollbellAudioProcessorEditor::TollbellAudioProcessorEditor (TollbellAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      tollbell (p)
{
    statusLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (statusLabel);
    setSize (640, 360);
    timerCallback();
    startTimer (refreshIntervalMs);
}

TollbellAudioProcessorEditor::~TollbellAudioProcessorEditor()
{
    stopTimer();
    tollbell.prepareForShutdown();
}

void TollbellAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void TollbellAudioProcessorEditor::resized() { statusLabel.setBounds (getLocalBounds().reduced (16)); }

void TollbellAudioProcessorEditor::timerCallback()
{
    const auto snapshot = tollbell.getWorkflowSnapshot();
    if (statusLabel.getText() != snapshot.statusMessage)
        statusLabel.setText (snapshot.statusMessage, juce::dontSendNotification);
}

} // namespace tollbell
