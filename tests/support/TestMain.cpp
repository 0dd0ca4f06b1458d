#include "support/X11Driver.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Refuse to run against a real user's folders: the runner gives every test a fresh HOME.
    const char* home = std::getenv ("HOME");
    if (home == nullptr || juce::String (home).contains ("tollbell-test.") == false)
    {
        if (std::getenv ("TOLLBELL_ALLOW_REAL_HOME") == nullptr && ! ::testing::GTEST_FLAG (list_tests))
        {
            std::fprintf (stderr, "tests must run with HOME in a temporary folder (use ctest or tests/support/run-isolated.sh)\n");
            return 2;
        }
    }

    tollbell::test::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
