/*
 * Runs the single generation job on the worker thread. start raises the request flag and starts
 * the thread, or only marks one more pending request while the thread still runs. The worker
 * clears the flag before running, so a cancelRequest that lands first makes the run do nothing.
 * Destruction waits for the job without a limit.
 */
#include "processor/GenerationService.h"

#include "processor/BackgroundJobs.h"

namespace tollbell
{

GenerationService::GenerationService (Job j, std::function<void()> failed)
    : job (std::move (j)),
      onJobFailed (std::move (failed))
{
}

GenerationService::~GenerationService() { stopAndWaitForTheJob(); }

bool GenerationService::keepAnotherIfRunning()
{
    if (! worker.isThreadRunning())
        return false;
    regenerationPending = true;
    return true;
}

void GenerationService::start()
{
    if (keepAnotherIfRunning())
        return;
    generationRequested = true;
    ++started;
    worker.startThread (juce::Thread::Priority::normal);
}

void GenerationService::runOnWorker()
{
    if (! generationRequested.exchange (false))
        return;
    const std::function<bool()> stopRequested = [this] { return worker.threadShouldExit(); };
    const bool completed = runGuarded ([this, &stopRequested] { job (stopRequested); }, "generation");
    ++finished;
    if (! completed && onJobFailed)
        onJobFailed();
}

} // namespace tollbell
