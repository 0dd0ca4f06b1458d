#include "cues/ClickTrack.h"

#include <algorithm>
#include <cmath>

namespace tollbell::ClickTrack
{

namespace
{
constexpr double beatRatioDb = -6.0; // a subdivision tick below a beat
constexpr double pi = 3.14159265358979323846;

double gainOf (double db) { return std::pow (10.0, db / 20.0); }
double ceilingDb() { return 20.0 * std::log10 (ceiling); }

// Seconds of one signature beat (a 1/den note) at `bpm` quarter notes a minute.
double secondsPerBeat (int32_t den, double bpm) { return 60.0 / bpm * 4.0 / static_cast<double> (std::max (1, den)); }

// A bar's tempo as it goes: the tempo at its first beat and the changes inside it, by their
// place in signature beats from its start.
struct BarTempo
{
    double startBpm = 120.0;
    std::vector<std::pair<double, double>> changes; // (beats from the bar start, bpm)

    // Seconds from the bar's start to `position` signature beats into it.
    double secondsTo (double position, int32_t den) const
    {
        double seconds = 0.0, at = 0.0, bpm = startBpm;
        for (const auto& [from, changed] : changes)
        {
            if (from >= position)
                break;
            seconds += (from - at) * secondsPerBeat (den, bpm);
            at = from;
            bpm = changed;
        }
        return seconds + (position - at) * secondsPerBeat (den, bpm);
    }
};

bool usableBpm (double bpm) { return std::isfinite (bpm) && bpm >= ProjectTimeline::minBpm && bpm <= ProjectTimeline::maxBpm; }
} // namespace

bool Options::isValid() const noexcept
{
    return std::isfinite (levelDb) && levelDb >= minLevelDb && levelDb <= maxLevelDb && std::isfinite (accentDb) && accentDb >= 0.0
           && accentDb <= maxAccentDb && (subdivision == 1 || subdivision == 2 || subdivision == 4);
}

BeatGrid gridFor (TimeSignature signature, bool dottedCompound) noexcept
{
    const auto num = std::max (1, signature.num);
    if (dottedCompound && signature.den == 8 && num >= 6 && num % 3 == 0)
        return { num / 3, 3.0 };
    return { num, 1.0 };
}

TickWalk::TickWalk (const ProjectTimeline& t, const Options& o)
    : timeline (t),
      options (o),
      signatureAt (t.timeSigChanges)
{
    ended = ! timeline.isValid();
    if (ended)
        return;
    for (const auto& entry : timeline.barSampleMap)
        firstBar = std::min (firstBar, std::max (0, entry.bar));
    bar = firstBar - 1;
    starts = timeline.barStartSamples (firstBar, timeline.totalBars);
    bpm = timeline.tempoChanges.empty() ? 120.0 : timeline.tempoChanges.front().bpm;
    options.subdivision = std::clamp (options.subdivision, 1, 4);
}

bool TickWalk::next (Tick& tick)
{
    while (! ended && taken >= pending.size())
        ended = ! fillNextBar();
    if (ended)
        return false;
    tick = pending[taken++];
    return true;
}

bool TickWalk::fillNextBar()
{
    pending.clear();
    taken = 0;
    if (++bar > timeline.totalBars)
        return false;

    // The tempo changes in their order (bar, then beat), walked once with the bars.
    BarTempo tempo;
    const auto& changes = timeline.tempoChanges;
    constexpr double onTheBarLine = 1.0 + 1.0e-9;
    while (nextChange < changes.size()
           && (changes[nextChange].bar < bar || (changes[nextChange].bar == bar && changes[nextChange].beatInBar <= onTheBarLine)))
    {
        if (usableBpm (changes[nextChange].bpm))
            bpm = changes[nextChange].bpm;
        ++nextChange;
    }
    // A bar before the first signature entry (a pickup) is counted in that entry's.
    const auto& signatures = timeline.timeSigChanges;
    const auto signature = ! signatures.empty() && bar < signatures.front().bar ? signatures.front().signature() : signatureAt.at (bar);

    // A change's place in its bar is counted in quarter notes from 1; the bar's beats are
    // the signature's.
    tempo.startBpm = bpm;
    for (auto i = nextChange; i < changes.size() && changes[i].bar == bar; ++i)
        if (usableBpm (changes[i].bpm))
            tempo.changes.emplace_back ((changes[i].beatInBar - 1.0) * std::max (1, signature.den) / 4.0, changes[i].bpm);
    const auto grid = gridFor (signature, options.dottedCompound);
    const auto start = starts[static_cast<size_t> (bar - firstBar)];
    const double barSeconds = tempo.secondsTo (static_cast<double> (std::max (1, signature.num)), signature.den);
    const double rate = timeline.sampleRate;
    const bool hasNext = bar < timeline.totalBars;
    const auto next = hasNext ? starts[static_cast<size_t> (bar + 1 - firstBar)] : start + roundToInt64 (barSeconds * rate);
    // A bar shorter than its signature by half a beat or more is a pickup: its beats are the
    // last ones, counted back from the next bar's start. A whole bar is spread over exactly
    // its span (a recorded bar's length is the host's; an imported one's is the map's).
    const double lastBeatSeconds = barSeconds - tempo.secondsTo (static_cast<double> (std::max (1, signature.num)) - 0.5, signature.den);
    const bool pickup = hasNext && static_cast<double> (next - start) < (barSeconds - lastBeatSeconds) * rate;
    const double samplesPerMapSecond = hasNext && barSeconds > 0.0 ? static_cast<double> (next - start) / barSeconds : rate;

    const auto spacing = roundToInt64 (tickSeconds * rate);
    for (int32_t beat = 0; beat < std::min (grid.beats, maxClickedBeats); ++beat)
        for (int part = 0; part < options.subdivision; ++part)
        {
            const double position = (static_cast<double> (beat) + static_cast<double> (part) / options.subdivision) * grid.length;
            const auto sample = pickup ? next - roundToInt64 ((barSeconds - tempo.secondsTo (position, signature.den)) * rate)
                                       : start + roundToInt64 (tempo.secondsTo (position, signature.den) * samplesPerMapSecond);
            if (sample < std::max<int64_t> (0, start) || sample < lastTick + spacing)
                continue; // before its bar (a pickup's missing beats), or on the tick before
            if (sample + spacing > timeline.totalSamples)
                return ! pending.empty(); // the song ends: no tick it would cut, nothing after
            const auto kind = part > 0 ? TickKind::subdivision : beat == 0 ? TickKind::accent : TickKind::beat;
            pending.push_back ({ sample, bar, beat + 1, part, kind });
            lastTick = sample;
        }
    return true;
}

void forEachTick (const ProjectTimeline& timeline, const Options& options, const std::function<bool (const Tick&)>& take)
{
    TickWalk walk (timeline, options);
    Tick tick;
    while (take && walk.next (tick))
        if (! take (tick))
            return;
}

std::vector<Tick> ticks (const ProjectTimeline& timeline, const Options& options)
{
    std::vector<Tick> result;
    forEachTick (timeline, options,
                 [&result] (const Tick& tick)
                 {
                     result.push_back (tick);
                     return true;
                 });
    return result;
}

double accentPeakDb (const Options& options)
{
    const auto level = std::clamp (options.levelDb, Options::minLevelDb, Options::maxLevelDb);
    const auto accent = std::clamp (options.accentDb, 0.0, Options::maxAccentDb);
    return std::min (level + accent, ceilingDb());
}

double beatPeakDb (const Options& options) { return accentPeakDb (options) - std::clamp (options.accentDb, 0.0, Options::maxAccentDb); }

bool beatsLowered (const Options& options)
{
    return beatPeakDb (options) < std::clamp (options.levelDb, Options::minLevelDb, Options::maxLevelDb) - 0.05;
}

double tickPeak (TickKind kind, const Options& options)
{
    switch (kind)
    {
    case TickKind::accent: return gainOf (accentPeakDb (options));
    case TickKind::subdivision: return gainOf (beatPeakDb (options) + beatRatioDb);
    case TickKind::beat: break;
    }
    return gainOf (beatPeakDb (options));
}

std::vector<float> tickSound (double rate, TickKind kind, const Options& options)
{
    if (! (rate > 0.0))
        return {};
    const double peak = tickPeak (kind, options);
    // Above the voices' strongest band, short: a tick next to a word is not taken for part of
    // it (the listener heard more words with this tick than with one an octave lower or
    // decaying over 5 ms: bench/intelligibility's "click %").
    const double frequency = kind == TickKind::accent ? 3520.0 : kind == TickKind::subdivision ? 1980.0 : 2640.0;

    // A 0.3 ms rise, a 2 ms decay, the last 2 ms faded to nothing.
    const auto length = static_cast<size_t> (roundToInt64 (tickSeconds * rate));
    const double rise = 0.0003 * rate, decay = 0.002 * rate, fade = 0.002 * rate;
    std::vector<float> sound (length);
    for (size_t n = 0; n < length; ++n)
    {
        const auto t = static_cast<double> (n);
        double envelope = std::exp (-t / decay) * std::min (1.0, (t + 1.0) / rise);
        const auto left = static_cast<double> (length - n);
        if (left < fade)
            envelope *= left / fade;
        // A quarter cycle in at its first sample, so the tick is heard from its beat's sample on.
        sound[n] = static_cast<float> (envelope * std::sin (2.0 * pi * frequency * t / rate + 0.5 * pi));
    }
    // The envelope's rise and the sine's phase keep the shape's loudest sample under 1: it
    // is scaled so that sample is exactly the peak asked for.
    float loudest = 0.0f;
    for (const auto v : sound)
        loudest = std::max (loudest, std::abs (v));
    if (loudest > 0.0f)
        for (auto& v : sound)
            v = static_cast<float> (static_cast<double> (v) / loudest * peak);
    return sound;
}

} // namespace tollbell::ClickTrack
