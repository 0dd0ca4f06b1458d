/*
 * Turns a finished analysis into the JSON object kept in the plug-in state and back, and renders
 * it as two Chinese texts: a short summary and a per-bar debug listing. Writing goes through small
 * per-change converters. Reading goes through one NumberReader, whose failed flag makes fromVar
 * return an empty snapshot when any number is out of range or not finite; otherwise the change
 * lists are then sorted by bar. Both texts return early for a timeline that is not valid, and both
 * cap their lists so a long song still gives a bounded text.
 */
#include "timeline/AnalysisSnapshot.h"

#include "support/Utf8.h"

#include <algorithm>
#include <cmath>

namespace tollbell
{

namespace
{
// The bars the debug listing prints, counted from the analysis start bar.
constexpr int32_t debugListingMaxBars = 128;
// The changes of each kind a summary lists; beyond them a line says how many there are.
constexpr int32_t summaryMaxChanges = 64;

juce::var tempoChangeToVar (const TempoChange& change)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("bar", change.bar);
    // beatInBar is left out when it is within 0.001 of 1: e.g. 1.0004 is not written, reads back
    // as 0 and fromVar turns that into 1.0.
    if (std::abs (change.beatInBar - 1.0) > 0.001)
        object->setProperty ("beatInBar", change.beatInBar);
    object->setProperty ("bpm", change.bpm);
    // Only a positive announce tempo is written; an absent one reads back as 0.
    if (change.announceBpm > 0.0)
        object->setProperty ("announceBpm", change.announceBpm);
    return juce::var (object);
}

juce::var timeSigChangeToVar (const TimeSigChange& change)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("bar", change.bar);
    object->setProperty ("num", change.num);
    object->setProperty ("den", change.den);
    return juce::var (object);
}

// Reads the numbers of a saved analysis. A state is outside input: a number that its
// field cannot hold (non-finite, or beyond the field's range) would be undefined in the
// conversion, so it marks the whole reading as failed instead. Absent values read as 0.
class NumberReader
{
public:
    int32_t readInt (const juce::var& object, const char* key) { return narrow<int32_t> (object.getProperty (key, 0)); }
    int64_t readInt64 (const juce::var& object, const char* key) { return narrow<int64_t> (object.getProperty (key, 0)); }
    int32_t readInt (const juce::var& value) { return narrow<int32_t> (value); }
    int64_t readInt64 (const juce::var& value) { return narrow<int64_t> (value); }

    double readDouble (const juce::var& object, const char* key) { return readDouble (object.getProperty (key, 0.0)); }

    double readDouble (const juce::var& number)
    {
        const auto value = toDouble (number);
        if (! std::isfinite (value))
        {
            failed = true;
            return 0.0;
        }
        return value;
    }

    bool failed = false;

private:
    static double toDouble (const juce::var& value)
    {
        // Integers and bools go through int64 so they convert as whole numbers; any other var uses
        // its own double conversion.
        if (value.isInt() || value.isInt64() || value.isBool())
            return static_cast<double> (static_cast<juce::int64> (value));
        return static_cast<double> (value);
    }

    // Whole numbers are range-tested as int64 against Int's bounds: e.g. 3000000000 fails as int32
    // but passes as int64.
    template <typename Int>
    Int narrow (const juce::var& value)
    {
        if (value.isInt() || value.isInt64() || value.isBool())
        {
            const auto whole = static_cast<juce::int64> (value);
            if (whole >= std::numeric_limits<Int>::min() && whole <= std::numeric_limits<Int>::max())
                return static_cast<Int> (whole);
        }
        else
        {
            // Doubles and texts: the range test is done on the double itself, with the
            // bounds as doubles (2^63 is exactly representable, INT64_MAX is not).
            const double number = toDouble (value);
            const double low = static_cast<double> (std::numeric_limits<Int>::min());
            // For int32, low is -2147483648 and high is 2147483648, so 2147483647.5 passes and
            // truncates to 2147483647, while 2147483648.0 and NaN fail.
            const double high = -low;
            if (std::isfinite (number) && number >= low && number < high)
                return static_cast<Int> (number);
        }
        // A failed value reads as 0 so reading goes on; only the flag records the failure.
        failed = true;
        return 0;
    }
};

} // namespace

juce::String formatTimeSig (TimeSignature signature) { return juce::String (signature.num) + "/" + juce::String (signature.den); }

juce::String formatTempoText (double bpm)
{
    // Example: 120.004 is within 0.01 of 120 and prints "120"; 119.96 is not, so it prints
    // "120.0"; 97.25 prints "97.3".
    const double nearest = std::round (bpm);
    if (std::abs (bpm - nearest) < 0.01 || ! std::isfinite (bpm))
        return juce::String (static_cast<juce::int64> (roundToInt64 (nearest)));
    return juce::String (std::round (bpm * 10.0) / 10.0, 1);
}

juce::var AnalysisSnapshot::toVar() const
{
    const auto& t = timeline;
    auto* object = new juce::DynamicObject();
    // The format number is written, but fromVar does not read it.
    object->setProperty ("version", 1);
    object->setProperty ("sampleRate", t.sampleRate);
    // Sample counts are cast to juce::int64 so the var holds them as 64-bit integers.
    object->setProperty ("totalSamples", static_cast<juce::int64> (t.totalSamples));
    object->setProperty ("analysisStartSample", static_cast<juce::int64> (t.analysisStartSample));
    object->setProperty ("analysisStartBar", t.analysisStartBar);
    object->setProperty ("totalBars", t.totalBars);
    object->setProperty ("barEventCount", barEventCount);
    object->setProperty ("recordedAtMs", static_cast<juce::int64> (recordedAtMs));

    juce::Array<juce::var> tempos, signatures, map;
    for (const auto& change : t.tempoChanges)
        tempos.add (tempoChangeToVar (change));
    for (const auto& change : t.timeSigChanges)
        signatures.add (timeSigChangeToVar (change));
    for (const auto& entry : t.barSampleMap)
        map.add (juce::var (juce::Array<juce::var> { juce::var (entry.bar), juce::var (static_cast<juce::int64> (entry.sample)) }));

    object->setProperty ("tempoChanges", tempos);
    object->setProperty ("timeSigChanges", signatures);
    object->setProperty ("barSampleMap", map);
    // Written only when there are markers: a state without them reads as before.
    if (! t.markers.empty())
    {
        juce::Array<juce::var> markers;
        for (const auto& marker : t.markers)
        {
            // The entry is [bar, text], or [bar, text, atBar, atBeat] when the marker is off its
            // bar line; fromVar reads the last two only when there are at least four elements.
            juce::Array<juce::var> entry { juce::var (marker.bar), juce::var (marker.text) };
            if (! marker.isOnBarLine()) // where it lies, only when that is not its bar's line
            {
                entry.add (juce::var (marker.atBar));
                entry.add (juce::var (marker.atBeat));
            }
            markers.add (juce::var (entry));
        }
        object->setProperty ("markers", markers);
    }
    return juce::var (object);
}

AnalysisSnapshot AnalysisSnapshot::fromVar (const juce::var& object)
{
    // A single reader for every field, so one bad number anywhere fails the whole snapshot.
    NumberReader in;
    AnalysisSnapshot result;
    auto& t = result.timeline;
    t.sampleRate = in.readDouble (object, "sampleRate");
    t.totalSamples = in.readInt64 (object, "totalSamples");
    t.analysisStartSample = in.readInt64 (object, "analysisStartSample");
    t.analysisStartBar = in.readInt (object, "analysisStartBar");
    t.totalBars = in.readInt (object, "totalBars");
    result.barEventCount = in.readInt (object, "barEventCount");
    result.recordedAtMs = in.readInt64 (object, "recordedAtMs");

    // A missing list, or one that is not an array, leaves the list empty.
    if (const auto* tempos = object.getProperty ("tempoChanges", {}).getArray())
    {
        for (const auto& element : *tempos)
        {
            if (element.getDynamicObject() == nullptr)
                continue;
            TempoChange change;
            change.bar = in.readInt (element, "bar");
            change.beatInBar = in.readDouble (element, "beatInBar");
            if (change.beatInBar <= 0.0)
                change.beatInBar = 1.0;
            change.bpm = in.readDouble (element, "bpm");
            change.announceBpm = in.readDouble (element, "announceBpm");
            t.tempoChanges.push_back (change);
        }
    }

    if (const auto* signatures = object.getProperty ("timeSigChanges", {}).getArray())
        for (const auto& element : *signatures)
            if (element.getDynamicObject() != nullptr)
                t.timeSigChanges.push_back ({ in.readInt (element, "bar"), in.readInt (element, "num"), in.readInt (element, "den") });

    if (const auto* map = object.getProperty ("barSampleMap", {}).getArray())
        for (const auto& element : *map)
            if (const auto* pair = element.getArray(); pair != nullptr && pair->size() >= 2)
                t.barSampleMap.push_back ({ in.readInt (pair->getReference (0)), in.readInt64 (pair->getReference (1)) });

    if (const auto* markers = object.getProperty ("markers", {}).getArray())
        for (const auto& element : *markers)
            if (const auto* pair = element.getArray(); pair != nullptr && pair->size() >= 2 && pair->getReference (1).isString())
            {
                TimelineMarker marker { in.readInt (pair->getReference (0)), pair->getReference (1).toString() };
                if (pair->size() >= 4)
                {
                    marker.atBar = in.readInt (pair->getReference (2));
                    marker.atBeat = in.readDouble (pair->getReference (3));
                }
                t.markers.push_back (std::move (marker));
            }

    // Checked before sorting: any failed number gives a default snapshot, never a partly read one.
    if (in.failed)
        return {};
    // Every producer writes the change lists in bar order, and the walks over bars rely on
    // it to stay linear; a state that holds them otherwise is read in that order.
    auto byBar = [] (const auto& a, const auto& b) { return a.bar < b.bar; };
    // A stable sort keeps the stored order of changes that share a bar.
    std::stable_sort (t.tempoChanges.begin(), t.tempoChanges.end(), byBar);
    std::stable_sort (t.timeSigChanges.begin(), t.timeSigChanges.end(), byBar);
    return result;
}

juce::String AnalysisSnapshot::buildSummaryText() const
{
    const auto& t = timeline;
    if (! t.isValid())
        return {};

    // One stream for the whole text (appending to a string line by line copies it each
    // time), and a bounded list of changes: a song with a change at every bar still gives a
    // summary a person reads.
    juce::MemoryOutputStream text;
    text << utf8 ("录制完成\n");
    text << utf8 ("工程 ") << juce::String (t.analysisStartBar) << utf8 (" 至 ") << juce::String (t.totalBars) << utf8 (" 小节（")
         << juce::String (static_cast<juce::int64> (t.totalBars) - t.analysisStartBar + 1) << utf8 (" 小节）\n");
    // The rate is truncated to whole hertz: e.g. 44100.9 prints as 44100 Hz.
    text << juce::String (static_cast<juce::int64> (roundToInt64 (std::trunc (t.sampleRate)))) << " Hz\n";

    if (! t.tempoChanges.empty())
    {
        // With no signature changes, the start line shows a default TimeSignature.
        const auto firstSig = t.timeSigChanges.empty() ? TimeSignature {} : t.timeSigChanges.front().signature();
        text << utf8 ("起始：") << formatTempoText (t.tempoChanges.front().bpm) << " BPM  " << formatTimeSig (firstSig) << "\n";
    }

    // Lists entries 1 to count-1 (entry 0 is the start line), at most summaryMaxChanges of them.
    // E.g. count 70 gives listed 65, lines for entries 1 to 64, then a line saying there are 69;
    // count 65 lists all 64 with no extra line.
    auto listChanges = [&text] (size_t count, auto&& line)
    {
        const auto listed = std::min (count, static_cast<size_t> (summaryMaxChanges) + 1);
        for (size_t i = 1; i < listed; ++i)
            line (i);
        if (count > listed)
            text << utf8 ("… 共 ") << juce::String (static_cast<juce::int64> (count - 1)) << utf8 (" 处，仅列前 ") << juce::String (summaryMaxChanges)
                 << utf8 ("条\n");
    };
    listChanges (t.tempoChanges.size(),
                 [&] (size_t i) {
                     text << utf8 ("速度 第 ") << juce::String (t.tempoChanges[i].bar) << utf8 (" 小节 → ") << formatTempoText (t.tempoChanges[i].bpm)
                          << " BPM\n";
                 });
    listChanges (t.timeSigChanges.size(),
                 [&] (size_t i)
                 {
                     text << utf8 ("拍号 第 ") << juce::String (t.timeSigChanges[i].bar) << utf8 (" 小节 → ")
                          << formatTimeSig (t.timeSigChanges[i].signature()) << "\n";
                 });

    // juce::Time gives the fields in local time; the minutes are padded to two digits, as in 9:05.
    if (recordedAtMs > 0)
    {
        const juce::Time when (static_cast<juce::int64> (recordedAtMs));
        text << utf8 ("录制时间：") << juce::String (when.getDayOfMonth()) << " " << when.getMonthName (true) << " " << juce::String (when.getYear())
             << " " << juce::String (when.getHours()) << ":" << juce::String (when.getMinutes()).paddedLeft ('0', 2);
    }

    // trimEnd drops the newline left by the last line.
    return text.toUTF8().trimEnd();
}

juce::String AnalysisSnapshot::buildDebugLogText() const
{
    const auto& t = timeline;
    // Unlike the summary, an invalid timeline here gives a placeholder text rather than an empty
    // one.
    if (! t.isValid())
        return utf8 ("（尚无录制数据）");

    // One stream for the whole text: appending to a string bar by bar copies it each time.
    juce::MemoryOutputStream text;
    text << utf8 ("小节 | BPM | 拍号\n");

    // The last bar listed is at most debugListingMaxBars bars from the start, summed in int64:
    // e.g. start 3 and total 500 give 130, which is 128 bars.
    const int64_t lastListed = std::min<int64_t> (t.totalBars, static_cast<int64_t> (t.analysisStartBar) + debugListingMaxBars - 1);
    // The end bar is clamped so it is never negative, even when totalBars lies before the start
    // bar.
    const TempoAtBarStart tempoAt (t.tempoChanges, t.analysisStartBar, static_cast<int32_t> (std::max<int64_t> (lastListed, 0)));
    const SignatureAtBar signatureAt (t.timeSigChanges);
    for (int64_t b = t.analysisStartBar; b <= lastListed; ++b)
    {
        const auto bar = static_cast<int32_t> (b);
        text << juce::String (bar) << " | " << formatTempoText (tempoAt.at (bar)) << " | " << formatTimeSig (signatureAt.at (bar)) << "\n";
    }

    // The same bound as in lastListed, so the note appears only when bars were cut off.
    if (static_cast<int64_t> (t.totalBars) > static_cast<int64_t> (t.analysisStartBar) + debugListingMaxBars - 1)
        text << utf8 ("… 共 ") << juce::String (static_cast<juce::int64> (t.totalBars) - t.analysisStartBar + 1) << utf8 (" 小节，仅列前 ")
             << juce::String (debugListingMaxBars) << utf8 ("条\n");

    if (! t.barSampleMap.empty())
    {
        text << "\n" << utf8 ("录制到的小节（样本位置）\n");
        for (const auto& entry : t.barSampleMap)
            text << "bar " << juce::String (entry.bar) << " @ " << juce::String (static_cast<juce::int64> (entry.sample)) << "\n";
    }

    // Each list is printed from index 1, skipping its first entry as the summary does.
    if (t.tempoChanges.size() > 1 || t.timeSigChanges.size() > 1)
    {
        text << "\n" << utf8 ("变化点\n");
        for (size_t i = 1; i < t.tempoChanges.size(); ++i)
            text << utf8 ("速度 bar ") << juce::String (t.tempoChanges[i].bar) << " -> " << formatTempoText (t.tempoChanges[i].bpm) << "\n";
        for (size_t i = 1; i < t.timeSigChanges.size(); ++i)
            text << utf8 ("拍号 bar ") << juce::String (t.timeSigChanges[i].bar) << " -> " << formatTimeSig (t.timeSigChanges[i].signature()) << "\n";
    }

    return text.toUTF8();
}

} // namespace tollbell
