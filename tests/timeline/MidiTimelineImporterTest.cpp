#include "timeline/MidiTimelineImporter.h"
#include "support/MidiFixtures.h"
#include "support/UserPreferences.h"
#include "timeline/AnalysisSnapshot.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tollbell;
using test::EnglishUi;
using test::MidiFixture;
using test::u;

namespace
{

MidiImportResult importBytes (const juce::MemoryBlock& bytes, double rate = 48000.0)
{
    return MidiTimelineImporter::buildFromData (bytes.getData(), bytes.getSize(), rate);
}

ProjectTimeline importOk (MidiFixture& fixture, double rate = 48000.0)
{
    auto result = importBytes (fixture.bytes(), rate);
    EXPECT_TRUE (result.errorMessage.isEmpty()) << result.errorMessage;
    return result.timeline.value_or (ProjectTimeline {});
}

// A header chunk: format 1, the given track count and time format.
juce::MemoryBlock header (int tracks, int timeFormatHi, int timeFormatLo)
{
    return test::rawBytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, (tracks >> 8) & 0xff, tracks & 0xff, timeFormatHi, timeFormatLo });
}
} // namespace

TEST (MidiTimelineImporter, ThreeFourFileGivesItsExactBarMap)
{
    MidiFixture f (480);
    f.signature (0, 3, 4).tempo (0, 500000).note (5760);
    const auto t = importOk (f);

    const std::vector<BarSample> expectedMap { { 1, 0 }, { 2, 72000 }, { 3, 144000 }, { 4, 216000 }, { 5, 288000 } };
    EXPECT_EQ (t.barSampleMap, expectedMap);
    EXPECT_EQ (t.totalBars, 5);
    EXPECT_EQ (t.totalSamples, 288001);
    EXPECT_EQ (t.timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 }, { 1, 3, 4 } }));
    EXPECT_EQ (t.tempoChanges, (std::vector<TempoChange> { { 1, 1.0, 120.0, 120.0 } }));
    EXPECT_EQ (t.sampleRate, 48000.0);
    EXPECT_EQ (t.analysisStartSample, 0);
    EXPECT_EQ (t.analysisStartBar, 1);
}

TEST (MidiTimelineImporter, MissingTempoAndSignatureReadAs120And44)
{
    MidiFixture f (96);
    f.note (96 * 8); // two 4/4 bars at 120 bpm = 4 s
    const auto t = importOk (f, 44100.0);
    EXPECT_EQ (t.tempoChanges, (std::vector<TempoChange> { { 1, 1.0, 120.0, 120.0 } }));
    EXPECT_EQ (t.timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 } }));
    EXPECT_EQ (t.barSampleMap, (std::vector<BarSample> { { 1, 0 }, { 2, 88200 }, { 3, 176400 } }));
    EXPECT_EQ (t.totalBars, 3); // the last event lies on a bar line: a bar of one sample
    EXPECT_EQ (t.totalSamples, 176401);
}

TEST (MidiTimelineImporter, PickupBarsAreNumberedBeforeBarOne)
{
    MidiFixture f (480);
    f.tempo (0, 500000).signature (960, 4, 4).note (960 + 1920 * 2);
    const auto t = importOk (f);
    ASSERT_GE (t.barSampleMap.size(), 2u);
    EXPECT_EQ (t.barSampleMap[0], (BarSample { 0, 0 }));     // ticks 0-959
    EXPECT_EQ (t.barSampleMap[1], (BarSample { 1, 48000 })); // tick 960 = two quarters = 1 s
    EXPECT_EQ (t.totalBars, 3);
    EXPECT_EQ (t.timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 } }));
    EXPECT_EQ (t.barBeatToSample (1, 1.0), 48000);
}

TEST (MidiTimelineImporter, BarOneMarkerWinsOverASignatureAtTheStart)
{
    MidiFixture f (480);
    f.signature (0, 4, 4).tempo (0, 500000).marker (1920, "1.1").note (1920 * 3);
    const auto t = importOk (f);
    ASSERT_GE (t.barSampleMap.size(), 2u);
    EXPECT_EQ (t.barSampleMap[0], (BarSample { 0, 0 }));
    EXPECT_EQ (t.barSampleMap[1], (BarSample { 1, 96000 }));
    EXPECT_EQ (t.totalBars, 3);
}

// Pre-roll before bar one (two bars before a "1.1" marker, as DAW projects often have), a
// pickup longer than a bar, a pickup of a 1/128 note: each imports. The map starts at bar 0
// (the bar that can carry the count-in) where that bar starts; what changed before it is
// what is in force there; the bar-one marker names no section.
TEST (MidiTimelineImporter, PreRollAndLongPickupsImportFromBarZero)
{
    struct Case
    {
        const char* name;
        std::function<void (MidiFixture&)> song;
        BarSample barZero, barOne;
        std::vector<TempoChange> tempos;
        std::vector<TimeSigChange> signatures;
        std::vector<TimelineMarker> markers;
    };
    const Case cases[] = {
        { "two bars of pre-roll before a 1.1 marker",
          [] (MidiFixture& f) { f.tempo (0, 500000).signature (0, 4, 4).marker (1920 * 2, "1.1").marker (1920 * 3, "Verse").note (1920 * 5); },
          { 0, 96000 },
          { 1, 192000 },
          { { 0, 1.0, 120.0, 120.0 } },
          { { 0, 4, 4 } },
          { { 2, "Verse" } } },
        { "pre-roll with its own tempo and metre",
          [] (MidiFixture& f)
          { f.tempo (0, 1000000).signature (0, 3, 4).tempo (1440, 500000).signature (2880, 4, 4).marker (4800, "1.1").note (4800 + 1920 * 3); },
          { 0, 216000 },
          { 1, 312000 },
          { { 0, 1.0, 120.0, 120.0 } },
          { { 0, 4, 4 } },
          {} },
        { "a pickup of a bar and a half",
          [] (MidiFixture& f) { f.tempo (0, 500000).signature (2880, 4, 4).note (2880 + 1920 * 2); },
          { 0, 48000 },
          { 1, 144000 },
          { { 0, 1.0, 120.0, 120.0 } },
          { { 1, 4, 4 } },
          {} },
        { "a pickup of a 1/128 note",
          [] (MidiFixture& f) { f.tempo (0, 500000).signature (15, 4, 4).note (15 + 1920 * 2); },
          { 0, 0 },
          { 1, 750 },
          { { 0, 1.0, 120.0, 120.0 } },
          { { 1, 4, 4 } },
          {} },
    };
    for (const auto& c : cases)
    {
        MidiFixture f (480);
        c.song (f);
        const auto t = importOk (f);
        ASSERT_GE (t.barSampleMap.size(), 2u) << c.name;
        EXPECT_EQ (t.barSampleMap[0], c.barZero) << c.name;
        EXPECT_EQ (t.barSampleMap[1], c.barOne) << c.name;
        EXPECT_TRUE (t.isWithinLimits()) << c.name;
        EXPECT_EQ (t.tempoChanges, c.tempos) << c.name;
        EXPECT_EQ (t.timeSigChanges, c.signatures) << c.name;
        EXPECT_EQ (t.markers, c.markers) << c.name;
    }
}

TEST (MidiTimelineImporter, WhichMarkersMeanBarOne)
{
    struct Case
    {
        const char* text;
        bool barOne;
    };
    const Case cases[] = {
        { "1.1", true },  { "1 1", true },  { " 01.1.3 ", true }, { "1..1", true },  { "1  1  9", true }, { "1", false },
        { "2.1", false }, { "1.2", false }, { "1:1", false },     { "1. 1", false }, { "", false },       { "Intro", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MidiTimelineImporter::isBarOneMarker (c.text), c.barOne) << "'" << c.text << "'";

    MidiFixture f (480);
    f.signature (0, 4, 4).marker (960, "2.1").marker (1920, "1 1").note (1920 * 2);
    EXPECT_EQ (importOk (f).barBeatToSample (1, 1.0), 96000);
}

TEST (MidiTimelineImporter, TempoChangesCloserThanAHundredthAreOne)
{
    MidiFixture f (480);
    // 120 bpm, then 119.995 bpm (500,021 us), then 100 bpm half way through bar 2's second beat
    f.tempo (0, 500000).tempo (1920, 500021).tempo (1920 + 720, 600000).note (1920 * 4);
    const auto t = importOk (f);
    ASSERT_EQ (t.tempoChanges.size(), 2u);
    EXPECT_EQ (t.tempoChanges[1].bar, 2);
    EXPECT_DOUBLE_EQ (t.tempoChanges[1].beatInBar, 2.5);
    EXPECT_DOUBLE_EQ (t.tempoChanges[1].bpm, 100.0);
    EXPECT_DOUBLE_EQ (t.tempoChanges[1].announceBpm, 100.0);
    // bar 3 starts 1.5 quarters at ~120 then 2.5 quarters at 100 after bar 2
    EXPECT_EQ (t.barSampleMap[2].sample, 96000 + 36000 + 72000 + 2); // 500,021 us, not exactly 120
}

TEST (MidiTimelineImporter, EventsOfAllTracksAreMerged)
{
    MidiFixture f (480);
    f.tempo (0, 500000).signature (0, 4, 4).nextTrack().signature (1920, 6, 8).note (1920 + 960 * 2);
    const auto t = importOk (f);
    EXPECT_EQ (t.timeSigChanges, (std::vector<TimeSigChange> { { 1, 4, 4 }, { 2, 6, 8 } }));
    EXPECT_EQ (t.barSampleMap, (std::vector<BarSample> { { 1, 0 }, { 2, 96000 }, { 3, 168000 } })); // 6/8 bars last 1.5 s
}

TEST (MidiTimelineImporter, FailuresInCheckOrderWithTheirMessages)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto write = [&home] (const char* name, const juce::MemoryBlock& data)
    {
        auto file = home.getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    };

    auto smpte = header (1, 0xe7, 0x28); // -25 fps, 40 ticks per frame
    smpte.append ("MTrk\0\0\0\x0b\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00", 19);

    auto emptyTrack = header (1, 1, 0xe0);
    emptyTrack.append ("MTrk\0\0\0\0", 8);

    struct Case
    {
        juce::File file;
        double rate;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        { home.getChildFile ("missing.mid"), 0.0, "Project sample rate is invalid", "工程采样率无效" },
        { home.getChildFile ("missing.mid"), 5.0e9, "Project sample rate is invalid", "工程采样率无效" },
        { home.getChildFile ("missing.mid"), 7999.0, "Project sample rate is invalid", "工程采样率无效" },
        { home.getChildFile ("missing.mid"), std::numeric_limits<double>::quiet_NaN(), "Project sample rate is invalid", "工程采样率无效" },
        { juce::File(), 48000.0, "MIDI file not found", "找不到 MIDI 文件" },
        { home.getChildFile ("missing.mid"), 48000.0, "MIDI file not found", "找不到 MIDI 文件" },
        { home, 48000.0, "MIDI file not found", "找不到 MIDI 文件" },
        { write ("garbage.mid", test::rawBytes ({ 1, 2, 3, 4, 5, 6, 7 })), 48000.0, "Invalid MIDI file format", "MIDI 文件格式无效" },
        { write ("truncated.mid", test::rawBytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 })), 48000.0, "Invalid MIDI file format",
          "MIDI 文件格式无效" },
        { write ("hugecount.mid", header (65535, 1, 0xe0)), 48000.0, "MIDI file is empty", "MIDI 文件为空" },
        { write ("smpte.mid", smpte), 48000.0, "MIDI with SMPTE timecode format is not supported yet", "暂不支持 SMPTE 时间码格式的 MIDI" },
        { write ("notracks.mid", header (0, 1, 0xe0)), 48000.0, "MIDI file is empty", "MIDI 文件为空" },
        { write ("emptytrack.mid", emptyTrack), 48000.0, "MIDI file is empty", "MIDI 文件为空" },
    };

    for (const auto& c : cases)
    {
        for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
        {
            test::ScopedUiLanguage guard (language);
            const auto result = MidiTimelineImporter::buildFromFile (c.file, c.rate);
            EXPECT_FALSE (result.timeline.has_value());
            EXPECT_EQ (result.errorMessage, language == UiLanguagePreference::English ? juce::String (c.english) : u (c.chinese))
                << c.file.getFullPathName();
        }
    }
}

TEST (MidiTimelineImporter, HostileFilesEndInBoundedTimeWithAClearAnswer)
{
    test::ScopedUiLanguage guard (UiLanguagePreference::English);

    // tpq 1 with a signature on every tick: alternating 1/4 and 2/4 bars of one and two ticks.
    MidiFixture everyTick (1);
    for (int tick = 0; tick < 20000; ++tick)
        everyTick.signature (tick, tick % 2 == 0 ? 1 : 2, 4);
    const auto dense = importBytes (everyTick.bytes());
    ASSERT_TRUE (dense.timeline.has_value()) << dense.errorMessage;
    EXPECT_GT (dense.timeline->totalBars, 9000);

    // More than 100,000 one-tick bars.
    MidiFixture manyBars (1);
    manyBars.signature (0, 1, 4).note (150000);
    EXPECT_EQ (importBytes (manyBars.bytes()).errorMessage, "The song has more than 100,000 bars, the most Tollbell takes");

    // Longer than 2^31 - 1 samples: 1,000 bars at 16.7 s per quarter note.
    MidiFixture tooLong (480);
    tooLong.tempo (0, 0xffffff).note (480 * 4 * 1000);
    EXPECT_EQ (importBytes (tooLong.bytes()).errorMessage, "The song is longer than Tollbell takes at 48000 Hz (12.4 hours)");

    // A signature whose bar is shorter than a tick stops the bar walk instead of looping.
    MidiFixture zeroLength (1);
    zeroLength.signature (0, 1, 64).note (100);
    const auto stopped = importBytes (zeroLength.bytes());
    ASSERT_TRUE (stopped.timeline.has_value()) << stopped.errorMessage;
    EXPECT_EQ (stopped.timeline->totalBars, 1);

    // A tempo event too short to hold its three bytes is passed over.
    auto shortTempo = header (1, 1, 0xe0);
    shortTempo.append ("MTrk\0\0\0\x0c\x00\xff\x51\x01\x07\x83\x60\x90\x3c\x40\x00\xff\x2f\x00", 20);
    const auto shortResult = importBytes (shortTempo);
    ASSERT_TRUE (shortResult.timeline.has_value()) << shortResult.errorMessage;
    EXPECT_EQ (shortResult.timeline->tempoChanges.front().bpm, 120.0);
}

namespace
{
// One event of a raw track: its tick and its bytes (a meta event is 0xFF, type, length, data).
struct RawEvent
{
    int tick;
    std::vector<uint8_t> bytes;
};

RawEvent meta (int tick, int type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes { 0xff, static_cast<uint8_t> (type) };
    // The length as a variable-length number: seven bits a byte, the high bit on all but the last.
    std::vector<uint8_t> length { static_cast<uint8_t> (data.size() & 0x7f) };
    for (auto rest = data.size() >> 7; rest != 0; rest >>= 7)
        length.insert (length.begin(), static_cast<uint8_t> ((rest & 0x7f) | 0x80));
    bytes.insert (bytes.end(), length.begin(), length.end());
    bytes.insert (bytes.end(), data.begin(), data.end());
    return { tick, bytes };
}

std::vector<uint8_t> utf8Bytes (const char* text) { return { text, text + std::strlen (text) }; }

// A Standard MIDI File of the given format, written byte by byte (480 ticks a quarter).
juce::MemoryBlock smf (int format, const std::vector<std::vector<RawEvent>>& tracks)
{
    juce::MemoryOutputStream out;
    auto word = [&out] (int v) { out.writeByte (static_cast<char> ((v >> 8) & 0xff)), out.writeByte (static_cast<char> (v & 0xff)); };
    out.write ("MThd\0\0\0\6", 8);
    word (format);
    word (static_cast<int> (tracks.size()));
    word (480);
    for (const auto& track : tracks)
    {
        juce::MemoryOutputStream body;
        int last = 0;
        for (const auto& e : track)
        {
            auto delta = static_cast<uint32_t> (e.tick - last);
            last = e.tick;
            std::vector<uint8_t> vlq { static_cast<uint8_t> (delta & 0x7f) };
            while ((delta >>= 7) > 0)
                vlq.insert (vlq.begin(), static_cast<uint8_t> (0x80 | (delta & 0x7f)));
            body.write (vlq.data(), vlq.size());
            body.write (e.bytes.data(), e.bytes.size());
        }
        body.write ("\0\xff\x2f\0", 4);
        out.write ("MTrk", 4);
        out.writeIntBigEndian (static_cast<int> (body.getDataSize()));
        out << body.getMemoryBlock();
    }
    return out.getMemoryBlock();
}
} // namespace

// " \tCafé", 300,000 x and five spaces: a long Latin-1 text.
std::vector<uint8_t> latin1Marker()
{
    std::vector<uint8_t> bytes { ' ', '\t', 'C', 'a', 'f', 0xe9 };
    bytes.insert (bytes.end(), 300000, 'x');
    bytes.insert (bytes.end(), 5, ' ');
    return bytes;
}

// " a", 255 spaces, "bé" and spaces: the first 256 characters end in spaces that are
// inside the trimmed text, so they stay.
std::vector<uint8_t> latin1SpacesInside()
{
    std::vector<uint8_t> bytes { ' ', 'a' };
    bytes.insert (bytes.end(), 255, ' ');
    bytes.insert (bytes.end(), { 'b', 0xe9, ' ', ' ' });
    return bytes;
}

// Markers and cue points of every track become the timeline's (bar, text) list: the bar a
// marker falls in, or the next from the middle of a bar on, and where it lies off a bar
// line (bar, beat); the later of two at one tick; texts in UTF-8, else Latin-1; empty ones
// left out. (4/4 at 480 ticks: a bar is 1920.)
TEST (MidiTimelineImporter, MarkersAndCuePointsNameTheirBars)
{
    const auto tempoAndMeter = std::vector<RawEvent> { meta (0, 0x51, { 0x07, 0xa1, 0x20 }), meta (0, 0x58, { 4, 2, 24, 8 }) };
    auto with = [&tempoAndMeter] (std::vector<RawEvent> events)
    {
        events.insert (events.begin(), tempoAndMeter.begin(), tempoAndMeter.end());
        events.push_back (meta (1920 * 8, 0x01, utf8Bytes ("end"))); // the song runs 8 bars
        return events;
    };
    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        std::vector<TimelineMarker> markers;
    };
    const Case cases[] = {
        { "type 0: on a bar start, early and late in a bar",
          smf (0, { with ({ meta (0, 0x06, utf8Bytes ("Intro")), meta (1920 * 2 + 100, 0x06, utf8Bytes ("Verse 1")),
                            meta (1920 * 4 + 960, 0x06, utf8Bytes ("CHORUS 2")) }) }),
          { { 1, "Intro" }, { 3, "Verse 1", 3, 1.0 + 100.0 / 480.0 }, { 6, "CHORUS 2", 5, 3.0 } } },
        { "cue points as markers; two that name one bar are both kept",
          smf (0, { with ({ meta (1920 * 1 + 1500, 0x06, utf8Bytes ("Setup")), meta (1920 * 2, 0x07, utf8Bytes ("Bridge")) }) }),
          { { 3, "Setup", 2, 1.0 + 1500.0 / 480.0 }, { 3, "Bridge" } } },
        { "the later of two at one tick",
          smf (0, { with ({ meta (1920 * 2, 0x06, utf8Bytes ("Setup")), meta (1920 * 2, 0x07, utf8Bytes ("Bridge")) }) }),
          { { 3, "Bridge" } } },
        { "empty and whitespace-only texts",
          smf (0, { with ({ meta (0, 0x06, {}), meta (1920, 0x06, utf8Bytes ("  \t")), meta (1920 * 2, 0x06, utf8Bytes ("  Outro  ")) }) }),
          { { 3, "Outro" } } },
        { "UTF-8 and Latin-1 texts",
          smf (0, { with ({ meta (0, 0x06, utf8Bytes ("\xe5\x89\xaf\xe6\xad\x8c")), meta (1920, 0x06, { 'C', 'a', 'f', 0xe9 }) }) }),
          { { 1, u ("副歌") }, { 2, u ("Caf\xc3\xa9") } } },
        { "a long Latin-1 text: trimmed, then its first 256 characters",
          smf (0, { with ({ meta (0, 0x06, latin1Marker()) }) }),
          { { 1, u ("Caf\xc3\xa9") + juce::String::repeatedString ("x", 252) } } },
        { "a Latin-1 text cut inside its spaces keeps them",
          smf (0, { with ({ meta (0, 0x06, latin1SpacesInside()) }) }),
          { { 1, "a" + juce::String::repeatedString (" ", 255) } } },
        { "type 1: markers on another track than the tempo map",
          smf (1, { with ({}), { meta (1920 * 3, 0x06, utf8Bytes ("Solo")), meta (1920 * 5, 0x07, utf8Bytes ("Coda")) } }),
          { { 4, "Solo" }, { 6, "Coda" } } },
        { "type 2: every track's markers",
          smf (2, { with ({ meta (0, 0x06, utf8Bytes ("Intro")) }), { meta (1920 * 7, 0x06, utf8Bytes ("End of Music")) } }),
          { { 1, "Intro" }, { 8, "End of Music" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = importBytes (c.file);
        ASSERT_TRUE (result.timeline.has_value()) << result.errorMessage;
        EXPECT_EQ (result.timeline->markers, c.markers);
        EXPECT_GE (result.timeline->totalBars, 8);
    }
}

// The markers are kept with the session; a saved analysis without them reads as before, and
// one without markers is written as before.
TEST (MidiTimelineImporter, MarkersTravelWithTheSavedAnalysis)
{
    AnalysisSnapshot snapshot;
    snapshot.timeline.sampleRate = 48000.0;
    snapshot.timeline.totalBars = 4;
    snapshot.timeline.totalSamples = 4 * 96000;
    snapshot.timeline.barSampleMap = { { 1, 0 }, { 2, 96000 }, { 3, 192000 }, { 4, 288000 } };
    EXPECT_FALSE (snapshot.toVar().getDynamicObject()->hasProperty ("markers"));

    snapshot.timeline.markers = { { 1, "Intro" }, { 3, u ("主歌二") }, { 4, "Drums Out", 3, 3.5 } };
    const auto text = juce::JSON::toString (snapshot.toVar());
    EXPECT_EQ (AnalysisSnapshot::fromVar (juce::JSON::parse (text)).timeline.markers, snapshot.timeline.markers);

    auto withoutMarkers = snapshot.toVar();
    withoutMarkers.getDynamicObject()->removeProperty ("markers");
    EXPECT_TRUE (AnalysisSnapshot::fromVar (withoutMarkers).timeline.markers.empty());

    // A state is outside input: a marker text beyond what the import keeps is refused, and so
    // is a place no bar can hold (a bar that is neither its own nor the one before, a beat
    // past any bar's).
    snapshot.timeline.markers = { { 2, juce::String::repeatedString ("x", ProjectTimeline::maxMarkerTextLength + 1) } };
    EXPECT_FALSE (snapshot.timeline.isWithinLimits());
    for (const auto& misplaced :
         { TimelineMarker { 3, "Hold", 1, 2.0 }, TimelineMarker { 3, "Hold", 3, 1.0e9 }, TimelineMarker { 3, "Hold", 3, -1.0 } })
    {
        snapshot.timeline.markers = { misplaced };
        EXPECT_FALSE (snapshot.timeline.isWithinLimits());
    }
    snapshot.timeline.markers = { { 3, "Hold", 2, 4.5 } };
    EXPECT_TRUE (snapshot.timeline.isWithinLimits());
}
