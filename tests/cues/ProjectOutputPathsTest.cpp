/*
 * Checks how ProjectOutputPaths names, parses, finds, claims and deletes cue output on real disk
 * under the user's Documents folder. Slot paths come from rootFolder, so each test builds files
 * with cueDirectory and cueWavFile and then asks firstFreeSlot, claimFreeSlot, deleteCueOutput,
 * deleteIfOwnOutput or isLegacyOutputWav what they make of them. The last test starts several
 * threads that claim slots together, which covers the case where two instances must not share a
 * slot.
 */
#include "cues/ProjectOutputPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace tollbell;
namespace paths = tollbell::ProjectOutputPaths;

TEST (ProjectOutputPaths, SlotNames)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The root is a "Tollbell" child of Documents; slot 3 gives the folder "Tollbelled_Cue_3", and
    // the WAV inside it spells "cue" in lower case.
    EXPECT_EQ (paths::rootFolder(), documents.getChildFile ("Tollbell"));
    EXPECT_EQ (paths::cueDirectory (3), documents.getChildFile ("Tollbell/Tollbelled_Cue_3"));
    EXPECT_EQ (paths::cueWavFile (3), documents.getChildFile ("Tollbell/Tollbelled_Cue_3/Tollbelled_cue_3.wav"));
    EXPECT_FALSE (paths::cueDirectory (3).exists()); // naming creates nothing
}

TEST (ProjectOutputPaths, TrailingNumbers)
{
    struct Case
    {
        const char* name;
        int32_t number;
    };
    // parseTrailingNumber returns 0 for anything it cannot read as a number: an empty tail,
    // letters after the digits, no underscore at all, an empty name, a minus sign, or a value past
    // the int32 range. Leading zeros are accepted ("003" gives 3), and 2147483647, the int32
    // maximum, still parses.
    const Case cases[] = {
        { "Tollbelled_Cue_12", 12 },
        { "Tollbelled_cue_7", 7 },
        { "Tollbelled_Cue_", 0 },
        { "Tollbelled_Cue_1a", 0 },
        { "Cue", 0 },
        { "", 0 },
        { "a_b_003", 3 },
        { "x_-4", 0 },
        { "x_99999999999", 0 },
        { "x_2147483647", 2147483647 },
    };
    // The streamed name is printed only when that case fails.
    for (const auto& c : cases)
        EXPECT_EQ (paths::parseTrailingNumber (c.name), c.number) << c.name;
}

TEST (ProjectOutputPaths, DeletingASlotRemovesOnlyItsFiles)
{
    // A fatal ASSERT inside the lambda returns from the lambda only, so a failed setup shows up as
    // a failure while the test goes on.
    auto fill = [] (int32_t slot, bool withSubFolder)
    {
        const auto folder = paths::cueDirectory (slot);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (paths::cueWavFile (slot).replaceWithText ("wav"));
        ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("stray"));
        if (withSubFolder)
        {
            ASSERT_TRUE (folder.getChildFile ("keep").createDirectory());
        }
    };

    // With no subfolder, deleting the slot removes its folder as well.
    fill (1, false);
    paths::deleteCueOutput (1);
    EXPECT_FALSE (paths::cueDirectory (1).exists());

    // When a subfolder is present, every file goes, including the stray notes.txt, but the
    // subfolder stays, and so does the slot folder that holds it.
    fill (2, true);
    paths::deleteCueOutput (2);
    EXPECT_TRUE (paths::cueDirectory (2).isDirectory());
    EXPECT_FALSE (paths::cueWavFile (2).exists());
    EXPECT_FALSE (paths::cueDirectory (2).getChildFile ("notes.txt").exists());
    EXPECT_TRUE (paths::cueDirectory (2).getChildFile ("keep").isDirectory());

    // Slot 2's folder is checked again to show that a delete of another slot leaves it alone.
    paths::deleteCueOutput (9); // never written: nothing happens
    EXPECT_TRUE (paths::cueDirectory (2).isDirectory());
}

TEST (ProjectOutputPaths, LegacyOutputs)
{
    const auto root = paths::rootFolder();
    struct Case
    {
        juce::File file;
        bool legacy;
    };
    // Only files directly in the root count, and the name match ignores case. Files in a
    // subfolder, the slot-style WAV name, another extension, a longer stem and a sibling of the
    // root are all rejected.
    const Case cases[] = {
        { root.getChildFile ("TOLLBELL_CUES_2.WAV"), true },
        { root.getChildFile ("tollbell_cues.wav"), true },
        { root.getChildFile ("chimeplot_cues_old.wav"), true },
        { root.getChildFile ("chimeplot_cues.wav"), true },
        { root.getChildFile ("sub/tollbell_cues.wav"), false },
        { root.getChildFile ("Tollbelled_cue_2.wav"), false },
        { root.getChildFile ("tollbell_cues.aiff"), false },
        { root.getChildFile ("tollbell_cuesx.wav"), false },
        { paths::cueWavFile (2), false },
        { root.getSiblingFile ("tollbell_cues.wav"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (paths::isLegacyOutputWav (c.file), c.legacy) << c.file.getFullPathName();
}

// A new instance takes the lowest number no slot folder or legacy WAV uses; only our own
// outputs are ever deleted through a remembered path.
TEST (ProjectOutputPaths, TheFirstFreeSlotAndOnlyOwnOutputsDeleted)
{
    EXPECT_EQ (paths::firstFreeSlot(), 1); // (makes the root folder)
    // Slot 1 is taken by its folder and slot 2 by a root-level WAV carrying its number, even
    // though isLegacyOutputWav rejects that name. A folder with no number and a non-WAV file
    // numbered 4 take nothing, so 3 is the first free slot.
    ASSERT_TRUE (paths::cueDirectory (1).createDirectory());
    ASSERT_TRUE (paths::rootFolder().getChildFile ("Tollbelled_cue_2.wav").replaceWithText ("legacy"));
    ASSERT_TRUE (paths::rootFolder().getChildFile ("Tollbelled_Cue_x").createDirectory()); // no number
    ASSERT_TRUE (paths::rootFolder().getChildFile ("Tollbelled_cue_4.txt").replaceWithText ("not a WAV"));
    EXPECT_EQ (paths::firstFreeSlot(), 3);

    const auto foreign = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("mine.wav");
    ASSERT_TRUE (foreign.replaceWithText ("the user's"));
    ASSERT_TRUE (paths::cueWavFile (1).replaceWithText ("ours"));
    // Named exactly like our slot 2 WAV, in a user's folder whose name ends like a slot's.
    const auto userTake =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Take_2").getChildFile (paths::cueWavFile (2).getFileName());
    // This file has slot 2's exact file name and sits in a folder ending in "_2", but it is
    // outside the root, so it must survive.
    ASSERT_TRUE (userTake.getParentDirectory().createDirectory());
    ASSERT_TRUE (userTake.replaceWithText ("a take"));
    paths::deleteIfOwnOutput (foreign);
    paths::deleteIfOwnOutput (userTake);
    paths::deleteIfOwnOutput (paths::cueWavFile (1));
    EXPECT_TRUE (foreign.existsAsFile());
    // Comparing the contents also shows the file was not rewritten.
    EXPECT_EQ (userTake.loadFileAsString(), "a take");
    EXPECT_FALSE (paths::cueWavFile (1).existsAsFile());
}

// Instances that generate at the same moment each claim a slot of their own: the number is
// theirs once their call made its folder (two instances once wrote into one slot, and the
// one without a click deleted the other's click WAV).
TEST (ProjectOutputPaths, SlotsClaimedAtTheSameMomentAreAllDifferent)
{
    // 4 threads times 12 claims gives 48 slots, and all 48 must be distinct.
    constexpr int threads = 4, each = 12;
    std::vector<int32_t> claimed (threads * each);
    std::atomic<int> ready { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&, t]
            {
                // The counter acts as a start barrier: no thread claims a slot until all have
                // started, so the claims really overlap.
                ++ready;
                while (ready.load() < threads)
                    std::this_thread::yield();
                for (int i = 0; i < each; ++i)
                    claimed[static_cast<size_t> (t * each + i)] = paths::claimFreeSlot();
            });
    for (auto& worker : workers)
        worker.join();
    // The set has 48 members only if no slot was handed out twice.
    std::set<int32_t> distinct (claimed.begin(), claimed.end());
    EXPECT_EQ (distinct.size(), claimed.size());
    // Claiming a slot must leave its folder on disk.
    for (const auto slot : claimed)
        EXPECT_TRUE (paths::cueDirectory (slot).isDirectory()) << slot;
}
