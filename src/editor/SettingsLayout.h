#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tollbell
{

// Where everything of the Settings page goes: plain functions of the sizes and of what is
// open, so tests check them without a window. Design units scale with the editor's font
// scale (q).
struct SettingsLayout
{
    // The page: the scrolled column above the licence link and the rights line, the maker's
    // mark in the bottom right corner. `licenceSize` and `rightsSize` are the two captions'
    // measured sizes.
    juce::Rectangle<int> scroll, licenceLink, rights, mark;
    static SettingsLayout page (int width, int height, float fontScale, juce::Point<int> licenceSize, juce::Point<int> rightsSize);

    // The column inside the scroll area.
    struct ColumnInput
    {
        int width = 0;         // the column's visible width (the scroll area less its bar)
        int visibleHeight = 0; // the scroll area's height
        float fontScale = 1.0f;
        // The two buttons' texts measured at their own heights (buttonHeights).
        float updateTextWidth = 0.0f, sendTextWidth = 0.0f;
        bool reportOpen = false, logOpen = false;
        bool clickOutputSwitch = false; // the switch for the click's own output is shown
        int cueRows = 0;                // rows of the cue table
        int tableHeaderHeight = 0;      // the cue table's header
    };
    struct Column
    {
        juce::Rectangle<int> voicePackLabel, voiceTable, voiceHint;
        juce::Rectangle<int> systemLabel, sampleRateLine, versionLine, softwareUpdate;
        juce::Rectangle<int> cuesLabel, sectionsSwitch, countInSwitch, countSectionsSwitch, clickSwitch, clickMixedSwitch, clickDottedSwitch,
            clickSubdivision, splitFeedSwitch, clickOutputSwitch; // clickOutputSwitch: empty when not shown
        juce::Rectangle<int> clickLevel, clickAccent;             // side by side under the ticks a beat
        juce::Rectangle<int> clickLevelNote;                      // under them: where the beats are when the accent lowered them
        // The expanders draw their face and take clicks over the target about it.
        juce::Rectangle<int> reportExpanderFace, reportExpanderTarget, reportTitle, reportDescription, reportText, sendReport;
        juce::Rectangle<int> logExpanderFace, logExpanderTarget, logTitle, emptyTable, cueTable;
        int height = 0; // the content's height: at least the visible height
    };
    static Column column (const ColumnInput& in);

    // The heights the update and report buttons' texts are measured at.
    static int updateButtonHeight (float fontScale) { return q (28.0f, fontScale); }
    static int sendButtonHeight (float fontScale) { return q (36.0f, fontScale); }
    // Row heights of the voice and the cue tables, and their header's height.
    static int voiceRowHeight (float fontScale) { return std::max (1, q (26.0f, fontScale)); }
    static int cueRowHeight (float fontScale) { return std::max (1, q (22.0f, fontScale)); }
    static constexpr int minCueRowsShown = 10;
    // The cue table's bar and recorded columns, in design units; the cue text takes the rest.
    static constexpr float cueBarColumnWidth = 44.0f, cueRecordedColumnWidth = 96.0f;
    static int tableHeaderHeight (float fontScale) { return std::max (1, q (22.0f, fontScale)); }

    static int q (float designUnits, float fontScale) { return static_cast<int> (std::lround (designUnits * fontScale)); }
};

} // namespace tollbell
