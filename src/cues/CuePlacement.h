#pragma once

#include "timeline/ProjectTimeline.h"

#include <cstdint>
#include <vector>

namespace tollbell
{

// Where the words of one bar sound in the cue WAV and how each is shaped first: a pure
// function of the words' lengths, the bar's place and signature and the language. The
// renderer applies it to the words' samples; anything that plays the cues can do the same.
namespace CuePlacement
{

// The level the words are mixed at.
inline constexpr float mixGain = 0.9f;

// The fades', pads' and pauses' lengths at a sample rate.
struct Timing
{
    int64_t tailPad, shortFade, longFade;
    // The pause between two English words of a bar where it has room: digits said with
    // none ("two two") run into one another and are heard as other words.
    int64_t wordGap;

    explicit Timing (double rate);
};

// A word of the bar as the voice speaks it (its samples already trimmed and faded), in
// the bar's speaking order: the bar number's words, then the previews' by priority.
struct Word
{
    int64_t length = 0;
    bool silent = false; // a muted cue's word keeps its slot and sounds nothing
    size_t cue = 0;      // its cue's place in the bar's group
    // Spoken after the bar's other words have ended rather than on a grid slot, and never
    // cut: when it cannot end before the bar line its cue yields whole (a section's words,
    // which come last in the bar's order).
    bool follows = false;
    // Its lengths said faster, one per speed of Bar::speeds after the first (English); a
    // word without them has no faster form.
    std::vector<int64_t> fasterLengths;
    // Where it must have ended, when later than the bar line: a warning begun a bar early
    // ends before the line of the bar it warns of. 0: the bar line.
    int64_t until = 0;
    // Said whole or not at all: its tail is never shortened for room (a warning's words).
    bool whole = false;
    // Said as late as it still ends by `until` (a call inside a bar, before its marker).
    bool late = false;
};

struct Bar
{
    int64_t start = 0;      // the bar's first sample
    int64_t next = 0;       // the next bar's first sample (the project's end for the last bar)
    int64_t projectEnd = 0; // the project's length in samples
    TimeSignature signature;
    bool english = false;
    std::vector<Word> words;
    // The cues of the group that may give way for room, in the order they do (English): the
    // least needed first. A cue not listed never yields.
    std::vector<size_t> yieldOrder;
    // How many speeds the words may be said at (1: only as recorded; the words'
    // fasterLengths hold the others, slowest first).
    size_t speeds = 1;
    // Whether words said whole may still have their tails shortened before their cue gives
    // way (the last thing tried; off while it is asked whether they fit whole).
    bool shortenWholeLast = false;
};

// One step applied to a word's samples before it is mixed, in order: a linear fade-out
// whose last sample before `at` is silence (`fadeLength` samples long), or a cut at `at`.
struct ShapeStep
{
    enum class Kind
    {
        fadeOutBefore,
        cut,
    };
    Kind kind = Kind::fadeOutBefore;
    int64_t at = 0;
    int64_t fadeLength = 0;
};

struct Placement
{
    size_t word = 0;   // its place in Bar::words
    int64_t start = 0; // first sample in the output
    int64_t count = 0; // how many of its shaped samples sound
    std::vector<ShapeStep> shaping;
    float gain = mixGain; // the level it is mixed at (a word's; a click's tick has its own)
};

struct BarPlacement
{
    std::vector<Placement> placements; // in the order they are mixed (starts non-decreasing)
    std::vector<size_t> yieldedCues;   // places in the bar's group of the cues that gave way
    size_t speed = 0;                  // the speed the words are said at (0: as recorded)
};

// Words on a grid of eighths (sixteenths when crowded); English words one after another,
// never overlapping, a short pause apart where the bar has room for it at the speed
// chosen; when they do not end before the bar line, first they are said
// faster (the slowest speed that fits), then their tails are shortened as well, and only
// then do cues give way in the bar's yield order; Chinese words cut (with a fade) where they would run far into the
// next word's slot, and following words (a section's) after the grid's words have ended,
// or not at all when they would reach past the bar line.
BarPlacement placeBar (const Bar& bar, const Timing& timing);

// Multiplies the last min(fadeLength, end) samples before `end` by a falling line that
// ends in 0.
void applyLinearFadeOutBefore (std::vector<float>& audio, int64_t end, int64_t fadeLength);

// Applies a placement's shaping steps to a word's samples.
void applyShaping (std::vector<float>& audio, const std::vector<ShapeStep>& steps);

} // namespace CuePlacement

} // namespace tollbell
