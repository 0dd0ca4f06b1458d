#pragma once

#include "timeline/ProjectTimeline.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace tollbell
{

// A click for the guide: one short synthesized tick on every beat of the song, the first
// of each bar accented, optionally subdivided; every tick on the sample the tempo map
// gives its beat (never accumulated from the beat before), the count-in bar included,
// none that the song's end would cut. Pure functions of the timeline and the options.
namespace ClickTrack
{

struct Options
{
    bool enabled = false;        // off for new instances and for states saved before it existed
    bool mixedIntoCues = false;  // under the words in the cue WAV instead of a file of its own
    double levelDb = -6.0;       // a beat's peak
    double accentDb = 6.0;       // the first beat of a bar, above the others (its pitch is higher too)
    int subdivision = 1;         // ticks per beat: 1, 2 or 4
    bool dottedCompound = false; // 6/8, 9/8, 12/8 clicked on the dotted quarter

    static constexpr double minLevelDb = -60.0, maxLevelDb = 0.0, maxAccentDb = 24.0;
    bool isValid() const noexcept;
    bool operator== (const Options&) const = default;
};

enum class TickKind
{
    accent,     // the first beat of a bar
    beat,       // the other beats
    subdivision // between the beats
};

struct Tick
{
    int64_t sample = 0;
    int32_t bar = 0;
    int32_t beat = 1; // 1-based, in the click's beats (dotted quarters when so asked)
    int32_t part = 0; // 0 on the beat, then 1 .. subdivision - 1
    TickKind kind = TickKind::beat;
};

// How a bar of `signature` is clicked: how many beats, each so many of the signature's
// beats long.
struct BeatGrid
{
    int32_t beats = 4;
    double length = 1.0;
};
BeatGrid gridFor (TimeSignature signature, bool dottedCompound) noexcept;

// The ticks one after the other, a bar's at a time: memory does not grow with the song
// (the bar starts aside).
class TickWalk
{
public:
    TickWalk (const ProjectTimeline& timeline, const Options& options);

    // The next tick; false after the last.
    bool next (Tick& tick);

private:
    bool fillNextBar();

    const ProjectTimeline& timeline;
    Options options;
    int32_t firstBar = 1, bar = 0;
    std::vector<int64_t> starts;
    SignatureAtBar signatureAt;
    size_t nextChange = 0;
    double bpm = 120.0;
    std::vector<Tick> pending; // the current bar's, in order
    size_t taken = 0;
    bool ended = false;
    int64_t lastTick = std::numeric_limits<int64_t>::min() / 2;
};

// Hands every tick over in order; the walk stops when `take` returns false.
void forEachTick (const ProjectTimeline& timeline, const Options& options, const std::function<bool (const Tick&)>& take);

// Every tick of the song, in order.
std::vector<Tick> ticks (const ProjectTimeline& timeline, const Options& options);

// A tick's length: a tick that could not sound whole before the song's end is left out, and
// ticks are never closer than that (a tick that would start inside the one before is left out).
inline constexpr double tickSeconds = 0.025;
// The beats of a bar that are clicked: no metre has more (a signature of 2^30 beats is
// outside input, not music).
inline constexpr int32_t maxClickedBeats = 128;

// The loudest a tick or a word may peak: -1 dBFS (the voices' words are levelled to it).
inline constexpr double ceiling = 0.8912509381;

// The peaks the ticks sound at, in dB: the accent stands accentDb above the beats, and the
// beats at the level, unless the accent would then pass the ceiling: then the accent is at
// the ceiling and the beats come down with it (beatsLowered), so the accent asked for is
// always heard. A subdivision is 6 dB under the beats.
double accentPeakDb (const Options& options);
double beatPeakDb (const Options& options);
bool beatsLowered (const Options& options);

// A tick's peak as a gain (of the dB above). The accent is the loudest.
double tickPeak (TickKind kind, const Options& options);

// The samples of one tick at `rate`: a few milliseconds of a decaying sine whose loudest
// sample is exactly tickPeak, the same on every machine.
std::vector<float> tickSound (double rate, TickKind kind, const Options& options);

} // namespace ClickTrack

} // namespace tollbell
