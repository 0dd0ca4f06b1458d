#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tollbell
{

// The outcome of one release check. A failed check has both flags false and no texts.
struct UpdateCheckResult
{
    bool ok = false;
    bool updateAvailable = false;
    juce::String latestVersion; // normalised
    juce::String releaseNotes;  // display text, empty when there are none
    juce::String downloadUrl;
};

// What the update prompt shows.
struct UpdateInfo
{
    juce::String version, releaseNotes, downloadUrl;

    static UpdateInfo from (const UpdateCheckResult& result) { return { result.latestVersion, result.releaseNotes, result.downloadUrl }; }
};

// Release-tag and release-note texts.
juce::String normaliseVersionTag (const juce::String& tag);
void parseVersionParts (const juce::String& text, int& major, int& minor, int& patch);
juce::String stripMarkdownForDisplay (const juce::String& text);
juce::String truncateReleaseNotes (const juce::String& text);

// Asks the maker's release service whether a newer version than this one exists, and
// remembers the version the user chose to skip (update-prefs.json, next to user-prefs.json).
//
// One check runs at a time; a request while one runs is answered with that check's
// result. The state a check works with is shared with its thread, so a check that
// outlives its checker (and processor) touches nothing else. Cancelling drops what the
// running check would deliver; the next request starts afresh.
class UpdateChecker
{
public:
    using Callback = std::function<void (const UpdateCheckResult&)>;
    // True while the results may still be delivered (the processor's working period).
    using AliveFlag = std::shared_ptr<std::atomic<bool>>;

    UpdateChecker();
    ~UpdateChecker();

    static juce::File prefsFile();

    // 1 when a is newer than b, -1 when older, 0 when equal (tags normalised first).
    static int compareVersions (const juce::String& a, const juce::String& b);

    // The endpoints asked, in order: TOLLBELL_UPDATE_API when set, then the release
    // service's route and static file, then the website's route. Hosts in ".invalid" are
    // left out.
    static juce::StringArray endpoints();
    // The same list from its parts (`fromEnvironment` first when not empty).
    static juce::StringArray endpointsFrom (const juce::String& fromEnvironment, const juce::String& releaseService, const juce::String& website);
    // One endpoint's answer (HTTP status and body, as received) as a result; not ok when
    // it is no usable release record. Logs why. Any thread.
    static UpdateCheckResult resultFromReply (int status, const juce::MemoryBlock& body, const juce::String& currentVersion,
                                              const juce::String& endpoint);
    // The skipped version of update-prefs.json's parsed content (empty for none).
    static juce::String skippedVersionFrom (const juce::var& prefs);
    // How long an endpoint may take to connect and answer before the next is asked.
    static constexpr int connectionTimeoutMs = 5000;
    // The check over a given list of endpoints (blocking), each given `timeoutMs`.
    static UpdateCheckResult checkEndpoints (const juce::StringArray& endpoints, const juce::String& currentVersion,
                                             int timeoutMs = connectionTimeoutMs);

    // The check itself (blocking; a background thread). Asks each endpoint in turn until
    // one answers with a usable release record.
    UpdateCheckResult checkForUpdatesSync (const juce::String& currentVersion) const;

    // Starts a check on a thread of its own (or joins the running one); `callback` runs on
    // the message thread with the result while `alive` is set. Any thread.
    void request (const juce::String& currentVersion, Callback callback, AliveFlag alive);

    // Drops what running checks would deliver and waits (bounded) for them to end. A
    // check inside a network request finishes that request first. Message thread.
    void cancelAndWait (int timeoutMs = 6000);

    int runningChecks() const noexcept;

    // The version the user chose to skip (normalised; empty for none). Message thread.
    juce::String skippedVersion;
    // Whether the automatic prompt stays silent for `version`.
    bool isSkipped (const juce::String& version) const;
    // Remembers `version` as skipped, in memory and in the preferences file (a failed
    // write loses only the skip).
    void skipVersion (const juce::String& version);

private:
    struct Shared;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

} // namespace tollbell
