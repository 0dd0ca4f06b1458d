#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tollbell
{

// Where everything of the editor window goes at a window size: a plain function of the
// size, the theme and the UI language, so tests check it without a window. Design units
// are those of the 540 x 620 window; everything scales with height / 620.
struct EditorLayout
{
    float scale = 1.0f;     // layout scale: height / 620
    float fontScale = 1.0f; // max(scale, 0.75)

    juce::Rectangle<int> title, productName, tabWell, workTab, settingsTab, mute, uiLanguage;
    juce::Rectangle<int> settingsPage;

    // The indicators take clicks over at least 24 design units of height about their line.
    juce::Rectangle<int> statusPanel, statusInner, lamp, voiceIndicator, languageIndicator, credit;
    juce::Rectangle<int> projectBar, statusMessage, optionsSummary, transportLine;
    int ledTop = 0, ledBottom = 0; // the band the bar display is fitted into

    // The control well and its five columns: Clear, reading mode, bar cues, signature and
    // tempo previews.
    juce::Rectangle<int> controlWell;
    std::array<juce::Rectangle<int>, 5> columnSlots, captions, controls;

    // The action row: the custom start group, Generate, the custom end group.
    juce::Rectangle<int> actionRow, startGroup, endGroup, generate;
    // `toggle` and `slider` are what is drawn; the targets are where they take clicks: the
    // toggle at least 24 x 24 design units about its middle, the slider's number box and
    // each of its two stacked buttons at least 24 x 24 (reaching into the caption line and
    // the row's margin).
    struct CustomRow
    {
        juce::Rectangle<int> caption, toggle, prefix, slider, suffix;
        juce::Rectangle<int> toggleTarget, sliderTarget;
    };
    CustomRow start, end;

    juce::Rectangle<int> waveformWell, waveform, footer;

    // The window's sizes: the design size, the smallest and the largest (all 540:620), and the
    // room a host's window takes around an editor (its title bar and toolbar, its frame).
    static constexpr int designWidth = 540, designHeight = 620;
    static constexpr int minWidth = 405, minHeight = 465, maxWidth = 945, maxHeight = 1085;
    static constexpr int hostFrameWidth = 40, hostFrameHeight = 160;

    // The largest window that fits a screen's work area with the host's frame around it
    // (never smaller than the smallest), so the corner that resizes it stays on the screen.
    static juce::Point<int> largestSizeWithin (juce::Rectangle<int> workArea);

    // `prefixWidth`: the width of the custom rows' prefix label ("Bar" / "第") at this scale.
    static EditorLayout compute (int width, int height, bool military, bool chinese, int prefixWidth);

    int r (float designUnits) const { return static_cast<int> (std::lround (designUnits * scale)); }

    // `face` grown about its centre to at least `minimum` px each way: where a control that
    // draws `face` takes the pointer.
    static juce::Rectangle<int> targetAround (juce::Rectangle<int> face, int minimum)
    {
        return face.withSizeKeepingCentre (std::max (face.getWidth(), minimum), std::max (face.getHeight(), minimum));
    }
};

} // namespace tollbell
