/*
 * Checks the shared diagnostic log: it keeps the newest maxLines lines in order, formats each as
 * time, optional tag and text, skips empty messages, and holds its limit under concurrent writers.
 */
#include "support/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <thread>

using tollbell::DiagnosticLog;

TEST (DiagnosticLog, KeepsTheNewest800LinesInOrder)
{
    auto& log = DiagnosticLog::getInstance();
    // The instance is shared, so lines left by earlier tests must be cleared first.
    log.clear();

    for (int i = 1; i <= 801; ++i)
        log.log ("line " + juce::String (i), "app");

    const auto lines = log.getLines();
    ASSERT_EQ (lines.size(), DiagnosticLog::maxLines);
    EXPECT_TRUE (lines[0].endsWith ("[app] line 2"));
    EXPECT_TRUE (lines[799].endsWith ("[app] line 801"));
    EXPECT_EQ (log.getText().upToFirstOccurrenceOf ("\n", false, false), lines[0]);
}

TEST (DiagnosticLog, LineFormatAndEmptyInputs)
{
    // JUCE months count from zero, so 11 prints as 12.
    const juce::Time when (2026, 11, 12, 9, 5, 7, 0, true);
    EXPECT_EQ (DiagnosticLog::formatLine (when, "Idle: hint", "state"), "[2026-12-12 09:05:07] [state] Idle: hint");
    EXPECT_EQ (DiagnosticLog::formatLine (when, "Session cleared", {}), "[2026-12-12 09:05:07] Session cleared");

    auto& log = DiagnosticLog::getInstance();
    log.clear();
    log.log ({}, "app");
    EXPECT_EQ (log.getLines().size(), 0);
    log.log ("Session cleared", {});
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.getLines()[0].endsWith ("] Session cleared"));
    EXPECT_FALSE (log.getLines()[0].contains ("] ["));
}

TEST (DiagnosticLog, ConcurrentWritersNeverExceedTheLimit)
{
    auto& log = DiagnosticLog::getInstance();
    log.clear();

    std::vector<std::thread> writers;
    // Four writers of 500 lines each give 2000 lines, well past the limit.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back (
            [&log, t]
            {
                for (int i = 0; i < 500; ++i)
                    log.log ("writer " + juce::String (t) + " line " + juce::String (i), "record");
            });
    for (auto& w : writers)
        w.join();

    EXPECT_EQ (log.getLines().size(), DiagnosticLog::maxLines);
}
