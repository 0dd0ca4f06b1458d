#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <mutex>

namespace tollbell
{

// The process-wide, in-memory log of what the plug-in did. Every thread may write it;
// the issue report reads it back. Nothing here writes to disk.
class DiagnosticLog
{
public:
    static constexpr int maxLines = 800;

    static DiagnosticLog& getInstance();

    // Appends "[YYYY-MM-DD HH:MM:SS] [category] message"; the category part is left out
    // when it is empty, and an empty message adds nothing.
    void log (const juce::String& message, const juce::String& category = {});
    // The same, for something that happened at `when` (a line handed over from the audio
    // thread and written later).
    void log (const juce::String& message, const juce::String& category, juce::Time when);

    // All lines joined with "\n".
    juce::String getText() const;
    juce::StringArray getLines() const;
    void clear();

    static juce::String formatLine (juce::Time time, const juce::String& message, const juce::String& category);

private:
    DiagnosticLog() = default;

    mutable std::mutex lock;
    std::deque<juce::String> lines;
};

} // namespace tollbell
