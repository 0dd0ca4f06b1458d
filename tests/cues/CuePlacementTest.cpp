// Where the words of a bar land and how they are shaped, from their lengths alone: no
// voice, no file. (The renderer's own tests check the same rules on rendered samples.)
#include "cues/CuePlacement.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::CuePlacement;

namespace
{
// A 4/4 bar of 96000 samples (120 bpm at 48 kHz) in a longer project; eighths are 12000.
Bar barOf (bool english, std::vector<Word> words, std::vector<size_t> yieldOrder = {})
{
    Bar bar;
    bar.start = 96000;
    bar.next = 192000;
    bar.projectEnd = 960000;
    bar.english = english;
    bar.words = std::move (words);
    bar.yieldOrder = std::move (yieldOrder);
    bar.speeds = 4;
    return bar;
}

// A word of cue `cue` with its lengths said faster (at 1.15, 1.3 and 1.5 times the speed).
Word said (int64_t length, size_t cue, int64_t until = 0)
{
    Word w { length, false, cue };
    for (const double speed : { 1.15, 1.3, 1.5 })
        w.fasterLengths.push_back (static_cast<int64_t> (static_cast<double> (length) / speed));
    w.until = until;
    return w;
}
} // namespace

TEST (CuePlacement, WordsLandOnTheGridOrAfterTheWordBeforeAndGiveWayWhenTheyDoNotFit)
{
    const Timing timing (48000.0); // fades of 336 and 672 samples
    struct Case
    {
        const char* what;
        Bar bar;
        std::vector<std::pair<int64_t, int64_t>> placed; // start, count of each word that sounds
        std::vector<size_t> yielded;
    };
    const Case cases[] = {
        { "Chinese words on eighths", barOf (false, { { 10000, false, 0 }, { 10000, false, 0 } }), { { 96000, 10000 }, { 108000, 10000 } }, {} },
        { "a muted word keeps its slot", barOf (false, { { 10000, true, 0 }, { 10000, false, 0 } }), { { 108000, 10000 } }, {} },
        { "a Chinese word too long for an eighth: sixteenths, and cut where the next begins",
          barOf (false, { { 30000, false, 0 }, { 10000, false, 0 } }),
          { { 96000, 6000 }, { 102000, 10000 } },
          {} },
        { "English words that end exactly on the bar line are kept whole, nothing yielded, without their pause",
          barOf (true, { { 48000, false, 0 }, { 48000, false, 1 } }, { 0, 1 }),
          { { 96000, 48000 }, { 144000, 48000 } },
          {} },
        { "English words wait for the word before and a pause of 50 ms after it",
          barOf (true, { { 30000, false, 0 }, { 30000, false, 0 } }),
          { { 96000, 30000 }, { 128400, 30000 } },
          {} },
        { "English tails give way first",
          barOf (true, { { 40000, false, 0 }, { 40000, false, 0 }, { 30000, false, 1 } }, { 1 }),
          { { 96000, 32000 }, { 130400, 32000 }, { 164800, 24000 } },
          {} },
        { "an English section gives way before the bar's warnings",
          barOf (true, { { 50000, false, 0 }, { 30000, false, 1 }, { 45000, false, 2, true } }, { 2, 1 }),
          { { 96000, 50000 }, { 148400, 30000 } },
          { 2 } },
        { "a Chinese section follows the grid's words",
          barOf (false, { { 10000, false, 0 }, { 10000, false, 0 }, { 20000, false, 1, true } }),
          { { 96000, 10000 }, { 108000, 10000 }, { 118000, 20000 } },
          {} },
        { "a Chinese section that would pass the bar line gives way whole",
          barOf (false, { { 10000, false, 0 }, { 50000, false, 1, true }, { 40000, false, 1, true } }),
          { { 96000, 10000 } },
          { 1 } },
        { "then the preview gives way",
          barOf (true, { { 60000, false, 0 }, { 30000, false, 0 }, { 40000, false, 1 } }, { 1 }),
          { { 96000, 60000 }, { 158400, 30000 } },
          { 1 } },
        { "said faster: the slowest speed at which the words end before the bar line, the pauses given up for it",
          barOf (true, { said (40000, 0), said (40000, 0), said (40000, 1) }, { 0, 1 }), // 120000; at 1.3: 92307, with pauses 97107
          { { 96000, 30769 }, { 126769, 30769 }, { 157538, 30769 } },
          {} },
        { "the bar number gives way to a warning that does not fit beside it even said faster",
          barOf (true, { said (90000, 0), said (50000, 1), said (50000, 1) }, { 0, 1 }), // at 1.5 and 80 %: 101333; without the number: 86956 at 1.15
          { { 96000, 43478 }, { 141878, 43478 } },
          { 0 } },
        { "a warning begun a bar early may run on to the line of the bar it warns of",
          barOf (true, { said (40000, 0), said (90000, 1, 288000) }, { 1, 0 }),
          { { 96000, 40000 }, { 138400, 90000 } },
          {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = placeBar (c.bar, timing);
        ASSERT_EQ (result.placements.size(), c.placed.size());
        int64_t previousStart = 0;
        for (size_t i = 0; i < c.placed.size(); ++i)
        {
            const auto& p = result.placements[i];
            EXPECT_EQ (std::make_pair (p.start, p.count), c.placed[i]);
            EXPECT_GE (p.start, previousStart); // mixed in order
            const auto& word = c.bar.words[p.word];
            EXPECT_LE (p.start + p.count, word.until > 0 ? word.until : c.bar.next);
            previousStart = p.start;
        }
        EXPECT_EQ (result.yieldedCues, c.yielded);
    }

    // A warning's words are said whole: asked whether they fit whole, they give way (and
    // are begun a bar early); placed for good, shortening their tails is the last thing
    // tried before they give way.
    {
        auto whole = barOf (true, { { 30000, false, 0 }, { 100000, false, 1 } }, { 0, 1 }); // the warning alone is longer than the bar
        whole.words[1].whole = true;
        EXPECT_EQ (placeBar (whole, timing).yieldedCues, (std::vector<size_t> { 0, 1 }));
        whole.shortenWholeLast = true;
        const auto placed = placeBar (whole, timing);
        EXPECT_EQ (placed.yieldedCues, (std::vector<size_t> { 0 }));
        ASSERT_EQ (placed.placements.size(), 1u);
        EXPECT_EQ (std::make_pair (placed.placements[0].start, placed.placements[0].count),
                   std::make_pair (int64_t { 96000 }, int64_t { 90000 })); // at 90 %
    }

    // The shaping of the cut Chinese word: faded over the long fade, cut at 1.35 slots of
    // 6000, faded again, and faded before the next word's slot where it is heard to end.
    const auto cut = placeBar (cases[2].bar, timing).placements[0].shaping;
    ASSERT_EQ (cut.size(), 4u);
    EXPECT_EQ (cut[1].kind, ShapeStep::Kind::cut);
    EXPECT_EQ (cut[1].at, 8100);
    EXPECT_EQ (cut[3].at, 6000);
    EXPECT_EQ (cut[3].fadeLength, timing.shortFade);
    std::vector<float> samples (30000, 1.0f);
    applyShaping (samples, cut);
    EXPECT_EQ (samples.size(), 8100u);
    EXPECT_FLOAT_EQ (samples[5999 - 336], 1.0f);
    EXPECT_FLOAT_EQ (samples[5999], 0.0f); // silent where it is heard to end
}
