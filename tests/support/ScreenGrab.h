#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tollbell::test
{

// What the X server shows in a screen rectangle (the composed windows of every process,
// so a plug-in's own window inside a host's shows too). A null image without a display.
juce::Image grabScreen (juce::Rectangle<int> area);

// A bare X server (Xvfb, no window manager) lacks the window-manager atoms that JUCE looks
// up but never creates, and a top-level window then fails with BadAtom: make them exist
// before JUCE connects. Nothing without a display.
void prepareBareXServer();

} // namespace tollbell::test
