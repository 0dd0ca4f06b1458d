#include "timeline/AnalysisSnapshot.h"

#include "support/Utf8.h"

#include <algorithm>
#include <cmath>

namespace tollbell
{

namespace
{
constexpr int32_t debugListingMaxBars = 128;

juce::var tempoChangeToVar (const TempoChange& change)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("bar", change.bar);
    if (std::abs (change.beatInBar - 1.0) > 0.001)
        object->setProperty ("beatInBar", change.beatInBar);
    object->setProperty ("bpm", change.bpm);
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

int32_t readInt (const juce::var& object, const char* key)
{
    return static_cast<int32_t> (static_cast<int> (object.getProperty (key, 0)));
}

int64_t readInt64 (const juce::var& object, const char* key)
{
    return static_cast<int64_t> (static_cast<juce::int64> (object.getProperty (key, 0)));
}

double readDouble (const juce::var& object, const char* key)
{
    return static_cast<double> (object.getProperty (key, 0.0));
}

} // namespace

juce::String formatTimeSig (TimeSignature signature)
{
    return juce::String (signature.num) + "/" + juce::String (signature.den);
}

juce::String formatTempoText (double bpm)
{
    const double nearest = std::round (bpm);
    if (std::abs (bpm - nearest) < 0.01)
        return juce::String (static_cast<juce::int64> (nearest));
    return juce::String (std::round (bpm * 10.0) / 10.0, 1);
}

juce::var AnalysisSnapshot::toVar() const
{
    const auto& t = timeline;
    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    object->setProperty ("sampleRate", t.sampleRate);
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
    return juce::var (object);
}

AnalysisSnapshot AnalysisSnapshot::fromVar (const juce::var& object)
{
    AnalysisSnapshot result;
    auto& t = result.timeline;
    t.sampleRate = readDouble (object, "sampleRate");
    t.totalSamples = readInt64 (object, "totalSamples");
    t.analysisStartSample = readInt64 (object, "analysisStartSample");
    t.analysisStartBar = readInt (object, "analysisStartBar");
    t.totalBars = readInt (object, "totalBars");
    result.barEventCount = readInt (object, "barEventCount");
    result.recordedAtMs = readInt64 (object, "recordedAtMs");

    if (const auto* tempos = object.getProperty ("tempoChanges", {}).getArray())
    {
        for (const auto& element : *tempos)
        {
            if (element.getDynamicObject() == nullptr)
                continue;
            TempoChange change;
            change.bar = readInt (element, "bar");
            change.beatInBar = readDouble (element, "beatInBar");
            if (change.beatInBar <= 0.0)
                change.beatInBar = 1.0;
            change.bpm = readDouble (element, "bpm");
            change.announceBpm = readDouble (element, "announceBpm");
            t.tempoChanges.push_back (change);
        }
    }

    if (const auto* signatures = object.getProperty ("timeSigChanges", {}).getArray())
        for (const auto& element : *signatures)
            if (element.getDynamicObject() != nullptr)
                t.timeSigChanges.push_back ({ readInt (element, "bar"), readInt (element, "num"), readInt (element, "den") });

    if (const auto* map = object.getProperty ("barSampleMap", {}).getArray())
        for (const auto& element : *map)
            if (const auto* pair = element.getArray(); pair != nullptr && pair->size() >= 2)
                t.barSampleMap.push_back ({ static_cast<int32_t> (static_cast<int> (pair->getReference (0))),
                                            static_cast<int64_t> (static_cast<juce::int64> (pair->getReference (1))) });

    return result;
}

juce::String AnalysisSnapshot::buildSummaryText() const
{
    const auto& t = timeline;
    if (! t.isValid())
        return {};

    juce::String text;
    text << utf8 ("录制完成\n");
    text << utf8 ("工程 ") << t.analysisStartBar << utf8 (" 至 ") << t.totalBars << utf8 (" 小节（")
         << (t.totalBars - t.analysisStartBar + 1) << utf8 (" 小节）\n");
    text << static_cast<juce::int64> (t.sampleRate) << " Hz\n";

    if (! t.tempoChanges.empty())
    {
        const auto firstSig = t.timeSigChanges.empty() ? TimeSignature {} : t.timeSigChanges.front().signature();
        text << utf8 ("起始：") << formatTempoText (t.tempoChanges.front().bpm) << " BPM  " << formatTimeSig (firstSig) << "\n";
    }

    for (size_t i = 1; i < t.tempoChanges.size(); ++i)
        text << utf8 ("速度 第 ") << t.tempoChanges[i].bar << utf8 (" 小节 → ") << formatTempoText (t.tempoChanges[i].bpm) << " BPM\n";

    for (size_t i = 1; i < t.timeSigChanges.size(); ++i)
        text << utf8 ("拍号 第 ") << t.timeSigChanges[i].bar << utf8 (" 小节 → ") << formatTimeSig (t.timeSigChanges[i].signature()) << "\n";

    if (recordedAtMs > 0)
    {
        const juce::Time when (static_cast<juce::int64> (recordedAtMs));
        text << utf8 ("录制时间：") << when.getDayOfMonth() << " " << when.getMonthName (true) << " " << when.getYear()
             << " " << when.getHours() << ":" << juce::String (when.getMinutes()).paddedLeft ('0', 2);
    }

    return text.trimEnd();
}

juce::String AnalysisSnapshot::buildDebugLogText() const
{
    const auto& t = timeline;
    if (! t.isValid())
        return utf8 ("（尚无录制数据）");

    juce::String text;
    text << utf8 ("小节 | BPM | 拍号\n");

    const int64_t lastListed = std::min<int64_t> (t.totalBars, static_cast<int64_t> (t.analysisStartBar) + debugListingMaxBars - 1);
    for (int64_t b = t.analysisStartBar; b <= lastListed; ++b)
    {
        const auto bar = static_cast<int32_t> (b);
        text << bar << " | " << formatTempoText (TempoAtBarStart::walk (t.tempoChanges, bar)) << " | " << formatTimeSig (t.timeSignatureAtBar (bar)) << "\n";
    }

    if (static_cast<int64_t> (t.totalBars) > static_cast<int64_t> (t.analysisStartBar) + debugListingMaxBars - 1)
        text << utf8 ("… 共 ") << (static_cast<int64_t> (t.totalBars) - t.analysisStartBar + 1) << utf8 (" 小节，仅列前 ")
             << debugListingMaxBars << utf8 ("条\n");

    if (! t.barSampleMap.empty())
    {
        text << "\n" << utf8 ("录制到的小节（样本位置）\n");
        for (const auto& entry : t.barSampleMap)
            text << "bar " << entry.bar << " @ " << static_cast<juce::int64> (entry.sample) << "\n";
    }

    if (t.tempoChanges.size() > 1 || t.timeSigChanges.size() > 1)
    {
        text << "\n" << utf8 ("变化点\n");
        for (size_t i = 1; i < t.tempoChanges.size(); ++i)
            text << utf8 ("速度 bar ") << t.tempoChanges[i].bar << " -> " << formatTempoText (t.tempoChanges[i].bpm) << "\n";
        for (size_t i = 1; i < t.timeSigChanges.size(); ++i)
            text << utf8 ("拍号 bar ") << t.timeSigChanges[i].bar << " -> " << formatTimeSig (t.timeSigChanges[i].signature()) << "\n";
    }

    return text;
}

} // namespace tollbell
