/*
 * Reads a standard MIDI file into a ProjectTimeline: a bar-to-sample map at a given sample rate,
 * tempo and signature changes placed by bar and beat, and markers. The bytes are read from a file
 * or stream under a size cap, parsed by juce::MidiFile and flattened into one tick-sorted event
 * list across all tracks. findOrigin picks the tick where bar 1 starts, BarGrid lays out bar
 * starts around it from the signatures, and TempoClock turns ticks into seconds, which are rounded
 * to samples. Every failure returns a localised message instead of a timeline, and the finished
 * timeline is checked against ProjectTimeline's limits last.
 */
#include "timeline/MidiTimelineImporter.h"

#include "locale/UiLocale.h"
#include "platform/RegularFile.h"
#include "support/OutsideText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tollbell
{

namespace
{
namespace Messages
{
// Each message has an English and a Chinese text, and UiLocale chooses between them.
juce::String invalidSampleRate() { return UiLocale::pick ("Project sample rate is invalid", "工程采样率无效"); }
juce::String fileNotFound() { return UiLocale::pick ("MIDI file not found", "找不到 MIDI 文件"); }
juce::String cannotRead() { return UiLocale::pick ("Cannot read MIDI file", "无法读取 MIDI 文件"); }
juce::String invalidFormat() { return UiLocale::pick ("Invalid MIDI file format", "MIDI 文件格式无效"); }
juce::String smpteUnsupported()
{
    return UiLocale::pick ("MIDI with SMPTE timecode format is not supported yet", "暂不支持 SMPTE 时间码格式的 MIDI");
}
juce::String emptyFile() { return UiLocale::pick ("MIDI file is empty", "MIDI 文件为空"); }
juce::String noBars() { return UiLocale::pick ("Cannot derive bars from MIDI", "无法从 MIDI 推导小节"); }
juce::String invalidTimeline() { return UiLocale::pick ("Imported timeline is invalid", "导入的时间轴无效"); }
// The file's name as the user knows it, read as outside text.
juce::String nameOf (const juce::File& file) { return textFromOutside (file.getFileName()); }
juce::String notARegularFile (const juce::File& file)
{
    return UiLocale::isEnglish()
               ? "\"" + nameOf (file) + "\" is not a file that can be read (a device, a pipe or a folder); choose a MIDI file"
               : juce::String::fromUTF8 ("“") + nameOf (file) + juce::String::fromUTF8 ("” 不是可读取的文件（设备、管道或文件夹），请选择 MIDI 文件");
}
juce::String tooLarge (const juce::File& file)
{
    return UiLocale::isEnglish() ? "\"" + nameOf (file) + "\" is larger than 16 MB, more than any song's MIDI file"
                                 : juce::String::fromUTF8 ("“") + nameOf (file) + juce::String::fromUTF8 ("” 大于 16 MB，不是歌曲的 MIDI 文件");
}
juce::String tooManyBars()
{
    return UiLocale::pick ("The song has more than 100,000 bars, the most Tollbell takes", "歌曲超过 100,000 小节（最多支持 100,000 小节）");
}
juce::String tooLong (double sampleRate)
{
    // The length limit is shown in hours with one decimal, derived from maxTotalSamples at the
    // given rate.
    const auto hours = juce::String (static_cast<double> (ProjectTimeline::maxTotalSamples) / sampleRate / 3600.0, 1);
    const auto rate = juce::String (juce::roundToInt (sampleRate));
    return UiLocale::isEnglish() ? "The song is longer than Tollbell takes at " + rate + " Hz (" + hours + " hours)"
                                 : juce::String::fromUTF8 ("歌曲长于 ") + rate + juce::String::fromUTF8 (" Hz 下支持的长度（") + hours
                                       + juce::String::fromUTF8 (" 小时）");
}
} // namespace Messages

// A result with no timeline, carrying only the message.
MidiImportResult failure (juce::String message) { return { std::nullopt, std::move (message) }; }

// A floor on the tempo's seconds per quarter, so a zero tempo never yields a zero step in
// TempoClock or an infinite bpm at 60 / spq.
constexpr double minSecondsPerQuarter = 1e-9;
constexpr double defaultSecondsPerQuarter = 0.5; // 120 bpm

// The message pointer refers into the parsed MidiFile, so the list is valid only while that file
// object lives (the local in buildFromData).
struct TimedEvent
{
    int64_t tick;
    const juce::MidiMessage* message;
};

struct TempoPoint
{
    int64_t tick;
    double secondsPerQuarter;
};

struct TimeSigPoint
{
    int64_t tick;
    int32_t num;
    int32_t den;
};

// The data of a meta event after its variable-length length prefix, within bounds.
struct MetaData
{
    // Stays -1 for anything that is not a meta event (first byte not 0xff).
    int type = -1;
    const juce::uint8* data = nullptr;
    size_t size = 0;
};

MetaData metaDataOf (const juce::MidiMessage& m)
{
    MetaData result;
    const auto* raw = m.getRawData();
    const auto rawSize = static_cast<size_t> (m.getRawDataSize());
    if (rawSize < 2 || raw[0] != 0xff)
        return result;

    result.type = raw[1];
    size_t pos = 2;
    uint64_t declared = 0;
    // The length is a MIDI variable-length number: 7 bits per byte, high bit set to continue, at
    // most four bytes. For example, 0x81 0x00 gives 128.
    for (int i = 0; i < 4 && pos < rawSize; ++i)
    {
        const auto byte = raw[pos++];
        declared = (declared << 7) | (byte & 0x7fu);
        if ((byte & 0x80u) == 0)
            break;
    }
    result.data = raw + pos;
    // The declared length is clipped to the bytes actually present, so a length larger than the
    // message never reads past its end.
    result.size = std::min<uint64_t> (declared, rawSize - std::min (pos, rawSize));
    return result;
}

// Reads a decimal number the way atoi does: optional sign, then leading digits only.
int leadingInteger (const juce::String& token) { return token.trimStart().getIntValue(); }

std::vector<TimedEvent> collectTimedEvents (const juce::MidiFile& midi)
{
    std::vector<TimedEvent> events;
    // Timestamps are still in ticks as read (never converted to seconds). The cast drops any
    // fraction.
    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* holder : *track)
                events.push_back ({ static_cast<int64_t> (holder->message.getTimeStamp()), &holder->message });

    // A stable sort keeps track order, and order within a track, for events at the same tick.
    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
    return events;
}

// The bar grid of one file, computed once per import: every bar start from the earliest
// bar before the origin to the first bar that starts after the last event.
class BarGrid
{
public:
    BarGrid (int64_t tpqIn, int64_t originIn, const std::vector<TimeSigPoint>& sigsIn)
        : tpq (tpqIn),
          origin (originIn),
          sigs (sigsIn)
    {
    }

    // Fills the grid up to the first bar starting after endTick; false when the file
    // would need more bars than the importer accepts.
    bool build (int64_t endTick)
    {
        // Example: tpq 480 in 4/4 with origin 1000. One 1920-tick bar back would start below tick
        // 1, so it is clamped to 0, leaving bar 0 as a 1000-tick pickup.
        std::vector<int64_t> backward; // bars 0, -1, ... (only with an origin after tick 0)
        if (origin >= 1)
        {
            int64_t end = origin;
            while (end >= 1)
            {
                // Before the origin, sigAtTick falls back to the origin's signature, so a pre-roll
                // bar takes the length of the bars that follow.
                const auto length = barLength (sigAtTick (end - 1));
                if (length <= 0)
                    break;
                const int64_t start = end - length < 1 ? 0 : end - length;
                backward.push_back (start);
                // The backward walk is capped at maxBars so a tiny bar length cannot loop for
                // long.
                if (static_cast<int64_t> (backward.size()) > ProjectTimeline::maxBars)
                    return false;
                end = start;
            }
        }

        // With N bars before the origin, those bars are numbered 1-N … 0.
        firstBar = 1 - static_cast<int32_t> (backward.size());
        starts.assign (backward.rbegin(), backward.rend());
        starts.push_back (origin);

        int64_t start = origin;
        // The walk also pushes the first start after endTick, so the last bar has a known end.
        while (start <= endTick)
        {
            const auto length = barLength (sigAtTick (start));
            if (length <= 0)
                break; // the walk ends at an invalid signature
            start += length;
            starts.push_back (start);
            // The extra one is the origin's own entry.
            if (static_cast<int64_t> (starts.size()) > static_cast<int64_t> (ProjectTimeline::maxBars) + 1)
                return false;
        }
        return true;
    }

    int32_t barAtTick (int64_t tick) const
    {
        // A tick before the first start belongs to the first bar.
        if (tick < starts.front())
            return firstBar;
        const auto it = std::upper_bound (starts.begin(), starts.end(), tick);
        // With starts 0, 1920, 3840 and first bar 0, tick 1920 gives index 2, so bar 0 + 2 - 1 =
        // 1.
        return firstBar + static_cast<int32_t> (std::distance (starts.begin(), it)) - 1;
    }

    int64_t startOfBar (int32_t bar) const
    {
        // Bars outside the grid clamp to its first or last start, so asking past the end repeats
        // the last start.
        if (bar < firstBar)
            return starts.front();
        const auto index = static_cast<size_t> (static_cast<int64_t> (bar) - firstBar);
        return index < starts.size() ? starts[index] : starts.back();
    }

    int32_t lastBarNumber() const { return firstBar + static_cast<int32_t> (starts.size()) - 1; }

    TimeSignature sigAtTick (int64_t tick) const
    {
        // With no points at all the default TimeSignature is returned.
        if (sigs.empty())
            return {};
        auto it = std::upper_bound (sigs.begin(), sigs.end(), tick, [] (int64_t t, const TimeSigPoint& p) { return t < p.tick; });
        if (it != sigs.begin())
        {
            --it;
            return { it->num, it->den };
        }
        // Ticks before the first point take the signature in force at the origin, when one is, so
        // the backward walk measures pre-roll in that signature.
        if (origin > 0)
        {
            // Before the first point: the signature in force at the origin.
            auto atOrigin = std::upper_bound (sigs.begin(), sigs.end(), origin, [] (int64_t t, const TimeSigPoint& p) { return t < p.tick; });
            if (atOrigin != sigs.begin() && std::prev (atOrigin)->num > 0)
                return { std::prev (atOrigin)->num, std::prev (atOrigin)->den };
        }
        return {};
    }

    int64_t barLength (TimeSignature sig) const
    {
        if (sig.num < 1 || sig.den < 1)
            return 0;
        // Ticks per bar, truncated to an integer: 6/8 at tpq 480 gives 4 × 6 × 480 / 8 = 1440. An
        // invalid signature gives 0, which stops both walks.
        return (4 * static_cast<int64_t> (sig.num) * tpq) / sig.den;
    }

private:
    const int64_t tpq;
    const int64_t origin;
    // Held by reference, so the points vector must outlive the grid; both are locals of
    // buildFromData.
    const std::vector<TimeSigPoint>& sigs;
    int32_t firstBar = 1;
    std::vector<int64_t> starts;
};

// Seconds from tick 0 under the file's tempo map.
class TempoClock
{
public:
    TempoClock (int64_t tpqIn, const std::vector<TempoPoint>& pointsIn)
        : tpq (static_cast<double> (tpqIn)),
          points (pointsIn)
    {
        // Seconds at each tempo point accumulate the previous segment at its tempo. Ticks before
        // the first point run at 120 bpm.
        double seconds = 0.0;
        int64_t previousTick = 0;
        double previousSpq = defaultSecondsPerQuarter;
        for (const auto& p : points)
        {
            seconds += static_cast<double> (p.tick - previousTick) * previousSpq / tpq;
            secondsAtPoint.push_back (seconds);
            previousTick = p.tick;
            previousSpq = std::max (p.secondsPerQuarter, minSecondsPerQuarter);
        }
    }

    // Example: tpq 480 with one point at tick 960 of 0.4 s per quarter. The point starts at 960 ×
    // 0.5 / 480 = 1.0 s, and tick 1440 is at 1.0 + 480 × 0.4 / 480 = 1.4 s.
    double secondsAt (int64_t tick) const
    {
        auto it = std::upper_bound (points.begin(), points.end(), tick, [] (int64_t t, const TempoPoint& p) { return t < p.tick; });
        if (it == points.begin())
            return static_cast<double> (tick) * defaultSecondsPerQuarter / tpq;
        const auto index = static_cast<size_t> (std::distance (points.begin(), it) - 1);
        const auto& p = points[index];
        return secondsAtPoint[index] + static_cast<double> (tick - p.tick) * std::max (p.secondsPerQuarter, minSecondsPerQuarter) / tpq;
    }

private:
    const double tpq;
    const std::vector<TempoPoint>& points;
    std::vector<double> secondsAtPoint;
};

// A marker's text: UTF-8 when its bytes are well-formed UTF-8, else Latin-1 (one
// character per byte), as DAWs of either kind write it; up to a zero byte, trimmed.
juce::String markerText (const uint8_t* data, size_t size)
{
    // Bytes after the first zero byte are ignored.
    const auto* end = std::find (data, data + size, uint8_t { 0 });
    const auto length = static_cast<size_t> (end - data);
    const auto checked = checkedUtf8 (data, length);
    // The text is taken as UTF-8 only when checkedUtf8 gives back exactly the same bytes.
    if (checked.size() == length
        && std::equal (checked.begin(), checked.end(), data, data + length, [] (char a, uint8_t b) { return static_cast<uint8_t> (a) == b; }))
        return juce::String::fromUTF8 (checked.data(), static_cast<int> (checked.size())).trim().substring (0, ProjectTimeline::maxMarkerTextLength);

    // Latin-1, a character a byte: only the characters kept are decoded (the text trimmed,
    // then its first characters), so a long marker costs one pass over its bytes.
    auto isSpace = [data] (size_t i) { return juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (data[i])); };
    size_t from = 0, to = length;
    while (from < to && isSpace (from))
        ++from;
    while (to > from && isSpace (to - 1))
        --to;
    // The cap is counted in characters, which for Latin-1 equals bytes.
    to = std::min (to, from + static_cast<size_t> (ProjectTimeline::maxMarkerTextLength));
    // Each byte widened to a code point is its Latin-1 character.
    std::vector<juce::juce_wchar> kept (data + from, data + to);
    // CharPointer_UTF32 needs a terminating zero.
    kept.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (kept.data())));
}

int64_t findOrigin (const std::vector<TimedEvent>& events)
{
    bool signatureAtStart = false, anySignature = false;
    std::optional<int64_t> firstLaterSignature, firstMarker;

    for (const auto& e : events)
    {
        const auto meta = metaDataOf (*e.message);
        if (meta.type == 0x58)
        {
            anySignature = true;
            // A signature at tick 0 pins bar 1 to the start, whatever later ones follow.
            if (e.tick <= 0)
                signatureAtStart = true;
            else if (! firstLaterSignature || e.tick < *firstLaterSignature)
                firstLaterSignature = e.tick;
        }
        else if (meta.type == 0x06)
        {
            const auto text = textFromOutside (meta.data, meta.size);
            if (MidiTimelineImporter::isBarOneMarker (text) && (! firstMarker || e.tick < *firstMarker))
                firstMarker = e.tick;
        }
    }

    if (firstMarker)
        return *firstMarker;
    if (signatureAtStart || ! anySignature)
        return 0;
    return firstLaterSignature.value_or (0);
}
} // namespace

bool MidiTimelineImporter::isBarOneMarker (const juce::String& rawText)
{
    const auto text = rawText.trim();
    if (text.isEmpty())
        return false;

    auto firstTwoAreOne = [] (const juce::String& s, const juce::String& separator, bool& decided)
    {
        juce::StringArray tokens;
        tokens.addTokens (s, separator, {});
        tokens.removeEmptyStrings (true);
        decided = tokens.size() >= 2;
        return decided && leadingInteger (tokens[0]) == 1 && leadingInteger (tokens[1]) == 1;
    };

    bool decided = false;
    // A dotted form with fewer than two numbers is undecided and is then tried with spaces, which
    // it can pass only if it holds digits alone.
    if (text.containsOnly ("0123456789."))
    {
        const bool result = firstTwoAreOne (text, ".", decided);
        if (decided)
            return result;
    }
    if (text.containsOnly ("0123456789 "))
        return firstTwoAreOne (text, " ", decided);
    return false;
}

MidiImportResult MidiTimelineImporter::buildFromFile (const juce::File& file, double sampleRate)
{
    if (! ProjectTimeline::isSupportedSampleRate (sampleRate))
        return failure (Messages::invalidSampleRate());

    juce::MemoryBlock data;
    // Reading goes through a regular-file check and the same size cap as the other entry points.
    switch (platform::readRegularFile (file, maxFileBytes, data))
    {
    case platform::FileReadProblem::none: return buildFromData (data.getData(), data.getSize(), sampleRate);
    case platform::FileReadProblem::notFound: return failure (Messages::fileNotFound());
    case platform::FileReadProblem::notRegular:
        // A folder is no file at all, as before; a device or a pipe is named.
        return failure (platform::kindOf (file) == platform::PathKind::folder ? Messages::fileNotFound() : Messages::notARegularFile (file));
    case platform::FileReadProblem::tooLarge: return failure (Messages::tooLarge (file));
    // A plain read failure, and any problem value not listed, report that the file cannot be read.
    case platform::FileReadProblem::cannotRead: break;
    }
    return failure (Messages::cannotRead());
}

MidiImportResult MidiTimelineImporter::buildFromStream (juce::InputStream& stream, double sampleRate)
{
    if (! ProjectTimeline::isSupportedSampleRate (sampleRate))
        return failure (Messages::invalidSampleRate());
    juce::MemoryBlock data;
    // A stream that cannot be read within the cap is reported as an invalid format.
    if (! platform::readAtMost (stream, maxFileBytes, data))
        return failure (Messages::invalidFormat());
    return buildFromData (data.getData(), data.getSize(), sampleRate);
}

MidiImportResult MidiTimelineImporter::buildFromData (const void* bytes, size_t byteCount, double sampleRate)
{
    if (! ProjectTimeline::isSupportedSampleRate (sampleRate))
        return failure (Messages::invalidSampleRate());
    // The same cap applies when bytes arrive directly.
    if (byteCount > static_cast<size_t> (maxFileBytes))
        return failure (Messages::invalidFormat());

    juce::MidiFile midi;
    juce::MemoryInputStream input (bytes, byteCount, false);
    if (! midi.readFrom (input, false))
        return failure (Messages::invalidFormat());

    // Read as a signed 16-bit value, an SMPTE division (high bit set) is negative; both negatives
    // and zero are rejected.
    const auto timeFormat = static_cast<int16_t> (midi.getTimeFormat());
    if (timeFormat < 1)
        return failure (Messages::smpteUnsupported());
    const int64_t tpq = timeFormat;

    const auto events = collectTimedEvents (midi);
    if (events.empty())
        return failure (Messages::emptyFile());

    // The origin is fixed before the tempo and signature points are collected, since the seeding
    // below depends on it.
    const int64_t origin = findOrigin (events);

    std::vector<TimeSigPoint> sigs;
    std::vector<TempoPoint> tempos;
    // When bar 1 is at the start, 4/4 is assumed from tick 0 until the file's first signature.
    if (origin < 1)
        sigs.push_back ({ 0, 4, 4 });

    int64_t endTick = events.back().tick;
    for (const auto& e : events)
    {
        const auto meta = metaDataOf (*e.message);
        if (meta.type == 0x51 && meta.size >= 3)
        {
            // The tempo event holds three big-endian bytes of microseconds per quarter: 500000
            // gives 0.5 s, or 120 bpm.
            const auto micros = (static_cast<uint32_t> (meta.data[0]) << 16) | (static_cast<uint32_t> (meta.data[1]) << 8) | meta.data[2];
            tempos.push_back ({ e.tick, std::max (micros / 1000000.0, minSecondsPerQuarter) });
        }
        else if (meta.type == 0x58 && meta.size >= 2)
        {
            const int32_t num = meta.data[0];
            // The denominator byte is a power-of-two exponent, masked to keep the shift in range:
            // 3 gives 8. A result of 2^31 is skipped, since it does not fit the 32-bit field.
            const auto shift = meta.data[1] & 31;
            const int64_t den = int64_t { 1 } << shift;
            if (num == 0 || den <= 0 || den > std::numeric_limits<int32_t>::max())
                continue;
            // Only an exact repeat of the previous kept signature at the same tick is dropped.
            if (! sigs.empty() && sigs.back().tick == e.tick && sigs.back().num == num && sigs.back().den == den)
                continue;
            sigs.push_back ({ e.tick, num, static_cast<int32_t> (den) });
        }
    }

    if (tempos.empty())
        tempos.push_back ({ 0, defaultSecondsPerQuarter });
    // Reached only when the origin is after tick 0 and the file has no usable signature; 4/4 then
    // starts at the origin.
    if (sigs.empty())
        sigs.push_back ({ std::max<int64_t> (origin, 0), 4, 4 });

    std::stable_sort (tempos.begin(), tempos.end(), [] (const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    // The sort is stable, so a seeded 4/4 at tick 0 stays ahead of a file signature at tick 0, and
    // sigAtTick, which takes the last point at or before a tick, picks the file's one.
    std::stable_sort (sigs.begin(), sigs.end(), [] (const TimeSigPoint& a, const TimeSigPoint& b) { return a.tick < b.tick; });

    BarGrid grid (tpq, origin, sigs);
    // When every event is at tick 0, the grid still spans at least one bar.
    if (endTick < 1)
        endTick = std::max<int64_t> (grid.barLength (grid.sigAtTick (origin)), 1);

    if (! grid.build (endTick))
        return failure (Messages::tooManyBars());

    const TempoClock clock (tpq, tempos);
    // Each tick is rounded to the nearest sample at the project rate.
    auto sampleAt = [&] (int64_t tick) { return roundToInt64 (sampleRate * clock.secondsAt (tick)); };

    ProjectTimeline timeline;
    timeline.sampleRate = sampleRate;

    // Bar-to-sample map, from the bar holding tick 0 (the earliest bar before bar 1 when
    // the walk back could not reach tick 0) upwards. Of the bars before bar 1 only bar 0 is
    // kept (it can carry the count-in; none is spoken as a number): a project with bars of
    // pre-roll before its "1.1" marker, or a pickup longer than a bar, starts its map at bar
    // 0, where that bar starts.
    const int32_t firstKeptBar = std::max (grid.barAtTick (0), 0);
    // Walks bars upward from the first kept bar until one starts after endTick.
    for (int32_t bar = firstKeptBar;; ++bar)
    {
        const auto start = grid.startOfBar (bar);
        if (start > endTick)
            break;
        timeline.barSampleMap.push_back ({ bar, sampleAt (start) });
        // Stops at the grid's last bar, or when the next start does not advance, so clamped starts
        // cannot repeat an entry.
        if (bar >= grid.lastBarNumber() || grid.startOfBar (bar + 1) <= start)
            break;
    }

    if (timeline.barSampleMap.empty())
        return failure (Messages::noBars());

    // The last entry's bar, raised by any higher positive bar; a map of only bar 0 gives 0.
    int32_t totalBars = timeline.barSampleMap.back().bar;
    for (const auto& entry : timeline.barSampleMap)
        if (entry.bar > 0)
            totalBars = std::max (totalBars, entry.bar);
    timeline.totalBars = totalBars;
    const auto lastBarStart = timeline.barSampleMap.back().sample;
    // The +1 is guarded against overflow. The project then ends one sample past its last bar
    // start, or at endTick's sample if that is later.
    const auto afterLastBarStart = lastBarStart < std::numeric_limits<int64_t>::max() ? lastBarStart + 1 : lastBarStart;
    timeline.totalSamples = std::max (afterLastBarStart, sampleAt (endTick));

    for (const auto& p : tempos)
    {
        // Changes within 0.01 bpm of the previous kept tempo are dropped as repeats.
        const double bpm = 60.0 / p.secondsPerQuarter;
        if (! timeline.tempoChanges.empty() && std::abs (bpm - timeline.tempoChanges.back().bpm) <= 0.01)
            continue;
        const auto at = grid.barAtTick (p.tick);
        // Tempo changes before the map collapse into one entry at its first bar, the last of them
        // winning.
        if (at < firstKeptBar)
        {
            // Before the map: the last such change is the tempo in force where it starts.
            if (! timeline.tempoChanges.empty() && timeline.tempoChanges.back().bar == firstKeptBar && timeline.tempoChanges.back().beatInBar == 1.0)
                timeline.tempoChanges.back() = { firstKeptBar, 1.0, bpm, bpm };
            else
                timeline.tempoChanges.push_back ({ firstKeptBar, 1.0, bpm, bpm });
            continue;
        }
        // The beat counts quarter notes from the bar start, plus 1: 720 ticks into a bar at tpq
        // 480 is beat 2.5.
        const double beat = static_cast<double> (p.tick - grid.startOfBar (at)) / static_cast<double> (tpq) + 1.0;
        timeline.tempoChanges.push_back ({ at, beat, bpm, bpm });
    }
    if (timeline.tempoChanges.empty())
        timeline.tempoChanges.push_back ({ 1, 1.0, 120.0, 120.0 });

    TimeSignature last { 0, 0 };
    bool lastWasBeforeTheMap = false;
    for (const auto& p : sigs)
    {
        // A point equal to the previous one in the list is skipped, whatever its tick.
        if (p.num == last.num && p.den == last.den)
            continue;
        last = { p.num, p.den };
        // Before the map: the last such change is the signature in force where it starts,
        // unless the map's first bar has one of its own.
        const auto at = std::max (grid.barAtTick (p.tick), firstKeptBar);
        // Only a change that was itself placed from before the map is overwritten, so a first
        // bar's own signature replaces the one carried in.
        if (lastWasBeforeTheMap && timeline.timeSigChanges.back().bar == at)
            timeline.timeSigChanges.back() = { at, p.num, p.den };
        else
            timeline.timeSigChanges.push_back ({ at, p.num, p.den });
        lastWasBeforeTheMap = grid.barAtTick (p.tick) < firstKeptBar;
    }
    if (timeline.timeSigChanges.empty())
        timeline.timeSigChanges.push_back ({ 1, 4, 4 });

    // Markers and cue points: each names the bar it falls in, or the next one from the
    // middle of a bar on, and keeps where it lies; of two at one tick the later stands.
    int64_t lastMarkerTick = -1;
    for (const auto& e : events)
    {
        const auto meta = metaDataOf (*e.message);
        // Only marker and cue-point meta events up to the last event's tick.
        if ((meta.type != 0x06 && meta.type != 0x07) || e.tick > endTick)
            continue;
        const auto text = markerText (meta.data, meta.size);
        if (text.isEmpty() || (e.tick == origin && meta.type == 0x06 && isBarOneMarker (text)))
            continue; // the marker that sets bar one names no section
        const auto fallsIn = grid.barAtTick (e.tick);
        auto bar = fallsIn;
        const auto start = grid.startOfBar (bar);
        const auto next = bar < grid.lastBarNumber() ? grid.startOfBar (bar + 1) : start + grid.barLength (grid.sigAtTick (start));
        // From the bar's midpoint on, the marker names the next bar: in a 1920-tick bar, 960 ticks
        // in names the next bar and 959 names this one.
        if (next > start && (e.tick - start) * 2 >= next - start)
            ++bar;
        // A marker naming a bar outside 0 … totalBars is dropped.
        if (bar < 0 || bar > timeline.totalBars)
            continue;
        TimelineMarker marker { bar, text };
        // Off a bar start, the exact spot is kept in signature beats: in 6/8 with 1440-tick bars,
        // 720 ticks in gives 1 + 720 × 6 / 1440 = 4.0.
        if (e.tick > start && next > start)
        {
            marker.atBar = fallsIn;
            marker.atBeat = 1.0 + static_cast<double> (e.tick - start) * grid.sigAtTick (start).num / static_cast<double> (next - start);
        }
        // Past maxMarkers, new markers are dropped, though one at the same tick as the last marker
        // still replaces it.
        if (! timeline.markers.empty() && lastMarkerTick == e.tick)
            timeline.markers.back() = std::move (marker);
        else if (timeline.markers.size() < ProjectTimeline::maxMarkers)
            timeline.markers.push_back (std::move (marker));
        lastMarkerTick = e.tick;
    }

    // The count and length limits get their own messages; any other breach fails the general
    // validity check below.
    if (timeline.totalBars > ProjectTimeline::maxBars)
        return failure (Messages::tooManyBars());
    if (timeline.totalSamples > ProjectTimeline::maxTotalSamples)
        return failure (Messages::tooLong (sampleRate));
    if (! timeline.isValid() || ! timeline.isWithinLimits())
        return failure (Messages::invalidTimeline());

    return { std::move (timeline), {} };
}

} // namespace tollbell
