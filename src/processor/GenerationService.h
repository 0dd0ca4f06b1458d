#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace tollbell
{

// The generation worker: one thread ("TollbellGeneration") that runs the render job, one
// job at a time. A request while a job runs is kept as exactly one more (however many
// arrive); the job's owner takes it when the job has ended (takeAnotherRequest).
//
// The job gets a `stopRequested` check that turns true once the service is stopped; it
// must return soon after. An exception that escapes the job is caught on the worker and
// reported through `onJobFailed` (worker thread).
//
// Operations are for the message thread unless they say otherwise.
class GenerationService
{
public:
    using Job = std::function<void (const std::function<bool()>& stopRequested)>;

    GenerationService (Job job, std::function<void()> onJobFailed);
    ~GenerationService(); // stops the worker and waits until its job has ended

    // While a job runs, a request is kept as one more: true then, and nothing starts.
    bool keepAnotherIfRunning();
    // Starts the job on the worker (a job running still keeps the request as one more).
    void start();
    // Drops a request that has not reached the worker yet (the job then does nothing).
    void cancelRequest() noexcept { generationRequested = false; }
    // The request kept while a job ran, taken once (any thread).
    bool takeAnotherRequest() noexcept { return regenerationPending.exchange (false); }
    void dropAnotherRequest() noexcept { regenerationPending = false; }

    bool isRunning() const { return worker.isThreadRunning(); }
    // Any thread: tells a running job to stop, without waiting.
    void signalStop() { worker.signalThreadShouldExit(); }
    // Waits up to `timeoutMs` for the worker to end; true when it has.
    bool waitForExit (int timeoutMs) { return worker.waitForThreadToExit (timeoutMs); }
    // Tells a running job to stop and waits up to `timeoutMs` for it.
    bool stop (int timeoutMs) { return worker.stopThread (timeoutMs); }
    // Tells a running job to stop and waits until it has ended, however long that takes: a
    // job is never cut off (a thread killed by force leaves what it held in any state, and
    // its stop check would read a service that is gone). The job checks its stop request
    // often, so this is short.
    void stopAndWaitForTheJob() { worker.stopThread (-1); }

    // How many jobs were started and have ended (any thread; tests and reports).
    int32_t startedCount() const noexcept { return started.load(); }
    int32_t finishedCount() const noexcept { return finished.load(); }

private:
    class Worker : public juce::Thread
    {
    public:
        explicit Worker (GenerationService& s)
            : juce::Thread ("TollbellGeneration"),
              service (s)
        {
        }
        void run() override { service.runOnWorker(); }

    private:
        GenerationService& service;
    };

    void runOnWorker();

    Job job;
    std::function<void()> onJobFailed;
    std::atomic<bool> generationRequested { false };
    std::atomic<bool> regenerationPending { false };
    std::atomic<int32_t> started { 0 };
    std::atomic<int32_t> finished { 0 };
    Worker worker { *this };
};

} // namespace tollbell
