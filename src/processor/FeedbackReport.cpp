/*
 * Builds the issue report as text, takes the user's personal paths and name out of it, stores it
 * as a file and turns it into a mailto address. buildReportText assembles sections from a
 * FeedbackContext and passes the whole result through sanitizeForReport. writeReport saves that
 * text under folder() and then prunes down to keptReports files. mailAddressFor embeds the
 * sanitized description and the report, cutting the log part until the escaped address fits
 * maxMailUrlLength. redactFilePath handles a path shown on its own, so a path outside documents
 * and home keeps only its file name.
 */
#include "processor/FeedbackReport.h"

#include "platform/PlatformServices.h"
#include "support/MakerAddresses.h"
#include "support/Utf8.h"

#include <vector>

namespace tollbell::FeedbackReport
{

namespace
{
// At most eight addresses are tried: the full log, then up to seven cuts to two thirds, the last
// near 6% of the original plus the appended note.
constexpr int maxMailAttempts = 8;
// A log shorter than this is not cut again; mailAddressFor then answers empty instead.
constexpr int minTruncatableLog = 401;

juce::String yesNo (bool b) { return b ? "yes" : "no"; }
juce::String onOff (bool b) { return b ? "on" : "off"; }

// Because '.' counts as part of a name, a user name followed by an extension, as in name.txt, is
// not taken as standing alone.
bool isNameCharacter (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == '.'; }

// Replaces `word` where it stands on its own (not inside a longer name).
juce::String replaceWord (const juce::String& text, const juce::String& word, const juce::String& with)
{
    // The search loop steps forward by the word's length, so an empty word is refused here.
    if (word.isEmpty())
        return text;
    juce::String out;
    int from = 0;
    // Example: text "ab abc" and word "ab": the match at 0 ends at a space and is replaced, while
    // the match at 3 is followed by 'c' and is kept, giving "[user] abc". The search resumes after
    // each match, replaced or not.
    for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + word.length(), word))
    {
        const bool startsClean = at == 0 || ! isNameCharacter (text[at - 1]);
        const int end = at + word.length();
        const bool endsClean = end >= text.length() || ! isNameCharacter (text[end]);
        if (startsClean && endsClean)
        {
            out << text.substring (from, at) << with;
            from = end;
        }
    }
    // The text after the last replaced match is appended unchanged; with no match the text comes
    // back whole.
    return out + text.substring (from);
}

juce::String pathOf (juce::File::SpecialLocationType type) { return juce::File::getSpecialLocation (type).getFullPathName(); }
} // namespace

juce::File folder() { return platform::applicationDataFolder().getChildFile ("feedback"); }

juce::String sanitizeForReport (const juce::String& input)
{
    auto text = input;
    const auto home = pathOf (juce::File::userHomeDirectory);
    const auto temp = pathOf (juce::File::tempDirectory);

    // The folders, the most specific first (the report folder and documents lie in home;
    // on a test machine home may lie in the temporary folder).
    std::vector<std::pair<juce::String, juce::String>> folders { { folder().getFullPathName() + "/", "[Tollbell feedback]/" },
                                                                 { platform::documentsFolder().getFullPathName(), "~/Documents" },
                                                                 { home, "~" } };
    // An empty temp path would make the pattern a bare slash and rewrite every slash in the text.
    if (temp.length() > 1)
        folders.emplace_back (temp + "/", "[temp]/");
    // Longest first, so a folder nested in home (such as the report folder) is replaced before
    // home itself turns its prefix into "~" and stops it from matching. The stable sort keeps the
    // listed order for equal lengths.
    std::stable_sort (folders.begin(), folders.end(), [] (const auto& a, const auto& b) { return a.first.length() > b.first.length(); });
    // Entries of one character or none are skipped, since they would match almost anywhere.
    for (const auto& [path, shown] : folders)
        if (path.length() > 1)
            text = text.replace (path, shown);

    // The last part of the home path is used as the user name, so paths written under
    // /Users/<name> are rewritten even when home itself lies elsewhere.
    const auto user = juce::File (home).getFileName();
    if (user.isNotEmpty())
        text = text.replace ("/Users/" + user + "/", "~/").replace ("/Users/" + user, "~");
    // Catches the report folder once the step above has already turned its home part into "~".
    while (text.contains ("~/Library/Application Support/Tollbell/feedback/"))
        text = text.replace ("~/Library/Application Support/Tollbell/feedback/", "[Tollbell feedback]/");

    // The user's name, wherever it stands on its own (a login of one or two letters would
    // take words of the text with it, so only longer names are looked for outside paths).
    juce::StringArray names { juce::File (home).getFileName(), juce::SystemStats::getLogonName() };
    names.removeEmptyStrings();
    // The home folder's name and the logon name are often the same; dropping empties and
    // duplicates means each name is replaced once.
    names.removeDuplicates (false);
    for (const auto& name : names)
        text = name.length() >= 3 ? replaceWord (text, name, "[user]") : text.replace ("/" + name + "/", "/[user]/");
    return text;
}

juce::String redactFilePath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return "(none)";
    // Inside the report folder, the part after it is kept behind the folder's label; the +1 skips
    // the separator.
    if (file.isAChildOf (folder()))
        return "[Tollbell feedback]/" + sanitizeForReport (path.substring (folder().getFullPathName().length() + 1));
    const auto documents = platform::documentsFolder().getFullPathName();
    const auto home = pathOf (juce::File::userHomeDirectory);
    // The trailing "/" keeps a sibling folder whose name merely begins with the documents folder's
    // name from being taken as inside it.
    if (documents.isNotEmpty() && path.startsWith (documents + "/"))
        return sanitizeForReport ("~/Documents/" + path.substring (documents.length() + 1));
    if (home.isNotEmpty() && path.startsWith (home))
        return sanitizeForReport ("~" + path.substring (home.length()));
    // Outside the report folder, documents and home, only the file name is shown.
    return sanitizeForReport (file.getFileName());
}

void pruneStoredFeedbackFiles (int keep)
{
    auto files = folder().findChildFiles (juce::File::findFiles, false, "tollbell-feedback-*.txt");
    // Newest first by modification time, so every file from index `keep` on is deleted; a keep of
    // 0 deletes every matching file.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getLastModificationTime() > b.getLastModificationTime(); });
    for (int i = keep; i < files.size(); ++i)
        files.getReference (i).deleteFile();
}

juce::String buildReportText (const FeedbackContext& c, const juce::String& description, const juce::String& logText)
{
    const auto& w = c.workflow;
    const auto trimmed = description.trim();
    juce::String r;
    r << "Tollbell Feedback Report\n"
      << "==========================\n\n";
    // The description is trimmed, and a blank one is shown as "(no description)".
    r << "[User]\n" << (trimmed.isEmpty() ? juce::String ("(no description)") : trimmed) << "\n\n";
    r << "[App]\n"
      << "version: " << c.version << "\n";
    // The build line appears only when a build number is set.
    if (c.recordBuild.isNotEmpty())
        r << "recordBuild: " << c.recordBuild << "\n";
    r << "support: " << MakerAddresses::supportMailbox() << "\n\n";
    r << "[System]\n"
      << "os: " << c.os << "\n"
      << "host: " << c.host << "\n"
      << "engineSampleRate: " << juce::String (c.engineSampleRate, 1) << " Hz\n\n";
    r << "[Transport UI]\n"
      << "displayBar: " << c.displayBar << "\n"
      << "displayBpm: " << c.displayBpm << "\n"
      << "displayTimeSig: " << c.displayTimeSig << "\n\n";

    const auto& bars = w.render.bars;
    juce::String barOptions = "announceBars=" + onOff (bars.announceBars);
    if (bars.useCustomStartBar)
        barOptions << ", customStart=" << bars.customStartBar;
    if (bars.useCustomEndBar)
        barOptions << ", customEnd=" << bars.customEndBar;
    r << "[Workflow]\n"
      << "state: " << workflowStateName (w.state) << "\n"
      << "status: " << w.statusMessage() << "\n"
      << "hasCachedRecording: " << yesNo (w.hasCachedRecording) << "\n"
      << "recordedBarEvents: " << w.recordedBarEvents << "\n"
      << "tempoChanges: " << w.tempoChanges << "\n"
      << "timeSigChanges: " << w.timeSigChanges << "\n"
      << "analysisBars: " << w.analysisStartBar << ".." << w.analysisEndBar << "\n"
      << "projectLengthSamples: " << juce::String (w.projectLengthSamples) << "\n"
      << "recordedSampleRate: " << juce::String (w.recordedSampleRate, 1) << "\n"
      << "generatedCueCount: " << w.generatedCueCount << "\n"
      << "outputWav: " << redactFilePath (w.outputWav.isEmpty() ? juce::File() : juce::File (w.outputWav)) << "\n"
      << "barOptions: " << barOptions << "\n"
      << "previewOptions: tempo=" << onOff (w.render.previews.announceTempoPreview)
      << ", timesig=" << onOff (w.render.previews.announceTimeSigPreview) << "\n\n";
    if (w.recordingSummary.isNotEmpty())
        r << "[Recording Summary]\n" << w.recordingSummary << "\n\n";
    // The timeline is written as indented JSON, and only when the analysis holds a valid one.
    if (c.analysis.timeline.isValid())
        r << "[Timeline JSON]\n" << juce::JSON::toString (c.analysis.toVar(), true) << "\n\n";
    r << "[Runtime Log]\n" << (logText.isEmpty() ? juce::String ("(empty)") : logText) << "\n";
    // Every section is sanitized: the state, the analysis, the paths and each log line.
    return sanitizeForReport (r);
}

juce::File writeReport (const juce::String& reportText)
{
    const auto dir = folder();
    // If the folder cannot be made, an empty File is returned and nothing is pruned.
    if (! dir.createDirectory())
        return {};
    // The name is the local time to the second, so two reports written in the same second share a
    // file, and the later replaces the earlier.
    const auto file = dir.getChildFile ("tollbell-feedback-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S") + ".txt");
    if (! file.replaceWithText (reportText, false, false, "\r\n") || ! file.existsAsFile())
        return {};
    // Pruning runs after the write, so the new report, being the newest, is always among the kept
    // ones.
    pruneStoredFeedbackFiles (keptReports);
    return file;
}

juce::String mailAddressFor (const juce::String& description, const juce::String& reportText, const juce::File& reportFile)
{
    const auto prefix = "mailto:" + MakerAddresses::supportMailbox() + "?subject=" + juce::URL::addEscapeChars ("Tollbell Feedback", true) + "&body=";
    const auto trimmed = sanitizeForReport (description.trim());
    auto mailLog = reportText;
    for (int attempt = 1; attempt <= maxMailAttempts; ++attempt)
    {
        const auto body = "Tollbell feedback\n\nDescription:\n" + (trimmed.isEmpty() ? juce::String ("(none)") : trimmed)
                          + "\n\n---- diagnostic log ----\n\n" + mailLog;
        const auto url = prefix + juce::URL::addEscapeChars (body, true);
        // The escaped address is measured, and escaping can make it much longer than the raw body.
        if (url.length() <= maxMailUrlLength)
            return url;
        if (mailLog.length() < minTruncatableLog)
            return {};
        // Example: a 3000-character log is cut to 2000 characters plus a note naming the redacted
        // report path; the next pass cuts that to two thirds again.
        mailLog = mailLog.substring (0, mailLog.length() * 2 / 3) + utf8 ("\n...(log truncated in mail \xe2\x80\x94 full copy at ")
                  + redactFilePath (reportFile) + ")\n";
    }
    return {};
}

} // namespace tollbell::FeedbackReport
