#include "processor/OutputSlots.h"

#include "cues/ProjectOutputPaths.h"

#include <gtest/gtest.h>

using namespace tollbell;
namespace paths = tollbell::ProjectOutputPaths;

// Two instances take two slots and keep them; each deletes only what is its own.
TEST (OutputSlots, EachInstanceKeepsItsSlotAndDeletesOnlyItsOwnFiles)
{
    OutputSlots first, second;
    const auto firstWav = first.reserveOutputFile();
    ASSERT_TRUE (firstWav.replaceWithText ("cues"));
    EXPECT_EQ (first.slot(), 1);
    EXPECT_EQ (first.reserveOutputFile(), firstWav); // kept, not taken again
    EXPECT_EQ (second.reserveOutputFile(), paths::cueWavFile (2));
    EXPECT_TRUE (paths::cueDirectory (2).isDirectory());

    first.deleteOutput (firstWav.getFullPathName());
    EXPECT_FALSE (paths::cueDirectory (1).exists());
    EXPECT_TRUE (paths::cueDirectory (2).isDirectory());

    // Without a slot, a remembered path is deleted only when it is one of our own.
    const auto foreign = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("song.wav");
    ASSERT_TRUE (foreign.replaceWithText ("the user's"));
    const auto legacy = paths::rootFolder().getChildFile ("Tollbell_cues_3.wav");
    ASSERT_TRUE (legacy.replaceWithText ("an old release's"));
    OutputSlots restored;
    restored.deleteOutput (foreign.getFullPathName());
    restored.deleteOutput (legacy.getFullPathName());
    EXPECT_TRUE (foreign.existsAsFile());
    EXPECT_FALSE (legacy.existsAsFile());

    OutputSlots::deleteAll (2, foreign.getFullPathName());
    EXPECT_FALSE (paths::cueDirectory (2).exists());
    EXPECT_TRUE (foreign.existsAsFile());
}
