#pragma once

#include "style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tollbell
{

// The panel that asks the user to release a MIDI file dragged over the editor.
class MidiDropOverlay : public juce::Component
{
public:
    MidiDropOverlay();

    void setPalette (const ThemePalette& p);
    void setScale (float s);

    void paint (juce::Graphics& g) override;

private:
    ThemePalette palette;
    float scale = 1.0f;
};

} // namespace tollbell
