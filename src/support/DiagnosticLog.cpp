/*
 * A process-wide singleton that keeps the last maxLines formatted lines in memory behind one
 * mutex; writers format first and append under the lock, and readers copy the lines out under the
 * same lock.
 */
#include "support/DiagnosticLog.h"

namespace tollbell
{

DiagnosticLog& DiagnosticLog::getInstance()
{
    // A function-local static, so it is built once on first use even when several threads call at
    // once.
    static DiagnosticLog instance;
    return instance;
}

juce::String DiagnosticLog::formatLine (juce::Time time, const juce::String& message, const juce::String& category)
{
    juce::String line;
    // Seconds are the finest unit, so lines written within one second keep only their order.
    line << "[" << time.formatted ("%Y-%m-%d %H:%M:%S") << "]";
    if (category.isNotEmpty())
        line << " [" << category << "]";
    line << " " << message;
    return line;
}

void DiagnosticLog::log (const juce::String& message, const juce::String& category) { log (message, category, juce::Time::getCurrentTime()); }

void DiagnosticLog::log (const juce::String& message, const juce::String& category, juce::Time when)
{
    if (message.isEmpty())
        return;

    // Formatting happens outside the lock; the lock covers only the append and trim.
    auto line = formatLine (when, message, category);

    const std::lock_guard<std::mutex> guard (lock);
    lines.push_back (std::move (line));
    // The oldest lines go first: the 801st line drops the first one.
    while (lines.size() > static_cast<size_t> (maxLines))
        lines.pop_front();
}

juce::StringArray DiagnosticLog::getLines() const
{
    // The copy is taken under the lock; joining it in getText happens outside it.
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray result;
    for (const auto& l : lines)
        result.add (l);
    return result;
}

juce::String DiagnosticLog::getText() const { return getLines().joinIntoString ("\n"); }

void DiagnosticLog::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    lines.clear();
}

} // namespace tollbell
