#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tollbell
{

// The background machinery of one plug-in instance: tracked one-shot jobs, completions
// posted to the message thread, and the working period both belong to.
//
// Every job and every posted completion keeps the token of the period it started in and
// checks it before touching its owner. Suspending closes the period for good (its token
// stays off); resuming hands out a fresh token, so a completion queued before a suspend
// never runs, even after the next resume. The tokens and the job count outlive the owner,
// so a job that ends after the owner's destruction touches only them.
//
// Every operation may be called from any thread.
class BackgroundJobs
{
public:
    using Token = std::shared_ptr<std::atomic<bool>>;

    Token token() const { return period.load(); }
    bool isOpen() const { return period.load()->load(); }
    bool isSuspended() const noexcept { return suspended.load(); }

    // Turns callbacks off: nothing more is posted and queued completions are dropped.
    void suspend();
    // Opens a new period when the current one is closed; an open period is kept.
    void resume();

    // Queues `function` for the message thread, unless suspended; it runs only if the
    // period it was posted in is still open then. Dropped when no message loop exists.
    void post (std::function<void()> function);
    // The same for a job that may outlive its owner: it keeps the token it started with and
    // posts through it alone, never through the owner's BackgroundJobs (which may be gone).
    static void post (const Token& startedIn, std::function<void()> function);

    // Runs `function` on a detached thread of its own, counted until it returns. An
    // exception that escapes it is logged, never let out of the thread.
    void launch (std::function<void()> function);

    // The same for a job that holds nothing of its owner (what it needs it holds by value
    // or shared ownership) and may be blocked where nothing can stop it (a file on a stalled
    // network mount): counted apart, never waited for, so closing the owner never hangs on
    // it; it ends alone and answers only through a token.
    void launchUnowned (std::function<void()> function);

    int running() const noexcept { return count->load(); }
    // The unowned jobs still running (they may outlive the owner).
    std::shared_ptr<const std::atomic<int32_t>> unownedRunningCount() const { return unowned; }
    // The same count, readable after this object is gone (a test's proof that no job
    // outlived its instance).
    std::shared_ptr<const std::atomic<int32_t>> runningCount() const { return count; }

    // Polls every 5 ms until no launched job is running; false after `timeoutMs`.
    bool waitForAll (int timeoutMs) const;

private:
    std::atomic<Token> period { std::make_shared<std::atomic<bool>> (true) };
    std::atomic<bool> suspended { false };
    std::shared_ptr<std::atomic<int32_t>> count = std::make_shared<std::atomic<int32_t>> (0);
    std::shared_ptr<std::atomic<int32_t>> unowned = std::make_shared<std::atomic<int32_t>> (0);

    static void runCounted (const std::shared_ptr<std::atomic<int32_t>>& counter, std::function<void()> function);
};

// Runs background work so that no exception escapes its thread (it would end the host):
// one is logged under `what` and answered with false.
bool runGuarded (const std::function<void()>& work, const char* what) noexcept;

} // namespace tollbell
