// The click: every tick on the sample its beat has in the song's tempo map, computed here
// independently from the MIDI file's own ticks and tempo events; the click WAV laid out as
// the cue WAV; the click under the words never taking the mix to full scale.
#include "cues/ClickTrack.h"
#include "cues/CueGenerator.h"
#include "cues/WavRenderer.h"
#include "support/SpeechPackFixtures.h"
#include "support/WavFiles.h"
#include "timeline/MidiTimelineImporter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
constexpr int ticksPerQuarter = 960;

// A song as a MIDI file writes it: bars of a signature, tempo events at any tick.
struct Song
{
    struct Bar
    {
        int num, den;
    };
    std::vector<Bar> bars;                       // every bar's signature
    std::vector<std::pair<int64_t, int>> tempos; // (tick, microseconds per quarter), the first at 0

    int64_t barTick (size_t bar) const // 0-based bar index
    {
        int64_t tick = 0;
        for (size_t b = 0; b < bar; ++b)
            tick += ticksPerQuarter * 4 * bars[b].num / bars[b].den;
        return tick;
    }

    // Seconds at a tick, integrating the tempo events.
    double secondsAt (double tick) const
    {
        double seconds = 0.0, at = 0.0;
        int perQuarter = tempos.front().second;
        for (const auto& [from, value] : tempos)
        {
            if (static_cast<double> (from) >= tick)
                break;
            seconds += (static_cast<double> (from) - at) / ticksPerQuarter * perQuarter / 1.0e6;
            at = static_cast<double> (from);
            perQuarter = value;
        }
        return seconds + (tick - at) / ticksPerQuarter * perQuarter / 1.0e6;
    }

    ProjectTimeline import (double rate) const
    {
        juce::MidiMessageSequence track;
        int previous = 0;
        for (size_t b = 0; b < bars.size(); ++b)
            if (b == 0 || bars[b].num != bars[b - 1].num || bars[b].den != bars[b - 1].den)
                track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (bars[b].num, bars[b].den), static_cast<double> (barTick (b)));
        for (const auto& [tick, value] : tempos)
            if (value != previous)
                track.addEvent (juce::MidiMessage::tempoMetaEvent (value), static_cast<double> (tick)), previous = value;
        const auto end = static_cast<double> (barTick (bars.size()));
        track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), end);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (ticksPerQuarter);
        midi.addTrack (track);
        juce::MemoryOutputStream bytes;
        EXPECT_TRUE (midi.writeTo (bytes));
        auto result = MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getDataSize(), rate);
        EXPECT_TRUE (result.timeline.has_value()) << result.errorMessage;
        return result.timeline.value_or (ProjectTimeline {});
    }
};

Song steady (int bars, Song::Bar sig, double bpm)
{
    return { std::vector<Song::Bar> (static_cast<size_t> (bars), sig), { { 0, juce::roundToInt (60.0e6 / bpm) } } };
}

int perQuarter (double bpm) { return juce::roundToInt (60.0e6 / bpm); }
} // namespace

// Every tick within one sample of its beat, computed from the file's ticks and tempo
// events: tempo changes on and inside bars, odd and compound metres (both beat choices),
// subdivisions, three sample rates, and a three-hour song (no drift at its end).
TEST (ClickTrack, EveryTickLandsOnItsBeatFromTheTempoMap)
{
    Song changing { {}, { { 0, perQuarter (120.0) } } };
    for (int b = 0; b < 4; ++b)
        changing.bars.push_back ({ 5, 4 });
    for (int b = 0; b < 4; ++b)
        changing.bars.push_back ({ 7, 8 });
    changing.tempos.push_back ({ changing.barTick (2), perQuarter (97.0) });
    changing.tempos.push_back ({ changing.barTick (5) + ticksPerQuarter / 2 * 3, perQuarter (163.0) }); // after the third eighth of bar 6

    Song midBar = steady (6, { 4, 4 }, 100.0);
    midBar.tempos.push_back ({ midBar.barTick (1) + 2 * ticksPerQuarter, perQuarter (140.0) });                  // beat 3 of bar 2
    midBar.tempos.push_back ({ midBar.barTick (3) + ticksPerQuarter + ticksPerQuarter / 3, perQuarter (77.0) }); // between beats

    struct Case
    {
        const char* what;
        Song song;
        double rate;
        ClickTrack::Options options;
        double beatTicks; // a click beat's length in file ticks
        int beatsPerBar;
    };
    ClickTrack::Options plain;
    plain.enabled = true;
    auto with = [plain] (int subdivision, bool dotted)
    {
        auto o = plain;
        o.subdivision = subdivision;
        o.dottedCompound = dotted;
        return o;
    };
    const Case cases[] = {
        { "4/4 at 120, 44.1 kHz", steady (8, { 4, 4 }, 120.0), 44100.0, plain, ticksPerQuarter, 4 },
        { "5/4 then 7/8, tempo changes on and inside bars, 48 kHz", changing, 48000.0, plain, 0.0, 0 },
        { "tempo changes inside bars, sixteenths, 96 kHz", midBar, 96000.0, with (4, false), ticksPerQuarter / 4.0, 16 },
        { "6/8 on its eighths", steady (6, { 6, 8 }, 132.0), 48000.0, with (1, false), ticksPerQuarter / 2.0, 6 },
        { "6/8 on the dotted quarter, in halves", steady (6, { 6, 8 }, 132.0), 48000.0, with (2, true), ticksPerQuarter * 0.75, 4 },
        { "12/8 on the dotted quarter", steady (4, { 12, 8 }, 90.0), 44100.0, with (1, true), ticksPerQuarter * 1.5, 4 },
        { "three hours of 4/4 at 120", steady (5400, { 4, 4 }, 120.0), 48000.0, plain, ticksPerQuarter, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto timeline = c.song.import (c.rate);
        ASSERT_TRUE (timeline.isValid());
        // The expected ticks: each bar's beats (a 1/den note each, or as the case says), from the file.
        std::vector<double> expected;
        for (size_t b = 0; b < c.song.bars.size(); ++b)
        {
            const auto& bar = c.song.bars[b];
            const double beat = c.beatTicks > 0.0 ? c.beatTicks : ticksPerQuarter * 4.0 / bar.den;
            const int count = c.beatsPerBar > 0 ? c.beatsPerBar : bar.num;
            for (int k = 0; k < count; ++k)
                expected.push_back (c.song.secondsAt (static_cast<double> (c.song.barTick (b)) + k * beat) * c.rate);
        }
        const auto ticks = ClickTrack::ticks (timeline, c.options);
        ASSERT_EQ (ticks.size(), expected.size());
        double worst = 0.0;
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            worst = std::max (worst, std::abs (static_cast<double> (ticks[i].sample) - expected[i]));
            EXPECT_EQ (ticks[i].kind == ClickTrack::TickKind::accent, ticks[i].beat == 1 && ticks[i].part == 0) << i;
        }
        EXPECT_LE (worst, 1.0);
        EXPECT_LE (ticks.back().sample + 0.025 * c.rate, timeline.totalSamples); // every tick sounds whole
        EXPECT_LE (std::abs (static_cast<double> (ticks.back().sample) - expected.back()), 1.0) << "the last tick";
    }
}

// A pickup bar is clicked on its last beats, the samples its count-in counts on; a song that
// ends inside a bar has no tick after its end.
TEST (ClickTrack, APickupIsClickedOnTheBeatsItsCountInCounts)
{
    const auto song = MidiTimelineImporter::buildFromFile (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"), 48000.0);
    ASSERT_TRUE (song.timeline.has_value());
    ClickTrack::Options click;
    click.enabled = true;
    std::vector<std::pair<int32_t, int64_t>> pickupTicks, counted;
    for (const auto& tick : ClickTrack::ticks (*song.timeline, click))
        if (tick.bar == 0)
            pickupTicks.emplace_back (tick.beat, tick.sample);
    for (const auto& beat : countInBeats (*song.timeline, 0))
        counted.emplace_back (beat.number, beat.sample);
    ASSERT_FALSE (counted.empty());
    EXPECT_EQ (pickupTicks, counted);

    auto cut = *song.timeline;
    cut.totalSamples = cut.barBeatToSample (5, 2.5); // the project ends between beats 2 and 3 of bar 5
    const auto ticks = ClickTrack::ticks (cut, click);
    ASSERT_FALSE (ticks.empty());
    EXPECT_EQ (ticks.back().bar, 5);
    EXPECT_EQ (ticks.back().beat, 2);
}

// A timeline no song has (a saved state is outside input): a metre of 2^30 beats at the
// fastest tempo, over the longest project. The ticks stay few (never closer than a tick's
// length, at most 128 beats a bar) and the walk ends.
TEST (ClickTrack, ATimelineNoSongHasGivesFewTicks)
{
    ProjectTimeline t;
    t.sampleRate = 48000.0;
    t.totalBars = 3;
    t.totalSamples = ProjectTimeline::maxTotalSamples;
    t.tempoChanges = { { 1, 1.0, ProjectTimeline::maxBpm, ProjectTimeline::maxBpm }, { 2, 1.0, ProjectTimeline::minBpm, ProjectTimeline::minBpm } };
    t.timeSigChanges = { { 1, ProjectTimeline::maxSignatureValue, 4 } };
    t.barSampleMap = { { 1, 0 }, { 2, 1000 }, { 3, 2000000000 } };
    ASSERT_TRUE (t.isWithinLimits());
    ClickTrack::Options click;
    click.enabled = true;
    click.subdivision = 4;
    const auto ticks = ClickTrack::ticks (t, click);
    EXPECT_LE (ticks.size(), 3u * ClickTrack::maxClickedBeats * 4);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE (ticks[i].sample - ticks[i - 1].sample, 1200) << i;
}

// The click WAV: mono, 16-bit, the project's length, a tick sounding from each beat's sample
// (silence just before it), the accent louder, nothing above -1 dBFS. Mixed under the words
// of the loudest voice at the loudest click asked for, no sample reaches full scale.
TEST (ClickTrack, TheClickWavAndTheMixHoldTheirBeatsAndTheirHeadroom)
{
    const auto timeline = steady (6, { 3, 4 }, 150.0).import (48000.0);
    ClickTrack::Options click;
    click.enabled = true;
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("click.wav");
    UiMessage error;
    ASSERT_TRUE (renderClickWav (file, timeline, click, error, {})) << error.text();
    const auto wav = readWav (file);
    EXPECT_EQ (wav.channels, 1);
    EXPECT_EQ (wav.bitsPerSample, 16);
    EXPECT_EQ (wav.length, timeline.totalSamples);
    float loudest = 0.0f, accentPeak = 0.0f, beatPeak = 0.0f;
    for (const auto& tick : ClickTrack::ticks (timeline, click))
    {
        const auto at = static_cast<size_t> (tick.sample);
        EXPECT_GT (std::abs (wav.samples[at]), 0.01f) << tick.sample;
        if (at > 0)
        {
            EXPECT_EQ (wav.samples[at - 1], 0.0f) << tick.sample;
        }
        float peak = 0.0f;
        for (size_t n = at; n < at + 1200; ++n)
            peak = std::max (peak, std::abs (wav.samples[n]));
        (tick.kind == ClickTrack::TickKind::accent ? accentPeak : beatPeak) = peak;
    }
    for (const auto s : wav.samples)
        loudest = std::max (loudest, std::abs (s));
    EXPECT_LE (loudest, 0.8913f);
    EXPECT_GT (accentPeak, beatPeak * 1.5f);

    // Mixed into the cues: the loudest click, every bar's words as loud as the shipped voices'
    // (levelled to -1 dBFS).
    const auto word = burst (6000, 0.8913f);
    auto reader = readerFor ({ makePack (malePackId, { { "w", "w.wav", wavBytes ({ word }) } }) });
    SpeechAssetLibrary library (reader);
    library.load (SpeechVoicePack::Male);
    click.mixedIntoCues = true;
    click.levelDb = 0.0;
    click.accentDb = 12.0; // the accent at -1 dBFS, the beats 12 dB under it
    std::vector<GeneratedCue> cues;
    for (int32_t bar = 1; bar <= 6; ++bar)
    {
        GeneratedCue cue;
        cue.bar = bar;
        cue.samplePosition = timeline.barBeatToSample (bar, 1.0);
        cue.kind = CueKind::BarNumber;
        cue.atomKeys = { "w", "w" };
        cue.spokenText = "w";
        cue.audible = true;
        cues.push_back (cue);
    }
    const auto mixed = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("mixed.wav");
    ASSERT_TRUE (renderWavFromCues (mixed, timeline, cues, library, error, {}, AnnouncementLanguage::English, nullptr, nullptr, click))
        << error.text();
    const auto mix = readWav (mixed);
    float mixPeak = 0.0f;
    for (const auto s : mix.samples)
        mixPeak = std::max (mixPeak, std::abs (s));
    EXPECT_LT (mixPeak, 32767.0f / 32768.0f);
    // The click is there between the words: the last beat of each bar has no word over it.
    const auto lastBeat = static_cast<size_t> (timeline.barBeatToSample (2, 3.0));
    float beatInMix = 0.0f;
    for (auto n = lastBeat; n < lastBeat + 1200; ++n)
        beatInMix = std::max (beatInMix, std::abs (mix.samples[n]));
    EXPECT_GT (beatInMix, 0.05f);
}

// What the user sets is what the WAV holds: the accent the asked dB above the beats, the
// beats at the level, unless level and accent together would pass -1 dBFS: then the accent
// is at -1 dBFS and the beats come down (never the accent). Peaks read from the click WAV.
TEST (ClickTrack, TheWavPeaksAtTheLevelAndTheAccentAsked)
{
    const auto timeline = steady (4, { 4, 4 }, 120.0).import (48000.0);
    struct Case
    {
        double level, accent, accentPeak, beatPeak;
        bool lowered;
    };
    const Case cases[] = {
        { -12.0, 6.0, -6.0, -12.0, false }, { -6.0, 3.0, -3.0, -6.0, false },     { -3.0, 9.0, -1.0, -10.0, true }, { 0.0, 0.0, -1.0, -1.0, true },
        { 0.0, 12.0, -1.0, -13.0, true },   { -24.0, 12.0, -12.0, -24.0, false }, { -9.0, 0.0, -9.0, -9.0, false },
    };
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("peaks.wav");
    auto dbOf = [] (float gain) { return 20.0 * std::log10 (static_cast<double> (gain)); };
    for (const auto& c : cases)
    {
        ClickTrack::Options click;
        click.enabled = true;
        click.levelDb = c.level;
        click.accentDb = c.accent;
        UiMessage error;
        ASSERT_TRUE (renderClickWav (file, timeline, click, error, {})) << error.text();
        const auto wav = readWav (file);
        float accentPeak = 0.0f, beatPeak = 0.0f;
        for (const auto& tick : ClickTrack::ticks (timeline, click))
            for (auto n = static_cast<size_t> (tick.sample); n < static_cast<size_t> (tick.sample) + 1200 && n < wav.samples.size(); ++n)
                (tick.kind == ClickTrack::TickKind::accent ? accentPeak : beatPeak) =
                    std::max (tick.kind == ClickTrack::TickKind::accent ? accentPeak : beatPeak, std::abs (wav.samples[n]));
        SCOPED_TRACE (juce::String (c.level) + " dB, accent " + juce::String (c.accent));
        EXPECT_NEAR (dbOf (accentPeak), c.accentPeak, 0.1);
        EXPECT_NEAR (dbOf (beatPeak), c.beatPeak, 0.1);
        EXPECT_NEAR (dbOf (accentPeak) - dbOf (beatPeak), c.accent, 0.1);
        EXPECT_EQ (ClickTrack::beatsLowered (click), c.lowered);
    }
}
