#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tollbell::test
{

// What the X server shows in a screen rectangle (the composed windows of every process,
// so a plug-in's own window inside a host's shows too). A null image without a display.
juce::Image grabScreen (juce::Rectangle<int> area);

// A bare X server (Xvfb, no window manager) lacks the window-manager atoms that JUCE looks
// up but never creates, and a top-level window then fails with BadAtom: make them exist
// before JUCE connects. Nothing without a display.
void prepareBareXServer();

// Drops files at a screen point as a file manager would (the XDND protocol, with a
// window of our own as the source). `pump` runs the application's message loop while the
// target asks for the data. True once the target said it finished.
bool dropFilesAt (const juce::StringArray& paths, juce::Point<int> screenPoint, const std::function<void()>& pump);

// The pointer, through the XTest extension: real button and motion events at screen points.
void clickAt (juce::Point<int> screenPoint);
void pressAt (juce::Point<int> screenPoint);
void moveTo (juce::Point<int> screenPoint);
void release();

// The mapped top-level windows' screen bounds (children of the root), newest last.
std::vector<juce::Rectangle<int>> topLevelWindows();

} // namespace tollbell::test
