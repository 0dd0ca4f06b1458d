#pragma once

#include "processor/SessionSnapshots.h"
#include "timeline/AnalysisSnapshot.h"

#include <juce_core/juce_core.h>

namespace tollbell
{

// What an issue report says about the instance, copied on the message thread.
struct FeedbackContext
{
    juce::String version, recordBuild, host, os;
    double engineSampleRate = 0.0;
    WorkflowSnapshot workflow;
    AnalysisSnapshot analysis;
    int32_t displayBar = 0;
    juce::String displayBpm, displayTimeSig;
};

// The outcome of one report, in the UI language.
struct FeedbackSubmitResult
{
    bool ok = false;
    juce::String message;
    juce::String path; // the report file's full path
};

// The issue report: a plain-text file under the application-data folder's
// "feedback" folder, with the user's personal paths taken out, handed to the mail client.
namespace FeedbackReport
{
constexpr int keptReports = 10;
constexpr int maxMailUrlLength = 12000;

juce::File folder();

// The text with the home folder ("~"), the documents folder ("~/Documents"), the
// temporary folder ("[temp]"), the user's name ("[user]") and the report folder
// ("[Tollbell feedback]") taken out.
juce::String sanitizeForReport (const juce::String& text);

// A path as the report shows it: under documents or home relative to them, elsewhere
// only the file name; "(none)" for no path.
juce::String redactFilePath (const juce::File& file);

// Keeps the `keep` newest report files.
void pruneStoredFeedbackFiles (int keep);

// The whole report, sanitized.
juce::String buildReportText (const FeedbackContext& context, const juce::String& description, const juce::String& logText);

// Writes a new report file ("\r\n" line endings) and prunes old ones; the file, or none
// when it could not be written.
juce::File writeReport (const juce::String& reportText);

// The mailto: address for the report: the log is cut to two thirds, again and again,
// until the address fits in `maxMailUrlLength` characters (with a note where the full
// copy is). Empty when it cannot be made to fit.
juce::String mailAddressFor (const juce::String& description, const juce::String& reportText, const juce::File& reportFile);

} // namespace FeedbackReport

} // namespace tollbell
