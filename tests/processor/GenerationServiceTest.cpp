#include "processor/GenerationService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace tollbell;

namespace
{
// Waits (bounded) until `condition` holds.
bool eventually (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    for (int waited = 0; ! condition(); waited += 2)
    {
        if (waited >= timeoutMs)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}
} // namespace

TEST (GenerationService, RequestsDuringAJobAreKeptAsExactlyOneMore)
{
    std::atomic<bool> release { false };
    std::atomic<int> runs { 0 };
    GenerationService service (
        [&] (const std::function<bool()>&)
        {
            ++runs;
            while (! release.load())
                juce::Thread::sleep (1);
        },
        {});

    EXPECT_FALSE (service.keepAnotherIfRunning());
    service.start();
    ASSERT_TRUE (eventually ([&] { return runs.load() == 1; }));
    for (int i = 0; i < 3; ++i)
        service.start();
    EXPECT_TRUE (service.keepAnotherIfRunning());
    release = true;
    ASSERT_TRUE (service.waitForExit (5000));

    EXPECT_EQ (runs.load(), 1);
    EXPECT_EQ (service.startedCount(), 1);
    EXPECT_EQ (service.finishedCount(), 1);
    EXPECT_TRUE (service.takeAnotherRequest());
    EXPECT_FALSE (service.takeAnotherRequest()); // one, however many were asked

    service.start();
    ASSERT_TRUE (eventually ([&] { return service.finishedCount() == 2; }));
    EXPECT_EQ (runs.load(), 2);
}

TEST (GenerationService, StoppingTellsTheRunningJobAndWaitsForIt)
{
    std::atomic<bool> sawStop { false };
    std::atomic<bool> started { false };
    GenerationService service (
        [&] (const std::function<bool()>& stopRequested)
        {
            started = true;
            while (! stopRequested())
                juce::Thread::sleep (1);
            sawStop = true;
        },
        {});
    service.start();
    ASSERT_TRUE (eventually ([&] { return started.load(); }));
    EXPECT_TRUE (service.stop (5000));
    EXPECT_TRUE (sawStop.load());
    EXPECT_FALSE (service.isRunning());

    // A request dropped before the worker takes it runs nothing.
    service.cancelRequest();
    EXPECT_EQ (service.finishedCount(), 1);
}

// A job that takes longer to stop than any fixed wait (here 6.5 s after it is asked) is
// waited for: the service is never gone while its job still runs, and the job is never
// killed by force half way.
TEST (GenerationService, TheServiceOutlivesItsJobHoweverLongItTakesToStop)
{
    std::atomic<bool> started { false }, ended { false };
    {
        GenerationService service (
            [&] (const std::function<bool()>& stopRequested)
            {
                started = true;
                while (! stopRequested())
                    juce::Thread::sleep (1);
                juce::Thread::sleep (6500);
                ended = stopRequested(); // the stop check still answers
            },
            {});
        service.start();
        ASSERT_TRUE (eventually ([&] { return started.load(); }));
    }
    EXPECT_TRUE (ended.load());
}

TEST (GenerationService, AnExceptionFromTheJobIsReportedNotLetOutOfTheThread)
{
    std::atomic<int> failures { 0 };
    GenerationService service ([] (const std::function<bool()>&) { throw std::runtime_error ("the voice pack vanished"); }, [&] { ++failures; });
    service.start();
    ASSERT_TRUE (eventually ([&] { return service.finishedCount() == 1 && failures.load() == 1; }));
}
