// The release check: version tags, release-note texts, the endpoints against a real HTTP
// server on the loopback address, the skipped version across runs, and requests that
// overlap or outlive their checker.
#include "support/UpdateChecker.h"
#include "support/DiagnosticLog.h"
#include "support/LoopbackHttpServer.h"
#include "support/MakerAddresses.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// Builds a juce::String from UTF-8 bytes, so expectations can hold characters outside ASCII.
juce::String u (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }
} // namespace

TEST (UpdateChecker, VersionTagsCompareByTheirNumbers)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    // Each case gives the sign compareVersions must return. Leading v or V and spaces are ignored,
    // and missing parts read as 0. Parts compare as numbers, so 1.10 beats 1.9.9. Text after the
    // patch and any fourth part are ignored. A part without digits reads as 0, a negative part
    // falls below 0, and an overlong number still compares larger.
    const Case cases[] = {
        { "v1.6.0", "1.6.0", 0 }, { "V1.6", "1.6.0", 0 },    { "  1.6.0 ", "1.6.0", 0 },   { "1.6.1", "1.6", 1 },     { "1.6.0", "1.5.1", 1 },
        { "1.10.0", "1.9.9", 1 }, { "1.9.9", "1.10.0", -1 }, { "2.0.0-beta", "2.0.0", 0 }, { "V v2", "2", 0 },        { "1.2.3.4", "1.2.3", 0 },
        { "x", "0", 0 },          { "1.-2", "1.0", -1 },     { "1. 7", "1.7", 0 },         { "99999999999", "2", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;

    EXPECT_EQ (normaliseVersionTag (" v1.6.0"), "1.6.0");
    EXPECT_EQ (normaliseVersionTag ("V v2"), "2");
    EXPECT_EQ (normaliseVersionTag ("v"), "");
    // Starting every part at -1 shows that each one gets written. A missing part reads as 0, and
    // characters around a part's digits are skipped, so +4.5rc.6 gives 4, 5, 6.
    int major = -1, minor = -1, patch = -1;
    parseVersionParts ("3", major, minor, patch);
    EXPECT_EQ (std::make_tuple (major, minor, patch), std::make_tuple (3, 0, 0));
    parseVersionParts ("+4.5rc.6", major, minor, patch);
    EXPECT_EQ (std::make_tuple (major, minor, patch), std::make_tuple (4, 5, 6));
}

TEST (UpdateChecker, ReleaseNotesBecomePlainLinesOfAtMost600Characters)
{
    // Heading marks go, CRLF becomes LF, blank lines are dropped, bold, code and quote marks are
    // removed, and a list item gets a marker. A # with no space after it, and a line left empty
    // once stripped, both vanish.
    EXPECT_EQ (stripMarkdownForDisplay ("## What's new\r\n\r\n- **Faster** cues\n> Thanks to all\n"),
               u ("What's new\n\xe2\x80\xa2 Faster cues\nThanks to all"));
    EXPECT_EQ (stripMarkdownForDisplay ("#NoSpace\n* `code` item\n\n\n**\n"), u ("\xe2\x80\xa2 code item"));

    const juce::String six = juce::String::repeatedString ("a", 600);
    // Exactly 600 characters stay unchanged; one more is cut back to 600 and gets three dots.
    EXPECT_EQ (truncateReleaseNotes (six), six);
    EXPECT_EQ (truncateReleaseNotes (six + "b"), six + "...");
    const auto chinese = juce::String::repeatedString (u ("\xe6\x96\xb0"), 601); // counted in characters, not bytes
    // 600 kept characters plus the three dots.
    EXPECT_EQ (truncateReleaseNotes (chinese).length(), 603);
}

TEST (UpdateChecker, ReleaseRecordsGiveVersionNotesAndDownloadAddress)
{
    LoopbackHttpServer server;
    const auto package = [] (const char* version) { return MakerAddresses::packageAddress (version); };
    struct Case
    {
        const char* what;
        std::string body;
        bool ok;
        const char* version;
        juce::String notes;
        juce::String download;
    };
    // Every case is checked against 1.5.1, so each usable record is also an update. Notes come
    // from user_release_notes when it is not blank. Otherwise they come from the text between the
    // client markers in body, or in release_notes when body is empty, stripped like release notes.
    // The download is download_url, then downloadUrl when that is blank, and the package address
    // when neither is given or download_url is the release download route.
    const Case cases[] = {
        { "newer, own notes", R"({"version":"v1.6.0","user_release_notes":"Fixes","download_url":"https://example.org/get"})", true, "1.6.0", "Fixes",
          "https://example.org/get" },
        { "blank user notes use the body's client section",
          R"({"version":"1.6.0","user_release_notes":"   ","body":"dev stuff <!-- client -->\n## New\n- **one**<!-- /client --> more"})", true,
          "1.6.0", u ("New\n\xe2\x80\xa2 one"), package ("1.6.0") },
        { "an open marker without its end gives no notes", R"({"version":"1.6.0","body":"<!-- client -->text"})", true, "1.6.0", "",
          package ("1.6.0") },
        { "release_notes stands in for an empty body", R"({"version":"1.6.0","body":"","release_notes":"<!-- client -->x<!-- /client -->"})", true,
          "1.6.0", "x", package ("1.6.0") },
        { "the download route is replaced by the package", R"({"version":"1.6.0","download_url":"https://any.example/v1/release/download?id=3"})",
          true, "1.6.0", "", package ("1.6.0") },
        { "downloadUrl when download_url is blank", R"({"version":"1.6.0","download_url":" ","downloadUrl":"https://x.example/p"})", true, "1.6.0",
          "", "https://x.example/p" },
        { "numbers read as strings", R"({"version":1.7})", true, "1.7", "", package ("1.7") },
        { "an empty version is no release", R"({"version":""})", false, "", "", "" },
        { "a version of just v is no release", R"({"version":"v"})", false, "", "", "" },
        { "not an object", R"(["1.6.0"])", false, "", "", "" },
        { "not JSON", "<html>hello</html>", false, "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case replaces the body served at the same path.
        server.set ("/latest", { 200, c.body });
        const auto result = UpdateChecker::checkEndpoints ({ server.url ("/latest") }, "1.5.1");
        EXPECT_EQ (result.ok, c.ok);
        EXPECT_EQ (result.updateAvailable, c.ok);
        EXPECT_EQ (result.latestVersion, c.version);
        EXPECT_EQ (result.releaseNotes, c.notes);
        EXPECT_EQ (result.downloadUrl, c.download);
    }

    // The running version itself, or an older one, is no update but a good answer.
    server.set ("/latest", { 200, R"({"version":"1.5.1"})" });
    const auto same = UpdateChecker::checkEndpoints ({ server.url ("/latest") }, "1.5.1");
    EXPECT_TRUE (same.ok);
    EXPECT_FALSE (same.updateAvailable);

    // The request says what it wants and who asks.
    const auto request = server.requests().back();
    // The last request is the one from the same-version check.
    EXPECT_TRUE (request.startsWith ("GET /latest HTTP/1.1"));
    EXPECT_TRUE (request.contains ("Accept: application/json"));
    EXPECT_TRUE (request.contains ("User-Agent: Tollbell-Update/1"));
}

TEST (UpdateChecker, AFailingEndpointPassesToTheNextInOrder)
{
    DiagnosticLog::getInstance().clear();
    LoopbackHttpServer server;
    server.set ("/error", { 500, "maintenance" });
    server.set ("/html", { 200, "not json" });
    server.set ("/silent", { 200, "", true });
    server.set ("/good", { 200, R"({"version":"2.0.0"})" });
    server.set ("/later", { 200, R"({"version":"3.0.0"})" });

    const auto start = juce::Time::getMillisecondCounter();
    // The endpoints are tried in order: a 500, a body that is not JSON, a refused port, a server
    // that holds the connection open, then a good answer. With 500 passed last, the held
    // connection has to be given up well inside the 20-second limit below.
    const auto result = UpdateChecker::checkEndpoints ({ server.url ("/error"), server.url ("/html"), "http://127.0.0.1:1/refused",
                                                         server.url ("/silent"), server.url ("/good"), server.url ("/later") },
                                                       "1.5.1", 500);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.latestVersion, "2.0.0"); // the first usable answer wins; the later one is never asked
    EXPECT_LT (elapsed, 20000u) << "a server that never answers is given up after its time-out";

    juce::StringArray paths;
    for (const auto& r : server.requests())
        paths.add (r.upToFirstOccurrenceOf ("\r\n", false, false));
    // The refused port never reaches this server and /later is never asked, so four request lines
    // remain.
    EXPECT_EQ (paths.joinIntoString ("|"), "GET /error HTTP/1.1|GET /html HTTP/1.1|GET /silent HTTP/1.1|GET /good HTTP/1.1");

    const auto log = DiagnosticLog::getInstance().getText();
    // Each failure leaves its own log line; the HTTP error's line carries status, address and
    // body.
    EXPECT_TRUE (log.contains ("[update] Update check HTTP 500 (" + server.url ("/error") + "): maintenance"));
    EXPECT_TRUE (log.contains ("[update] Update check parse error: "));
    EXPECT_TRUE (log.contains ("[update] Update check failed: no connection (http://127.0.0.1:1/refused)"));
    EXPECT_TRUE (log.contains ("[update] Update available: 2.0.0"));

    // Nothing usable anywhere: a failed result.
    const auto failed = UpdateChecker::checkEndpoints ({ server.url ("/error"), server.url ("/missing") }, "1.5.1");
    // Neither /error nor the unset /missing gives a release, so the result is empty and the log
    // says so.
    EXPECT_FALSE (failed.ok || failed.updateAvailable);
    EXPECT_TRUE (failed.latestVersion.isEmpty() && failed.downloadUrl.isEmpty());
    EXPECT_TRUE (DiagnosticLog::getInstance().getText().contains ("[update] Update check: no releases in response"));
}

TEST (UpdateChecker, TheEndpointListNeverNamesAnUnconfiguredHost)
{
    // endpointsFrom takes the environment's endpoint, the release service and the site. With no
    // environment value, the release service gives two endpoints and the site one. An environment
    // value comes first, and a release service on an .invalid host is left out.
    EXPECT_EQ (UpdateChecker::endpointsFrom ("", "https://rel.example.com", "https://www.example.com").joinIntoString (" "),
               "https://rel.example.com/v1/release/latest https://rel.example.com/release-latest.json "
               "https://www.example.com/wp-json/tollbell/v1/release/latest");
    EXPECT_EQ (
        UpdateChecker::endpointsFrom ("http://127.0.0.1:9/x", "https://releases.tollbell.invalid", "https://www.example.com").joinIntoString (" "),
        "http://127.0.0.1:9/x https://www.example.com/wp-json/tollbell/v1/release/latest");

    // This build names no service: only the environment's endpoint is asked, and an empty
    // value is no endpoint.
    ScopedEnvironment env;
    env.set ("TOLLBELL_UPDATE_API", "http://127.0.0.1:9/api");
    EXPECT_EQ (UpdateChecker::endpoints().joinIntoString (" "), "http://127.0.0.1:9/api");
    ::setenv ("TOLLBELL_UPDATE_API", "", 1);
    EXPECT_TRUE (UpdateChecker::endpoints().isEmpty());
    // The built-in release service also reports itself unreachable.
    EXPECT_FALSE (MakerAddresses::isReachable (MakerAddresses::releaseService()));
}

TEST (UpdateChecker, ASkippedVersionIsRememberedAcrossRuns)
{
    {
        UpdateChecker first;
        EXPECT_TRUE (first.skippedVersion.isEmpty());
        // The tag is normalised before it is kept, and isSkipped compares by number, so 1.6
        // matches while 1.6.1 does not.
        first.skipVersion (" v1.6.0");
        EXPECT_TRUE (first.isSkipped ("1.6"));
        EXPECT_FALSE (first.isSkipped ("1.6.1"));
    }
    // By the time the first checker is gone, the choice is on disk as one small JSON object.
    EXPECT_EQ (UpdateChecker::prefsFile().getFileName(), "update-prefs.json");
    EXPECT_EQ (UpdateChecker::prefsFile().loadFileAsString(), "{\"skippedVersion\": \"1.6.0\"}");
    UpdateChecker next; // the next run of the host
    EXPECT_EQ (next.skippedVersion, "1.6.0");

    // Text that is not JSON, an array, or an empty file gives an empty skipped version. A number
    // is read as its text, so 7 gives "7".
    for (const char* broken : { "not json", "[1]", "{\"skippedVersion\": 7}", "" })
    {
        UpdateChecker::prefsFile().replaceWithText (broken);
        UpdateChecker reader;
        EXPECT_EQ (reader.skippedVersion, juce::String (broken).contains ("7") ? "7" : "") << broken;
    }
}

TEST (UpdateChecker, OverlappingRequestsShareOneCheckAndACancelDoesNotStopTheNext)
{
    LoopbackHttpServer server;
    server.set ("/slow", { 200, "", true });
    server.set ("/good", { 200, R"({"version":"1.6.0"})" });
    ScopedEnvironment env;
    // The shared flag marks the requester as alive; later, a flag set to false stands for an owner
    // that has gone.
    auto alive = std::make_shared<std::atomic<bool>> (true);

    // Two requests while one check runs: one request reaches the server, both are answered.
    env.set ("TOLLBELL_UPDATE_API", server.url ("/good").toStdString());
    UpdateChecker checker;
    std::vector<UpdateCheckResult> answers;
    checker.request (
        "1.5.1", [&answers] (const UpdateCheckResult& r) { answers.push_back (r); }, alive);
    checker.request (
        "1.5.1", [&answers] (const UpdateCheckResult& r) { answers.push_back (r); }, alive);
    // pumpUntil runs the message loop until both callbacks have run and no check is left running.
    // A single server request shows the second request joined the first check.
    ASSERT_TRUE (pumpUntil ([&] { return answers.size() == 2 && checker.runningChecks() == 0; }));
    EXPECT_TRUE (answers[0].updateAvailable && answers[1].updateAvailable);
    EXPECT_EQ (server.requests().size(), 1u);

    // A check cut off by a cancel delivers nothing, and the next request checks again.
    auto finishedChecks = []
    {
        const auto log = DiagnosticLog::getInstance().getText();
        int count = 0;
        for (int at = log.indexOf ("no releases in response"); at >= 0; at = log.indexOf (at + 1, "no releases in response"))
            ++count;
        return count;
    };
    // finishedChecks counts the log's "no releases in response" lines, one for each check that
    // ended without a release.
    const int finishedBefore = finishedChecks();
    env.set ("TOLLBELL_UPDATE_API", server.url ("/slow").toStdString());
    bool cutOffAnswered = false;
    checker.request (
        "1.5.1", [&] (const UpdateCheckResult&) { cutOffAnswered = true; }, alive);
    // A wait of 0 returns while the check still hangs on the silent server, and its callback must
    // never run.
    checker.cancelAndWait (0);
    // Switching back to the good endpoint shows that a fresh check starts while the cut-off one
    // still hangs.
    env.set ("TOLLBELL_UPDATE_API", server.url ("/good").toStdString());
    answers.clear();
    checker.request (
        "1.5.1", [&answers] (const UpdateCheckResult& r) { answers.push_back (r); }, alive);
    ASSERT_TRUE (pumpUntil ([&] { return answers.size() == 1; }));
    EXPECT_TRUE (answers[0].updateAvailable);

    // A check that outlives its checker and its owner touches neither.
    {
        auto owned = std::make_unique<UpdateChecker>();
        auto ownerAlive = std::make_shared<std::atomic<bool>> (true);
        env.set ("TOLLBELL_UPDATE_API", server.url ("/slow").toStdString());
        owned->request (
            "1.5.1", [&] (const UpdateCheckResult&) { cutOffAnswered = true; }, ownerAlive);
        // After a 10 ms wait the owner is marked gone and the checker is destroyed, while its
        // check may still wait on the silent server.
        owned->cancelAndWait (10);
        ownerAlive->store (false);
        owned.reset();
    }
    // Both cut-off checks end, with nobody to tell, once the silent server lets go (a
    // check cancelled before it asked ends at once); each logs that it found no release.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // Releasing held connections on every poll lets both hanging checks reach their end.
            server.closeHeldConnections();
            return finishedChecks() >= finishedBefore + 2;
        }));
    // A short extra pump gives any late callback its chance before the test checks that none ran.
    pumpFor (100);
    EXPECT_FALSE (cutOffAnswered);
    EXPECT_EQ (checker.runningChecks(), 0);
}
