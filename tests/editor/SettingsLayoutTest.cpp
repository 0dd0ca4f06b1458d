// The Settings page's geometry as a plain function of the sizes and of what is open.
#include "editor/SettingsLayout.h"

#include <gtest/gtest.h>

using namespace tollbell;

namespace
{
SettingsLayout::ColumnInput columnAt (float scale, bool reportOpen, bool logOpen, int cueRows, int visibleHeight)
{
    SettingsLayout::ColumnInput in;
    in.width = static_cast<int> (std::lround (504.0f * scale));
    in.visibleHeight = visibleHeight;
    in.fontScale = scale;
    in.updateTextWidth = 90.0f * scale;
    in.sendTextWidth = 70.0f * scale;
    in.reportOpen = reportOpen;
    in.logOpen = logOpen;
    in.cueRows = cueRows;
    in.tableHeaderHeight = SettingsLayout::tableHeaderHeight (scale);
    return in;
}
} // namespace

TEST (SettingsLayout, ThePageLeavesRoomForTheLinkTheRightsAndTheMark)
{
    // For a 516×542 page, the expected link and rights are centred, at (516-180)/2 = 168 and
    // (516-120)/2 = 198, with the link ending 4 above the rights. The 48-unit mark sits 10 in from
    // the right and bottom edges, and the scroll area is 458 high.
    const auto L = SettingsLayout::page (516, 542, 1.0f, { 180, 12 }, { 120, 10 });
    EXPECT_EQ (L.scroll, juce::Rectangle<int> (0, 0, 516, 542 - (4 + 12) - 68));
    EXPECT_EQ (L.rights, juce::Rectangle<int> (198, 522, 120, 10));
    EXPECT_EQ (L.licenceLink, juce::Rectangle<int> (168, 506, 180, 12));
    EXPECT_EQ (L.mark, juce::Rectangle<int> (458, 484, 48, 48));
    EXPECT_LE (L.scroll.getBottom(), L.licenceLink.getY());
    EXPECT_FALSE (L.licenceLink.intersects (L.rights));
    // A window too small for the column still gives no negative height.
    EXPECT_EQ (SettingsLayout::page (200, 50, 1.0f, { 180, 12 }, { 120, 10 }).scroll.getHeight(), 0);
}

TEST (SettingsLayout, TheColumnStacksItsPartsAndOpensWhatIsOpen)
{
    // 36 combinations: three scales, report open or not, log open or not, and no rows, a few rows
    // or many rows.
    for (const float scale : { 0.75f, 1.0f, 1.75f })
        for (const bool reportOpen : { false, true })
            for (const bool logOpen : { false, true })
                for (const int cueRows : { 0, 3, 60 })
                {
                    SCOPED_TRACE (testing::Message() << scale << (reportOpen ? " report" : "") << (logOpen ? " log" : "") << " rows " << cueRows);
                    // 458 units of visible height, the scroll height from the page test at scale
                    // 1.
                    const int visible = static_cast<int> (std::lround (458.0f * scale));
                    const auto in = columnAt (scale, reportOpen, logOpen, cueRows, visible);
                    const auto c = SettingsLayout::column (in);
                    // The column's bounds are the layout's own width and the height it returns.
                    const juce::Rectangle<int> column (0, 0, in.width, c.height);

                    // Top to bottom, without overlapping, inside the column.
                    std::vector<juce::Rectangle<int>> stack { c.voicePackLabel, c.voiceTable,          c.voiceHint,
                                                              c.versionLine,    c.cuesLabel,           c.sectionsSwitch,
                                                              c.countInSwitch,  c.countSectionsSwitch, c.reportExpanderFace };
                    // The report form sits between the report expander and the log expander, so
                    // its parts are only in the stack when it is open.
                    if (reportOpen)
                        stack.insert (stack.end(), { c.reportDescription, c.reportText, c.sendReport });
                    stack.push_back (c.logExpanderFace);
                    // An open log shows the empty-table placeholder instead of the cue table when
                    // there are no rows.
                    if (logOpen)
                        stack.push_back (cueRows == 0 ? c.emptyTable : c.cueTable);
                    for (size_t i = 0; i < stack.size(); ++i)
                    {
                        EXPECT_TRUE (column.contains (stack[i])) << i << " " << stack[i].toString();
                        if (i > 0)
                        {
                            // Neighbours may touch, since only the bottom of one must not pass the
                            // top of the next.
                            EXPECT_LE (stack[i - 1].getBottom(), stack[i].getY()) << i;
                        }
                    }
                    // The update button stands beside the system lines and holds its text in its straight part.
                    EXPECT_LE (c.sampleRateLine.getRight(), c.softwareUpdate.getX());
                    EXPECT_GE (static_cast<float> (c.softwareUpdate.getWidth()),
                               in.updateTextWidth + static_cast<float> (c.softwareUpdate.getHeight()));
                    EXPECT_TRUE (c.reportExpanderTarget.contains (c.reportExpanderFace));
                    // The log expander's touch target is at least 24 scaled units tall.
                    EXPECT_GE (c.logExpanderTarget.getHeight(), SettingsLayout::q (24.0f, scale));
                    if (! reportOpen)
                    {
                        EXPECT_TRUE (c.reportText.isEmpty());
                    }

                    // The cue table shows every row when they fit, never fewer than ten, across the
                    // column's whole width inside its margins.
                    if (logOpen && cueRows > 0)
                    {
                        // Rows visible = (table height − header) / 22 scaled units per row; with 3
                        // cues this must come to exactly 3, and with 60 cues to between 10 and 60.
                        const int rows = (c.cueTable.getHeight() - in.tableHeaderHeight) / SettingsLayout::q (22.0f, scale);
                        EXPECT_GE (rows, std::min (cueRows, 10));
                        EXPECT_LE (rows, cueRows);
                        EXPECT_EQ (c.cueTable.getWidth(), in.width - 2 * SettingsLayout::q (16.0f, scale));
                    }
                    // The column is never shorter than the visible area, even when its content is.
                    EXPECT_GE (c.height, visible);
                }
}

TEST (SettingsLayout, OpeningTheReportMovesTheLogDownByTheForm)
{
    // Only reportOpen differs between the two layouts, so the whole shift comes from the report
    // form.
    const auto closed = SettingsLayout::column (columnAt (1.0f, false, false, 0, 458));
    const auto open = SettingsLayout::column (columnAt (1.0f, true, false, 0, 458));
    // Description, text, button and their gaps: 8 + 28 + 8 + 56 + 8 + 36 + 12 units.
    EXPECT_EQ (open.logExpanderFace.getY() - closed.logExpanderFace.getY(), 156);
    // The report expander stays put; only what lies below it moves.
    EXPECT_EQ (open.reportExpanderFace, closed.reportExpanderFace);
}
