/*
 * Finds the newest release on the maker's release service and turns its reply into an
 * UpdateCheckResult. Endpoints are tried in order; each reply is read with a byte cap, parsed by
 * the bounded JSON parser and reduced to a version, notes and a download address, and the first
 * usable one wins. Asynchronous requests share one background run through Shared: callbacks that
 * arrive while a run is in flight wait for its result, and cancelAndWait advances the period so a
 * stale run delivers nothing. The skipped version lives in a small preference file read at
 * construction and rewritten by skipVersion.
 */
#include "support/UpdateChecker.h"

#include "platform/PlatformServices.h"
#include "support/BoundedJson.h"
#include "support/DiagnosticLog.h"
#include "support/MakerAddresses.h"
#include "support/OutsideText.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <mutex>
#include <vector>

namespace tollbell
{

namespace
{
// The redirect count handed to JUCE's stream options for each endpoint.
constexpr int maxRedirects = 5;
// Notes longer than this many characters are cut and end in "...".
constexpr int maxNotesCharacters = 600;

// Every line this file logs goes to the shared log under the "update" category.
void log (const juce::String& line) { DiagnosticLog::getInstance().log (line, "update"); }

// A missing member gives an empty string; any other value goes through var::toString, so a numeric
// version 2 reads as "2".
juce::String stringMember (const juce::var& object, const char* key)
{
    const auto value = object.getProperty (key, juce::var());
    return value.isVoid() ? juce::String() : value.toString();
}

// The user's part of a release description: between the client markers, or nothing.
juce::String clientSection (const juce::String& text)
{
    const juce::String open ("<!-- client -->"), close ("<!-- /client -->");
    // The closing marker is searched only after the opening one, so "a<!-- client -->Hi<!--
    // /client -->b" gives "Hi"; a missing marker of either kind gives nothing.
    const int start = text.indexOf (open);
    if (start < 0)
        return {};
    const int end = text.indexOf (start + open.length(), close);
    if (end < 0)
        return {};
    return text.substring (start + open.length(), end).trim();
}

juce::String releaseNotesOf (const juce::var& record)
{
    // Notes written for users win; otherwise the client section of "body", or of "release_notes"
    // when "body" is empty, is shown, and a description without markers shows no notes at all.
    auto notes = stringMember (record, "user_release_notes").trim();
    if (notes.isEmpty())
    {
        auto body = stringMember (record, "body");
        if (body.isEmpty())
            body = stringMember (record, "release_notes");
        notes = clientSection (body.trim());
    }
    return notes.isEmpty() ? juce::String() : truncateReleaseNotes (stripMarkdownForDisplay (notes));
}

juce::String downloadAddressOf (const juce::var& record, const juce::String& version)
{
    // "download_url" is preferred over "downloadUrl".
    auto address = stringMember (record, "download_url").trim();
    if (address.isEmpty())
        address = stringMember (record, "downloadUrl").trim();
    const auto serviceHost = juce::URL (MakerAddresses::releaseService()).getDomain();
    // A missing address, one on the service's own host or one through its download API is replaced
    // by the package address built from the version; any other address is kept as given.
    if (address.isEmpty() || (serviceHost.isNotEmpty() && address.contains (serviceHost)) || address.contains ("/v1/release/download"))
        return MakerAddresses::packageAddress (version);
    return address;
}

// One endpoint's answer: its status and at most one byte more than a reply may hold.
struct Reply
{
    // False when no stream could be opened; status and body then mean nothing.
    bool connected = false;
    int status = 0;
    juce::MemoryBlock body;
};

Reply fetchReply (const juce::String& endpoint, int connectionTimeoutMs)
{
    Reply reply;
    int status = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withExtraHeaders ("Accept: application/json\r\nUser-Agent: Tollbell-Update/1\r\n")
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withNumRedirectsToFollow (maxRedirects)
                             .withStatusCode (&status);
    // No stream counts as no connection, and the caller moves on to the next endpoint.
    const auto stream = juce::URL (endpoint).createInputStream (options);
    if (stream == nullptr)
        return reply;
    reply.connected = true;
    reply.status = status;
    juce::MemoryOutputStream bytes (reply.body, false);
    // Reading one byte beyond the reply limit lets recordOf tell a reply that is too large from
    // one that just fits: a body of maxBytes + 1 bytes is refused, one of maxBytes is parsed.
    bytes.writeFromInputStream (*stream, static_cast<juce::int64> (JsonLimits::releaseReply.maxBytes) + 1);
    return reply;
}

// An answer as a release record, or a void var (logged where it says why).
juce::var recordOf (int status, const juce::MemoryBlock& body, const juce::String& endpoint)
{
    if (status < 200 || status > 299)
    {
        constexpr size_t shownBytes = 200;
        // Only the first 200 bytes go into the log, through the outside-text gate, so a cut
        // through a multi-byte sequence becomes U+FFFD rather than a malformed string.
        const auto shown = textFromOutside (body.getData(), std::min (body.getSize(), shownBytes)).trim();
        log ("Update check HTTP " + juce::String (status) + " (" + endpoint + "): " + shown);
        return {};
    }
    if (body.getSize() > JsonLimits::releaseReply.maxBytes)
    {
        log ("Update check parse error: the reply is larger than " + juce::String (JsonLimits::releaseReply.maxBytes) + " bytes");
        return {};
    }
    // Anything but an object (an array, a number, or the void var of invalid or too deep JSON) is
    // refused here.
    const auto parsed = parseBoundedJson (body, JsonLimits::releaseReply);
    if (! parsed.isObject())
    {
        log ("Update check parse error: not a JSON object within " + juce::String (JsonLimits::releaseReply.maxDepth) + " levels");
        return {};
    }
    return parsed;
}

UpdateCheckResult runCheck (const juce::StringArray& endpoints, const juce::String& currentVersion, const std::function<bool()>& cancelled,
                            int connectionTimeoutMs = UpdateChecker::connectionTimeoutMs)
{
    for (const auto& endpoint : endpoints)
    {
        // Cancellation is looked at only before each endpoint, so a fetch already under way runs
        // until it ends or times out.
        if (cancelled())
            break;
        const auto reply = fetchReply (endpoint, connectionTimeoutMs);
        if (! reply.connected)
        {
            log ("Update check failed: no connection (" + endpoint + ")");
            continue;
        }
        // A reply that connects but fails (bad status, not JSON, no version) also moves on to the
        // next endpoint.
        const auto result = UpdateChecker::resultFromReply (reply.status, reply.body, currentVersion, endpoint);
        if (result.ok)
            return result;
    }
    // Reached when every endpoint failed, when the list is empty, or when the check was cancelled.
    log ("Update check: no releases in response");
    return {};
}
} // namespace

//==============================================================================
juce::String normaliseVersionTag (const juce::String& tag)
{
    auto text = tag.trim();
    // Spaces and any run of leading v or V are removed together, so " v V1.2" becomes "1.2".
    while (text.startsWithChar ('v') || text.startsWithChar ('V'))
        text = text.substring (1).trim();
    return text;
}

void parseVersionParts (const juce::String& text, int& major, int& minor, int& patch)
{
    // Parts the text lacks stay 0.
    int* parts[] = { &major, &minor, &patch };
    for (auto* part : parts)
        *part = 0;
    // Only the first three pieces count; each is read as an optional sign and the digits after it,
    // stopping at the first other character, so "1.10.3-beta" gives 1, 10, 3 and "2.x" gives 2, 0,
    // 0.
    const auto pieces = juce::StringArray::fromTokens (text, ".", {});
    for (int i = 0; i < std::min (3, pieces.size()); ++i)
    {
        const auto piece = pieces[i].trimStart(); // the pointer below reads it
        auto p = piece.getCharPointer();
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = p.getAndAdvance() == '-';
        juce::int64 value = 0;
        // Clamped at INT_MAX on each step, so a long digit run overflows neither the int64 nor the
        // int it is stored in.
        while (*p >= '0' && *p <= '9')
            value = std::min<juce::int64> (value * 10 + (p.getAndAdvance() - '0'), INT_MAX);
        *parts[i] = static_cast<int> (negative ? -value : value);
    }
}

juce::String stripMarkdownForDisplay (const juce::String& text)
{
    juce::String out;
    // Replacing "\r" with "\n" turns CRLF into an extra empty line, which the empty-line test
    // below drops.
    for (auto line : juce::StringArray::fromLines (text.replace ("\r", "\n")))
    {
        line = line.trim();
        if (line.isEmpty())
            continue;
        if (line.startsWithChar ('>'))
            line = line.substring (1).trim();
        // A heading keeps the text after its first space; a bare "##" is dropped.
        if (line.startsWithChar ('#'))
            line = line.contains (" ") ? line.fromFirstOccurrenceOf (" ", false, false).trim() : juce::String();
        // Bold and code marks go before the list test, so "**Note**" is not read as a list item.
        line = line.replace ("**", {}).replace ("`", {});
        // A leading "-" or "*" becomes a bullet, so "- fix" shows as "• fix".
        if (line.startsWithChar ('-') || line.startsWithChar ('*'))
            line = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2 ")) + line.substring (1).trim();
        if (line.isNotEmpty())
            out << line << "\n";
    }
    return out.trim();
}

juce::String truncateReleaseNotes (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Length counts characters, not bytes; 601 characters become the first 600 plus "...".
    return trimmed.length() > maxNotesCharacters ? trimmed.substring (0, maxNotesCharacters) + "..." : trimmed;
}

//==============================================================================
// What a check shares with its thread. `period` advances on every cancel; a check
// delivers (and clears the in-flight mark) only while its period is current.
struct UpdateChecker::Shared
{
    // Guards inFlight and waiting; request holds it across the thread launch, so the new thread
    // cannot take the waiting list before request is done with it.
    std::mutex mutex;
    // True while a run will answer the waiting callbacks; cleared by that run, by a cancel or by a
    // failed launch.
    bool inFlight = false;
    std::vector<std::pair<Callback, AliveFlag>> waiting;
    // Background runs launched and not yet finished; cancelAndWait waits for it to reach zero.
    std::atomic<int> running { 0 };
    // Each run and each sync check keep the period they started in; a different value means they
    // were cancelled.
    std::atomic<uint32_t> period { 0 };
};

UpdateChecker::UpdateChecker()
    : shared (std::make_shared<Shared>())
{
    // A missing, oversized or malformed preference file leaves no version skipped.
    skippedVersion = skippedVersionFrom (readBoundedJsonFile (prefsFile(), JsonLimits::updatePreferences));
}

juce::String UpdateChecker::skippedVersionFrom (const juce::var& prefs)
{
    return prefs.isObject() ? normaliseVersionTag (stringMember (prefs, "skippedVersion")) : juce::String();
}

UpdateCheckResult UpdateChecker::resultFromReply (int status, const juce::MemoryBlock& body, const juce::String& currentVersion,
                                                  const juce::String& endpoint)
{
    const auto record = recordOf (status, body, endpoint);
    if (! record.isObject())
        return {};
    // A record without a version gives no result; the leading "v" of a tag such as "v2.0.1" is
    // dropped first.
    const auto version = normaliseVersionTag (stringMember (record, "version"));
    if (version.isEmpty())
        return {};

    UpdateCheckResult result;
    result.ok = true;
    result.latestVersion = version;
    result.releaseNotes = releaseNotesOf (record);
    result.downloadUrl = downloadAddressOf (record, version);
    // Only a strictly newer version counts; an equal or older one is logged as up to date.
    result.updateAvailable = compareVersions (version, currentVersion) > 0;
    log (result.updateAvailable ? "Update available: " + version : "Up to date (" + currentVersion + ", latest " + version + ")");
    return result;
}

UpdateChecker::~UpdateChecker() = default;

juce::File UpdateChecker::prefsFile() { return platform::applicationDataFolder().getChildFile ("update-prefs.json"); }

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    int av[3], bv[3];
    parseVersionParts (normaliseVersionTag (a), av[0], av[1], av[2]);
    parseVersionParts (normaliseVersionTag (b), bv[0], bv[1], bv[2]);
    // Parts compare as numbers, major first: "1.10.0" beats "1.9.9", and "1.2.3-beta" equals
    // "1.2.3".
    for (int i = 0; i < 3; ++i)
        if (av[i] != bv[i])
            return av[i] > bv[i] ? 1 : -1;
    return 0;
}

juce::StringArray UpdateChecker::endpoints()
{
    return endpointsFrom (juce::SystemStats::getEnvironmentVariable ("TOLLBELL_UPDATE_API", {}), MakerAddresses::releaseService(),
                          MakerAddresses::website());
}

juce::StringArray UpdateChecker::endpointsFrom (const juce::String& fromEnvironment, const juce::String& releaseService, const juce::String& website)
{
    juce::StringArray list;
    if (fromEnvironment.isNotEmpty())
        list.add (fromEnvironment);
    // The address from the environment is kept as given; each built-in address is kept only when
    // its host can answer, so with both bases in ".invalid" and no environment value the list is
    // empty and no request is made.
    for (const auto& address :
         { releaseService + "/v1/release/latest", releaseService + "/release-latest.json", website + "/wp-json/tollbell/v1/release/latest" })
        if (MakerAddresses::isReachable (address))
            list.add (address);
    return list;
}

UpdateCheckResult UpdateChecker::checkEndpoints (const juce::StringArray& list, const juce::String& currentVersion, int timeoutMs)
{
    // Never cancelled; the caller chooses the list and the timeout.
    return runCheck (
        list, currentVersion, [] { return false; }, timeoutMs);
}

UpdateCheckResult UpdateChecker::checkForUpdatesSync (const juce::String& currentVersion) const
{
    // The period is taken now, so a cancelAndWait on another thread stops this check before its
    // next endpoint.
    const auto period = shared->period.load();
    return runCheck (endpoints(), currentVersion, [s = shared, period] { return s->period.load() != period; });
}

void UpdateChecker::request (const juce::String& currentVersion, Callback callback, AliveFlag alive)
{
    // Without a callback or an alive flag the request is ignored.
    if (! callback || alive == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (shared->mutex);
    shared->waiting.emplace_back (std::move (callback), std::move (alive));
    if (shared->inFlight)
        return; // answered with the running check's result

    shared->inFlight = true;
    // Counted before the launch, so a cancelAndWait that follows waits for this run too.
    ++shared->running;
    const auto period = shared->period.load();
    const bool launched = juce::Thread::launch (
        [s = shared, period, currentVersion, list = endpoints()] // the environment is read here, not on the thread
        {
            UpdateCheckResult result;
            try
            {
                // An exception leaves the result default-constructed, and the callbacks still
                // receive it.
                result = runCheck (list, currentVersion, [&s, period] { return s->period.load() != period; });
            }
            catch (...)
            {
                log ("Update check failed: unexpected error");
            }
            std::vector<std::pair<Callback, AliveFlag>> callbacks;
            {
                const std::lock_guard<std::mutex> l (s->mutex);
                // A cancelled run takes nothing: cancelAndWait already dropped its callbacks, and
                // a newer run may own the list and the in-flight mark.
                if (s->period.load() == period)
                {
                    callbacks.swap (s->waiting);
                    s->inFlight = false;
                }
            }
            // The alive flag is checked before posting and again on the message thread, so a
            // callback whose owner went away in between is not called.
            for (auto& [deliver, isAlive] : callbacks)
                if (isAlive->load())
                    juce::MessageManager::callAsync (
                        [deliver = std::move (deliver), isAlive = isAlive, result]
                        {
                            if (isAlive->load())
                                deliver (result);
                        });
            // Decremented only after every delivery is posted, so once cancelAndWait sees zero no
            // further callAsync comes from this run.
            --s->running;
        });
    // With no thread the request is rolled back and the waiting callbacks are dropped without
    // being called.
    if (! launched)
    {
        shared->inFlight = false;
        shared->waiting.clear();
        --shared->running;
    }
}

void UpdateChecker::cancelAndWait (int timeoutMs)
{
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        // A new period makes every running check stale; clearing inFlight lets the next request
        // start a fresh run while the old one finishes.
        ++shared->period;
        shared->waiting.clear();
        shared->inFlight = false;
    }
    const auto start = juce::Time::getMillisecondCounter();
    // Polls every 5 ms and gives up after timeoutMs even when runs are still going; unsigned
    // subtraction keeps the elapsed time right across a wrap of the millisecond counter.
    while (shared->running.load() > 0 && juce::Time::getMillisecondCounter() - start < static_cast<juce::uint32> (timeoutMs))
        juce::Thread::sleep (5);
}

int UpdateChecker::runningChecks() const noexcept { return shared->running.load(); }

bool UpdateChecker::isSkipped (const juce::String& version) const
{
    // Versions compare by number, so "v1.2" matches a skipped "1.2.0"; nothing is skipped while
    // skippedVersion is empty.
    return skippedVersion.isNotEmpty() && compareVersions (normaliseVersionTag (version), skippedVersion) == 0;
}

void UpdateChecker::skipVersion (const juce::String& version)
{
    skippedVersion = normaliseVersionTag (version);
    // The var made from it below owns the object.
    auto* object = new juce::DynamicObject();
    object->setProperty ("skippedVersion", skippedVersion);
    const auto file = prefsFile();
    file.getParentDirectory().createDirectory();
    // Written as indented JSON with CRLF line ends, after the folder has been created.
    file.replaceWithText (juce::JSON::toString (juce::var (object), true), false, false, "\r\n");
}

} // namespace tollbell
