// Threads: the test body forks; the child runs a real audio thread beside its message
// thread. No GUI.
#include "support/ProcessorHarness.h"
#include "support/TransportSimulator.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
constexpr int childPassed = 0;
constexpr int childFailed = 3;

// A recording pass polled on an audio thread of its own for `seconds`, while the message
// thread changes the custom start and end bars in a loop (the sliders stay enabled while
// recording); then the transport stops and the pass must finish. Returns the exit code.
int recordWhileChangingBarOptions (double seconds)
{
    TollbellAudioProcessor processor (HostKind::Cubase);
    FakePlayHead head;
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 512);

    SimulatedProject project;
    project.bars = 20000;
    const TransportSimulator sim (project, 512);

    std::atomic<bool> stopPlaying { false };
    std::atomic<int64_t> stoppedAt { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            int64_t sample = 0;
            while (! stopPlaying.load() && sample + 512 < sim.projectEndSample())
            {
                head.position = sim.positionAt (sample, true);
                processor.processBlock (buffer, midi);
                sample += 512;
                std::this_thread::yield();
            }
            head.position = sim.positionAt (sample, false);
            processor.processBlock (buffer, midi);
            stoppedAt = sample;
        });

    bool sawPass = false;
    const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    for (int i = 0; juce::Time::getMillisecondCounterHiRes() < until; ++i)
    {
        BarCueOptions options;
        options.useCustomStartBar = true;
        options.customStartBar = 1 + i % 7;
        options.useCustomEndBar = i % 2 == 0;
        options.customEndBar = 20 + i % 5;
        processor.setBarCueOptions (options);
        sawPass = sawPass || processor.isRecordingPassActive();
        if (i % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stopPlaying = true;
    audio.join();

    // (The forked child has no timer thread: the pass's hand-over is run from the wait.)
    const bool finished = pumpUntil (
        [&]
        {
            processor.getRecordingPass().handOver();
            return processor.getAnalysis().timeline.isValid();
        },
        20000);
    return sawPass && finished && stoppedAt.load() > 0 ? childPassed : childFailed;
}
} // namespace

TEST (LockOrder, BarOptionChangesDuringARecordingPassNeverDeadlock)
{
    // In a child process, so that a deadlock fails this test instead of hanging the run.
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
        _exit (recordWhileChangingBarOptions (3.0));

    int status = 0;
    bool exited = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (waitpid (child, &status, WNOHANG) == child)
        {
            exited = true;
            break;
        }
        juce::Thread::sleep (20);
    }
    if (! exited)
    {
        kill (child, SIGKILL);
        waitpid (child, &status, 0);
    }

    ASSERT_TRUE (exited) << "the pass and the option changes deadlocked";
    ASSERT_FALSE (WIFSIGNALED (status)) << "the child died of signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), childPassed);
}
