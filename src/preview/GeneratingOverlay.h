#pragma once

#include "style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// The dimming layer with a spinner laid over the editor while a long task runs. The owner
// sets its values and shows, hides and starts it; its own timer only turns the spinner.
class GeneratingOverlay : public juce::Component, private juce::Timer
{
public:
    GeneratingOverlay();

    void setPalette (const ThemePalette& p);
    void setScale (float s);
    void setSpinnerSize (float size);
    void setSpinnerPhase (float phase);
    void setSpinnerArea (juce::Rectangle<int> area);
    float getSpinnerPhase() const noexcept { return phase; }

    // The 33 ms animation of an asynchronous busy phase; nothing when already running.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const noexcept { return running; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    ThemePalette palette;
    float scale = 1.0f;
    float spinnerSize = 58.0f;
    float phase = 0.0f;
    bool running = false;
    juce::Rectangle<int> spinnerArea;
};

} // namespace tollbell
