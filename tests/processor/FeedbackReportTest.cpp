// The issue report: what it says, that no personal path survives in it, the stored copies,
// and the mail or clipboard hand-over (a stand-in mail opener on PATH; clipboard under Xvfb).
#include "processor/FeedbackReport.h"
#include "locale/UiLocale.h"
#include "support/DiagnosticLog.h"
#include "support/MakerAddresses.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// A HOME named after its user, with documents inside, as on a real machine.
struct PersonalHome
{
    // HOME is moved to a folder whose path ends in a user name, so any report text that repeats
    // the home path would expose that name; XDG_CONFIG_HOME is emptied so the config location
    // falls back to the new HOME's .config.
    PersonalHome()
    {
        const auto base = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
        // The new home is nested under the current HOME rather than at the root /home, so creating
        // it needs no special rights.
        home = base.getChildFile ("home/jdoe");
        home.getChildFile (".config").createDirectory();
        home.getChildFile ("Documents").createDirectory();
        env.set ("HOME", home.getFullPathName().toStdString());
        env.set ("XDG_CONFIG_HOME", "");
    }
    juce::File home;
    ScopedEnvironment env;
};

// Stands in for xdg-open: records what it was asked to open and answers `exitCode`.
struct FakeOpener
{
    explicit FakeOpener (int exitCode)
    {
        bin.getFile().createDirectory();
        const auto script = bin.getFile().getChildFile ("xdg-open");
        // The script writes its first argument, with no trailing newline, into `opened` and exits
        // with the chosen code; it is written as plain bytes with \n line endings so the shebang
        // line runs.
        script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.getFullPathName() + "\"\nexit " + juce::String (exitCode) + "\n", false,
                                false, "\n");
        script.setExecutePermission (true);
        // The script's folder is put first on PATH so it is found before any system xdg-open.
        env.set ("PATH", (bin.getFile().getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})).toStdString());
    }
    ~FakeOpener() { bin.getFile().deleteRecursively(); }

    // TemporaryFile only supplies a unique path; the constructor turns it into a directory, which
    // is why the destructor deletes it recursively.
    juce::TemporaryFile bin;
    juce::File opened = juce::File::createTempFile ("opened");
    ScopedEnvironment env;
};

// Runs one submission to its end: the request must be in flight right after it is made, the
// message loop is pumped for up to 15 s until the callback fires, and the flag must then be clear.
// If no callback comes, a default result is returned so the caller's checks fail rather than
// throw.
FeedbackSubmitResult submit (TollbellAudioProcessor& processor, const juce::String& description)
{
    std::optional<FeedbackSubmitResult> result;
    // `result` is captured by reference, so the callback must arrive before submit returns, which
    // the pumping wait ensures.
    processor.requestFeedbackSubmit (description, [&result] (const FeedbackSubmitResult& r) { result = r; });
    EXPECT_TRUE (processor.isRequestInFlight());
    EXPECT_TRUE (pumpUntil ([&] { return result.has_value(); }, 15000));
    EXPECT_FALSE (processor.isRequestInFlight());
    return result.value_or (FeedbackSubmitResult {});
}
} // namespace

TEST (FeedbackReport, PathsShowWithoutTheUsersFolders)
{
    PersonalHome personal;
    const auto home = personal.home.getFullPathName();
    struct Case
    {
        juce::File file;
        juce::String shown;
    };
    // Redaction goes by path prefix, not by whether the file exists: Music is never created yet
    // still shows as ~/Music. A path outside the home keeps only its file name, and an empty File
    // shows as "(none)".
    const Case cases[] = {
        { personal.home.getChildFile ("Documents/Songs/take.wav"), "~/Documents/Songs/take.wav" },
        { personal.home.getChildFile ("Music/cue.wav"), "~/Music/cue.wav" },
        { juce::File ("/srv/audio/cue.wav"), "cue.wav" },
        { juce::File(), "(none)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FeedbackReport::redactFilePath (c.file), c.shown) << c.file.getFullPathName();

    // The current home and a /Users home both become ~, a /media mount keeps its place with the
    // name masked, and a longer word that merely begins with the user name is left alone.
    EXPECT_EQ (FeedbackReport::sanitizeForReport ("at " + home + "/x and /Users/jdoe/y and /media/jdoe/usb, jdoe2 stays"),
               "at ~/x and ~/y and /media/[user]/usb, jdoe2 stays");
}

TEST (FeedbackReport, TheSavedReportHoldsNoPersonalPath)
{
    EnglishUi english;
    PersonalHome personal;
    FakeOpener mail (0);
    const auto home = personal.home.getFullPathName();
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();

    TollbellAudioProcessor processor (HostKind::Generic);
    processor.prepareToPlay (48000.0, 512);
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    // The import must reach Ready within 20 s so the report has a state, options and timeline JSON
    // to describe.
    processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    ASSERT_TRUE (pumpUntil ([&] { return processor.getWorkflowSnapshot().state == WorkflowState::Ready; }, 20000))
        << processor.getWorkflowSnapshot().statusMessage();
    DiagnosticLog::getInstance().log ("opened " + home + "/Documents/Gig/set.mid for jdoe", "import");
    DiagnosticLog::getInstance().log ("scratch " + temp + "/tb-123/x.wav", "render");

    // Surrounding spaces are trimmed and the path is redacted, as the expected "[User]" line
    // shows.
    const auto result = submit (processor, "  bar 1 is wrong, see " + home + "/Desktop/shot.png  ");
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_TRUE (result.message.startsWith ("Mail client opened with the full log in the message body. Local copy:\n[Tollbell feedback]/"));
    const juce::File file (result.path);
    EXPECT_EQ (file.getParentDirectory(), FeedbackReport::folder());
    EXPECT_TRUE (file.getFileName().startsWith ("tollbell-feedback-") && file.getFileName().endsWith (".txt"));

    const auto report = file.loadFileAsString();
    // Neither the home path, the bare user name nor the temp folder followed by a slash may appear
    // anywhere in the saved file.
    for (const auto& personalText : { home, juce::String ("jdoe"), temp + "/" })
        EXPECT_FALSE (report.contains (personalText)) << personalText;
    // The saved report uses CRLF line endings, while the clipboard copy below uses plain \n.
    for (const auto* expected : { "[User]\r\nbar 1 is wrong, see ~/Desktop/shot.png\r\n", "version: 1.5.1\r\nrecordBuild: 45\r\n", "state: Ready\r\n",
                                  "hasCachedRecording: yes\r\n", "barOptions: announceBars=on\r\n", "previewOptions: tempo=on, timesig=on\r\n",
                                  "[Timeline JSON]\r\n{", "opened ~/Documents/Gig/set.mid for [user]", "scratch [temp]/tb-123/x.wav" })
        EXPECT_TRUE (report.contains (expected)) << expected;
    // The rendered output lives under the home's Documents, so it must appear with the home
    // replaced by ~.
    EXPECT_TRUE (report.contains ("outputWav: ~/Documents/Tollbell/")) << report.fromFirstOccurrenceOf ("outputWav", true, false).substring (0, 80);

    // The mail carries the description and the report, addressed to the support mailbox.
    const auto mailto = mail.opened.loadFileAsString();
    // The body is URL-escaped, so spaces arrive as %20.
    EXPECT_TRUE (mailto.startsWith ("mailto:" + MakerAddresses::supportMailbox() + "?subject=Tollbell%20Feedback&body=Tollbell%20feedback"));
    EXPECT_FALSE (juce::URL::removeEscapeChars (mailto).contains ("jdoe"));
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("[feedback] Submitted feedback report: [Tollbell feedback]/tollbell-feedback-"));
}

TEST (FeedbackReport, WithoutAMailClientTheReportGoesToTheClipboard)
{
    EnglishUi english;
    // Exit code 3 makes opening the mail client fail, so the report goes to the clipboard; priming
    // it with "before" proves it was overwritten.
    FakeOpener noMail (3);
    TollbellAudioProcessor processor (HostKind::Generic);
    juce::SystemClipboard::copyTextToClipboard ("before");

    const auto result = submit (processor, "");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message,
               juce::String (juce::CharPointer_UTF8 ("Cannot open mail client. Log copied to clipboard \xe2\x80\x94 please send manually to "))
                   + MakerAddresses::supportMailbox());
    const auto clip = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (clip.startsWith ("Tollbell Feedback Report\n")); // in full, as written
    // An empty description is written as "(no description)" here, whereas the mail body writes
    // "(none)".
    EXPECT_TRUE (clip.contains ("[User]\n(no description)\n"));
    EXPECT_TRUE (juce::File (result.path).existsAsFile()); // the local copy stays
}

TEST (FeedbackReport, AReportThatCannotBeWrittenSaysSo)
{
    ChineseUi chinese;
    FakeOpener mail (0);
    FeedbackReport::folder().getParentDirectory().createDirectory();
    // A plain file where the folder belongs makes writing fail, and the submission stops before
    // any mail is opened.
    FeedbackReport::folder().replaceWithText ("a file where the folder should be");
    TollbellAudioProcessor processor (HostKind::Generic);

    const auto result = submit (processor, "x");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, juce::String (juce::CharPointer_UTF8 ("无法写入日志文件。")));
    // `opened` starts out as an empty file, so it has content only if the script actually ran.
    EXPECT_FALSE (mail.opened.existsAsFile() && mail.opened.getSize() > 0); // nothing mailed
}

TEST (FeedbackReport, KeepsTheTenNewestReports)
{
    const auto dir = FeedbackReport::folder();
    dir.createDirectory();
    // The files are dated a minute apart starting an hour ago, so old0 is the oldest, old10 the
    // newest, and all of them are older than the new report.
    const auto start = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (int i = 0; i < 11; ++i)
    {
        const auto f = dir.getChildFile ("tollbell-feedback-old" + juce::String (i) + ".txt");
        f.replaceWithText ("x");
        f.setLastModificationTime (start + juce::RelativeTime::minutes (i));
    }
    dir.getChildFile ("notes.txt").replaceWithText ("not a report");
    // Eleven old reports plus the new one make twelve matches; keeping ten removes old0 and old1.
    // notes.txt does not match the name pattern and is left alone.
    const auto written = FeedbackReport::writeReport ("report");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles, "tollbell-feedback-*.txt"), 10);
    EXPECT_FALSE (dir.getChildFile ("tollbell-feedback-old0.txt").exists());
    EXPECT_FALSE (dir.getChildFile ("tollbell-feedback-old1.txt").exists());
    EXPECT_TRUE (dir.getChildFile ("tollbell-feedback-old2.txt").exists());
    EXPECT_TRUE (dir.getChildFile ("notes.txt").exists());
}

TEST (FeedbackReport, ALongLogIsCutToFitTheMail)
{
    const juce::File file ("/srv/x/tollbell-feedback-1.txt");
    const auto shortUrl = FeedbackReport::mailAddressFor ("", "short log", file);
    EXPECT_TRUE (juce::URL::removeEscapeChars (shortUrl).endsWith ("Description:\n(none)\n\n---- diagnostic log ----\n\nshort log"));

    // 2000 lines of 20 characters give 40,000 characters, far beyond what a mail URL may hold.
    const auto longLog = juce::String::repeatedString ("log line with words\n", 2000);
    const auto cut = FeedbackReport::mailAddressFor ("help", longLog, file);
    // The cut URL fits the limit yet keeps more than a third of it, so the log is trimmed rather
    // than dropped.
    EXPECT_LE (cut.length(), FeedbackReport::maxMailUrlLength);
    EXPECT_GT (cut.length(), FeedbackReport::maxMailUrlLength / 3);
    // The note names the local copy by its file name only; the /srv/x folder is not shown.
    EXPECT_TRUE (juce::URL::removeEscapeChars (cut).contains (
        juce::String (juce::CharPointer_UTF8 ("...(log truncated in mail \xe2\x80\x94 full copy at tollbell-feedback-1.txt)"))));

    // A description too long for any mail leaves nothing to open (the clipboard takes it).
    EXPECT_TRUE (FeedbackReport::mailAddressFor (juce::String::repeatedString ("x", 13000), "log", file).isEmpty());
}
