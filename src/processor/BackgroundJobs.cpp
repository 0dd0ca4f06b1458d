/*
 * Implements the background machinery declared for one instance. suspend turns off the current
 * period's token, and resume swaps a closed token for a fresh one. post checks the token twice:
 * once when queuing and again when the message thread runs the function, so a suspend in between
 * drops queued work. launch and launchUnowned run detached threads counted in shared counters that
 * outlive this object. waitForAll looks only at the owned count. runGuarded wraps each job, so an
 * exception ends in a log line and false.
 */
#include "processor/BackgroundJobs.h"

#include "support/DiagnosticLog.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace tollbell
{

namespace
{
constexpr int waitPollMs = 5;
}

void BackgroundJobs::suspend()
{
    // Turning the token off also drops completions already queued, since each queued lambda holds
    // this token and reads it when it runs.
    suspended = true;
    period.load()->store (false);
}

void BackgroundJobs::resume()
{
    // An open period keeps its token, so a resume without an earlier suspend leaves queued
    // completions able to run.
    if (! isOpen())
        period.store (std::make_shared<std::atomic<bool>> (true));
    suspended = false;
}

void BackgroundJobs::post (std::function<void()> function)
{
    if (suspended.load())
        return;
    post (token(), std::move (function));
}

void BackgroundJobs::post (const Token& startedIn, std::function<void()> function)
{
    // A copy, so the queued lambda shares ownership of the token even if the caller's reference
    // goes away before the message thread runs it.
    auto alive = startedIn;
    if (alive == nullptr || ! alive->load())
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // With no message loop, or one already stopping, the function is dropped without ever being
    // run.
    if (mm == nullptr || mm->hasStopMessageBeenSent())
        return;

    juce::MessageManager::callAsync (
        [alive = std::move (alive), fn = std::move (function)]
        {
            if (alive->load())
                fn();
        });
}

void BackgroundJobs::launch (std::function<void()> function) { runCounted (count, std::move (function)); }

void BackgroundJobs::launchUnowned (std::function<void()> function) { runCounted (unowned, std::move (function)); }

void BackgroundJobs::runCounted (const std::shared_ptr<std::atomic<int32_t>>& counter, std::function<void()> function)
{
    // Counted before the thread starts, so waitForAll cannot see zero while a launched job has not
    // begun yet.
    counter->fetch_add (1);
    std::thread (
        [jobs = counter, fn = std::move (function)]() mutable
        {
            runGuarded (fn, "job");
            fn = nullptr; // what the job holds goes before the job counts as ended
            jobs->fetch_sub (1);
        })
        .detach();
}

bool BackgroundJobs::waitForAll (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (count->load() > 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (waitPollMs);
    }
    return true;
}

bool runGuarded (const std::function<void()>& work, const char* what) noexcept
{
    juce::String failure;
    try
    {
        work();
        return true;
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    catch (...)
    {
    }

    try
    {
        // The line reads "<what> failed", followed by ": " and the exception's message only when
        // one was caught from a std::exception.
        DiagnosticLog::getInstance().log (juce::String (what) + " failed" + (failure.isNotEmpty() ? ": " + failure : juce::String()), "app");
    }
    catch (...)
    {
        // out of memory even for the log line: the thread still ends quietly
    }
    return false;
}

} // namespace tollbell
