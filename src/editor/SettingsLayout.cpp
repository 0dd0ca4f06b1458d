#include "editor/SettingsLayout.h"

#include "editor/EditorLayout.h"

namespace tollbell
{

SettingsLayout SettingsLayout::page (int width, int height, float fontScale, juce::Point<int> licenceSize, juce::Point<int> rightsSize)
{
    auto q = [fontScale] (float x) { return SettingsLayout::q (x, fontScale); };
    SettingsLayout L;
    // The column leaves room for the link, the rights line and the mark below it.
    L.scroll = { 0, 0, width, std::max (0, height - (q (4.0f) + licenceSize.y) - q (68.0f)) };
    const int rightsTop = height - q (10.0f) - rightsSize.y;
    L.rights = { (width - rightsSize.x) / 2, rightsTop, rightsSize.x, rightsSize.y };
    L.licenceLink = { (width - licenceSize.x) / 2, rightsTop - q (4.0f) - licenceSize.y, licenceSize.x, licenceSize.y };
    const int side = q (48.0f);
    L.mark = { width - q (10.0f) - side, height - q (10.0f) - side, side, side };
    return L;
}

SettingsLayout::Column SettingsLayout::column (const ColumnInput& in)
{
    auto q = [&in] (float x) { return SettingsLayout::q (x, in.fontScale); };
    Column c;
    // A centred block (the tables, the hint) at most 340 units wide inside 16-unit margins.
    const int m = q (16.0f), inner = std::max (0, in.width - 2 * m), gap = q (8.0f);
    const int blockWidth = std::min (q (340.0f), inner);
    const int blockX = m + (inner - blockWidth) / 2;
    int y = 0;
    c.voicePackLabel = { m, y, inner, q (16.0f) };
    y = q (16.0f) + gap;
    c.voiceTable = { blockX, y, blockWidth, q (108.0f) };
    y += q (108.0f) + gap;
    c.voiceHint = { blockX, y, blockWidth, q (28.0f) };
    y += q (28.0f) + q (12.0f);

    // Pill buttons as wide as their text needs: inside the straight part, with padding.
    auto pillWidth = [&q] (float textWidth, int height, int minimum)
    { return std::max (minimum, static_cast<int> (std::ceil (textWidth)) + height + 2 * q (6.0f)); };
    const int updateWidth = pillWidth (in.updateTextWidth, updateButtonHeight (in.fontScale), q (76.0f));
    // The system lines on the left, the update button centred in a column on the right.
    const int buttonColumn = std::min (inner, std::max (q (84.0f), updateWidth + q (8.0f)));
    const int systemTop = y;
    c.systemLabel = { m, y, inner - buttonColumn, q (16.0f) };
    y += q (16.0f) + gap;
    c.sampleRateLine = { m, y, inner - buttonColumn, q (18.0f) };
    y += q (18.0f) + gap;
    c.versionLine = { m, y, inner - buttonColumn, q (18.0f) };
    y += q (18.0f);
    c.softwareUpdate = juce::Rectangle<int> (m + inner - buttonColumn, systemTop, buttonColumn, y - systemTop)
                           .withSizeKeepingCentre (std::min (buttonColumn, updateWidth), updateButtonHeight (in.fontScale));

    y += q (12.0f);
    c.cuesLabel = { m, y, inner, q (16.0f) };
    y += q (16.0f) + gap / 2;
    for (auto* toggle : { &c.sectionsSwitch, &c.countInSwitch, &c.countSectionsSwitch, &c.clickSwitch, &c.clickMixedSwitch, &c.clickDottedSwitch,
                          &c.clickSubdivision })
    {
        *toggle = { m, y, inner, q (28.0f) };
        y += q (28.0f) + q (4.0f);
    }
    {
        const int half = std::max (0, (inner - gap) / 2);
        c.clickLevel = { m, y, std::min (half, q (220.0f)), q (28.0f) };
        c.clickAccent = { m + half + gap, y, std::min (half, q (220.0f)), q (28.0f) };
        y += q (28.0f) + q (2.0f);
        c.clickLevelNote = { m, y, inner, q (16.0f) };
        y += q (16.0f) + q (2.0f);
    }
    c.splitFeedSwitch = { m, y, inner, q (28.0f) };
    y += q (28.0f) + q (4.0f);
    if (in.clickOutputSwitch)
    {
        c.clickOutputSwitch = { m, y, inner, q (28.0f) };
        y += q (28.0f) + q (4.0f);
    }

    y += q (12.0f);
    // The expanders draw 22 units square, centred on a 28-unit line, and take clicks over 24.
    auto expanderFace = [&] (int top) { return juce::Rectangle<int> (m, top + (q (28.0f) - q (22.0f)) / 2, q (22.0f), q (22.0f)); };
    auto titleBeside = [&] (int top, int width)
    { return juce::Rectangle<int> (m + q (22.0f) + gap, top + (q (28.0f) - q (14.0f)) / 2, width, q (14.0f)); };
    c.reportExpanderFace = expanderFace (y);
    c.reportExpanderTarget = EditorLayout::targetAround (c.reportExpanderFace, q (24.0f));
    c.reportTitle = titleBeside (y, std::max (0, inner - q (22.0f) - gap));
    y += q (28.0f);
    if (in.reportOpen)
    {
        y += gap;
        c.reportDescription = { m, y, inner, q (28.0f) };
        y += q (28.0f) + gap;
        c.reportText = { m, y, inner, q (56.0f) };
        y += q (56.0f) + gap;
        c.sendReport = { m, y, std::min (inner, pillWidth (in.sendTextWidth, sendButtonHeight (in.fontScale), q (72.0f))),
                         sendButtonHeight (in.fontScale) };
        y += q (36.0f) + q (12.0f);
    }
    c.logExpanderFace = expanderFace (y);
    c.logExpanderTarget = EditorLayout::targetAround (c.logExpanderFace, q (24.0f));
    c.logTitle = titleBeside (y, q (120.0f));
    y += q (28.0f);
    int bottom = y;
    if (in.logOpen)
    {
        if (in.cueRows == 0)
        {
            c.emptyTable = { blockX, y, blockWidth, q (24.0f) };
            bottom = y + q (24.0f);
        }
        else
        {
            // Every row when they fit, else what is left of the visible height, never fewer than
            // ten (the page scrolls to them); the whole width between the margins, so a row's
            // words can be read.
            const int remaining = std::max (in.visibleHeight - y, in.tableHeaderHeight + q (22.0f) * minCueRowsShown);
            const int height = std::min (remaining, in.tableHeaderHeight + in.cueRows * q (22.0f));
            c.cueTable = { m, y, inner, height };
            bottom = y + height;
        }
    }
    c.height = std::max (bottom, in.visibleHeight);
    return c;
}

} // namespace tollbell
