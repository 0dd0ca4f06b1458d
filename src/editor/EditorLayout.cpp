/*
 * Computes every rectangle of the editor window from its pixel size. Sections are stacked top to
 * bottom: header, status panel, control well, action row and waveform, with a running `y` that
 * each section advances. All lengths are design units of the 540 x 620 window, turned into pixels
 * by `r()` at a scale set by height alone, so extra width only widens the spans measured from
 * `width`. The control well's five columns sit on a 512 x 98 grid that stretches separately along
 * x and y. `largestSizeWithin` picks a size that keeps 540:620 and fits a work area once the
 * host's frame is taken off.
 */
#include "editor/EditorLayout.h"

namespace tollbell
{

namespace
{
// One control-well column in 512 x 98 grid units: where it starts, how wide it is, and the size of
// the control centred in it.
struct Slot
{
    float x, width, controlWidth, controlHeight;
};
} // namespace

EditorLayout EditorLayout::compute (int width, int height, bool military, bool chinese, int prefixWidth)
{
    EditorLayout L;
    // Only height sets the scale: a 465 px window gives 0.75 and a 930 px window gives 1.5.
    L.scale = static_cast<float> (height) / 620.0f;
    L.fontScale = std::max (L.scale, 0.75f);
    // Rounds design units to pixels at this scale; for example r(12) at scale 0.75 is lround(9) =
    // 9.
    auto r = [&L] (float x) { return L.r (x); };

    // Header.
    const int m = r (12);
    const int cw = width - 2 * m;
    // The header is 44 units tall unless the window is too short, in which case it takes whatever
    // height is left inside the margins.
    const int hh = std::min (height - 2 * m, r (44));
    L.title = { m + r (14), m + r (6), r (100), r (26) };
    L.productName = { m + r (14), m + r (32), r (100), r (12) };
    // Centred in the content width and in the header; at 540 x 620, cw is 516, so x = 12 + (516 -
    // 164) / 2 = 188.
    L.tabWell = { m + (cw - r (164)) / 2, m + (hh - r (34)) / 2, r (164), r (34) };
    L.workTab = { L.tabWell.getX() + r (4), L.tabWell.getY() + r (4), r (76), r (26) };
    L.settingsTab = L.workTab.translated (r (76) + r (4), 0);
    L.mute = { m + cw - r (14) - r (28), m + r (6), r (28), r (28) };
    L.uiLanguage = L.mute.translated (-(r (28) + r (6)), 0);

    // Body.
    const int bottom = height - m;
    int y = m + hh;
    // Advances `y` by 10 units but never past `bottom`, so on a short window later sections start
    // at the bottom with zero height instead of below the window.
    auto gap = [&y, bottom, &r] { y += std::min (std::max (0, bottom - y), r (10)); };
    gap();
    // The settings page fills the whole body under the header; the work-page sections below occupy
    // the same area.
    L.settingsPage = { m, y, cw, std::max (0, bottom - y) };

    // Status panel.
    const int panelX = m + r (12), panelW = cw - 2 * r (12);
    const int panelH = std::min (std::max (0, bottom - y), r (190));
    L.statusPanel = { panelX, y, panelW, panelH };
    const int lampRowY = y + r (12);
    // The lamp line is 14 units tall, shrunk when the panel cannot also keep 12 units of padding
    // above and below it, and never negative.
    const int lh = std::max (0, std::min (panelH - 2 * r (12), r (14)));
    // The military tag is 54 units wide and as tall as the line; otherwise the lamp is a 10 x 10
    // dot centred 5 units in from its left edge and centred on the line.
    L.lamp = military ? juce::Rectangle<int> (panelX + r (12), lampRowY, r (54), lh)
                      : juce::Rectangle<int> (panelX + r (12), lampRowY, r (10), r (10)).withCentre ({ panelX + r (12) + r (5), lampRowY + lh / 2 });
    const int indicatorH = std::max (lh, r (24));
    const int indicatorY = lampRowY + lh / 2 - indicatorH / 2;
    // In both themes the indicators start after a 54-unit lamp slot plus 6 units of gap. They are
    // at least 24 units tall, centred on the lamp line, and a third of the panel's inner width but
    // never under 72 units.
    L.voiceIndicator = { panelX + r (12) + r (54) + r (6), indicatorY, std::max ((panelW - 2 * r (12)) / 3, r (72)), indicatorH };
    L.languageIndicator = { L.voiceIndicator.getRight() + r (6), indicatorY, r (56), indicatorH };
    L.credit = { panelX + r (12), lampRowY, panelW - 2 * r (12), lh };
    L.statusInner = L.statusPanel.reduced (r (6));
    const auto& inner = L.statusInner;
    // The summary (14 units) and the transport line (16 units) together fill 30 units, ending 5
    // units above the inner bottom.
    L.optionsSummary = { inner.getX(), inner.getBottom() - r (5) - r (30), inner.getWidth(), r (14) };
    L.transportLine = { inner.getX(), L.optionsSummary.getBottom(), inner.getWidth(), r (16) };
    L.projectBar = { inner.getX(), inner.getY() + r (14), inner.getWidth(), r (14) };
    L.statusMessage = { inner.getX(), inner.getY() + r (28), inner.getWidth(), r (14) };
    // The bar display fills the band from below the lower of the project bar and status message
    // down to 6 units above the options summary.
    L.ledTop = std::max (L.statusMessage.getBottom(), L.projectBar.getBottom());
    L.ledBottom = L.optionsSummary.getY() - r (6);
    y += panelH;

    // Control well: a 512 x 98 grid.
    gap();
    L.controlWell = { panelX, y, panelW, std::min (std::max (0, bottom - y), r (98)) };
    // Pixels per grid unit along each axis; at 540 x 620 the well is 492 px wide, so cx is about
    // 0.96 and cy is 1.
    const float cx = static_cast<float> (L.controlWell.getWidth()) / 512.0f, cy = static_cast<float> (L.controlWell.getHeight()) / 98.0f;
    // Military toggles are tall and narrow (30 x 57 grid units); the others are wide and short (62
    // x 28).
    const float toggleW = military ? 30.0f : 62.0f, toggleH = military ? 57.0f : 28.0f;
    // Example: the reading-mode column spans grid x 92 to 268, with a 128 x 28 control centred in
    // it.
    const Slot slots[5] = {
        { 16, 68, 56, 36 }, { 92, 176, 128, 28 }, { 276, 68, toggleW, toggleH }, { 352, 68, toggleW, toggleH }, { 428, 68, toggleW, toggleH }
    };
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& s = slots[i];
        const auto wellX = static_cast<float> (L.controlWell.getX()), wellY = static_cast<float> (L.controlWell.getY());
        const auto slot = juce::Rectangle<float> (wellX + s.x * cx, wellY, s.width * cx, static_cast<float> (L.controlWell.getHeight()));
        L.columnSlots[i] = slot.toNearestInt();
        // Captions are at least 52 grid units wide and centred at grid y 15; controls are centred
        // at grid y 58.
        const float captionW = std::max (s.controlWidth * cx, 52.0f * cx);
        L.captions[i] = juce::Rectangle<float> (captionW, 14.0f * cy).withCentre ({ slot.getCentreX(), wellY + 15.0f * cy }).toNearestInt();
        L.controls[i] =
            juce::Rectangle<float> (s.controlWidth * cx, s.controlHeight * cy).withCentre ({ slot.getCentreX(), wellY + 58.0f * cy }).toNearestInt();
    }
    y += L.controlWell.getHeight();

    // Action row.
    gap();
    // The smallest action-row height: a 28-unit control line, a 12-unit caption and small
    // spacings, which is 51 px at scale 1.
    const int minRow = r (28) + r (12) + r (2) + 3 * r (3);
    const int waveformReserve = r (112) + 2 * r (4) + r (10);
    // The row is at most 62 units tall and shrinks to leave the waveform its 130-unit reserve plus
    // the row's own 8-unit padding, but never below `minRow`. At 540 x 620 the row starts at y
    // 374, and 608 - 374 - 16 - 130 = 88, so the row gets 62.
    const int rowH = std::max (minRow, std::min (r (62), bottom - y - 2 * r (8) - waveformReserve));
    L.actionRow = { panelX, y, panelW, rowH + 2 * r (8) };
    const int toggleWidth =
        military ? juce::roundToInt (static_cast<float> (r (28)) / 46.0f * 22.0f) : juce::roundToInt (static_cast<float> (r (28)) / 62.0f * 34.0f);
    const int suffixW = chinese ? r (26) : 0;
    // Toggle, gap, prefix, gap, the 38-unit slider, then a gap and the suffix only for Chinese.
    const int groupW = toggleWidth + r (4) + prefixWidth + r (4) + r (38) + (suffixW > 0 ? r (4) + suffixW : 0);
    const int groupH = r (12) + r (28);
    const int rowTop = L.actionRow.getY() + r (8);
    // Lays out one group left to right on its control line under a 12-unit caption, centred
    // vertically in the row, and fills in the row's draw and click rectangles.
    auto group = [&] (int x, CustomRow& row)
    {
        const juce::Rectangle<int> g (x, rowTop + (rowH - groupH) / 2, groupW, groupH);
        row.caption = g.withHeight (r (12));
        auto line = g.withTrimmedTop (r (12));
        row.toggle = line.removeFromLeft (toggleWidth);
        line.removeFromLeft (r (4));
        row.prefix = line.removeFromLeft (prefixWidth);
        line.removeFromLeft (r (4));
        row.slider = line.removeFromLeft (r (38)).withSizeKeepingCentre (r (38), r (28));
        row.toggleTarget = targetAround (row.toggle, r (24));
        // The framework sets the buttons 2 px in from each side of what is right of the box.
        const int targetW = std::max (row.slider.getWidth(), r (24) + 2 + r (24) + 2);
        // At least 48 units tall, so each of the two stacked buttons gets 24 units; the target is
        // centred on the slider.
        const int targetH = std::max (row.slider.getHeight(), 2 * r (24));
        row.sliderTarget = { row.slider.getX(), row.slider.getCentreY() - targetH / 2, targetW, targetH };
        if (suffixW > 0)
        {
            line.removeFromLeft (r (4));
            row.suffix = line.removeFromLeft (suffixW);
        }
        else
        {
            // With no suffix, a zero-width rectangle at the line's current position keeps `suffix`
            // defined.
            row.suffix = line.withWidth (0);
        }
        return g;
    };
    L.startGroup = group (L.actionRow.getX() + r (10), L.start);
    // The end group mirrors the start group, right-aligned 10 units in from the row's edge.
    L.endGroup = group (L.actionRow.getRight() - r (10) - groupW, L.end);
    const int between = std::max (1, L.endGroup.getX() - L.startGroup.getRight());
    // Generate takes 90% of the gap between the groups, centred in it and at least 1 px wide; a
    // 100 px gap gives a 90 px button starting 5 px after the start group.
    const int generateW = std::max (1, juce::roundToInt (static_cast<float> (between) * 0.9f));
    L.generate = { L.startGroup.getRight() + (between - generateW) / 2, rowTop, generateW, rowH };
    y += L.actionRow.getHeight();

    // Waveform, above the footer caption.
    L.footer = { m, m + (height - 2 * m) - r (22), cw, r (22) };
    gap();
    // The waveform is at most 112 units tall, reduced to fit above both the footer and the bottom
    // with 4 units of padding on each side, and never negative. At 540 x 620 it gets min(586 - 462
    // - 8, 112) = 112.
    const int waveH = std::min (std::max (0, std::min (bottom, L.footer.getY()) - y - 2 * r (4)), r (112));
    L.waveformWell = { panelX, y, panelW, waveH + 2 * r (4) };
    L.waveform = L.waveformWell.reduced (r (4));
    return L;
}

juce::Point<int> EditorLayout::largestSizeWithin (juce::Rectangle<int> workArea)
{
    // The room is the work area minus the host's frame, floored at zero.
    const int roomWidth = std::max (0, workArea.getWidth() - hostFrameWidth);
    const int roomHeight = std::max (0, workArea.getHeight() - hostFrameHeight);
    // The widest 540:620 window within the room, the largest size and the smallest size.
    const int widthByHeight = static_cast<int> (static_cast<int64_t> (roomHeight) * designWidth / designHeight);
    // Example: a 1920 x 1080 work area leaves 1880 x 920 of room; 920 × 540 / 620 = 801, so the
    // width is 801. A very small area is still given 405, which can be larger than the room.
    const int width = std::clamp (std::min ({ maxWidth, roomWidth, widthByHeight }), minWidth, maxWidth);
    // Height is derived back from the width and truncated: 801 × 620 / 540 = 919, and never less
    // than 465.
    return { width, std::max (minHeight, static_cast<int> (static_cast<int64_t> (width) * designHeight / designWidth)) };
}

} // namespace tollbell
