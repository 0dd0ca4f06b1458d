/*
 * Converts a simulated project's tempo and signature lists between samples, seconds, quarter notes
 * and bars, and builds the positions a host would report. The constructor caches every bar start.
 * The lookups need a non-empty tempo list, sorted by position and starting at 0. positionAt layers
 * the switched-on quirks over the true position, play steps through blocks with it, and recordPass
 * feeds those blocks to a TimelineRecorder.
 */
#include "support/TransportSimulator.h"

#include <cmath>

namespace tollbell::test
{

TransportSimulator::TransportSimulator (SimulatedProject p, int block, Quirks q)
    : project (std::move (p)),
      blockSize (block),
      quirks (q)
{
    // Bars + 1 entries, the last marking the project's end. A bar lasts 4 × num / den quarter
    // notes, so 6/8 gives 3. At 120 bpm and 48 kHz, bar 2 of 4/4 starts at quarter note 4, which
    // is 2 seconds or sample 96000.
    double ppq = 0.0;
    for (int bar = 1; bar <= project.bars + 1; ++bar)
    {
        barStartPpq.push_back (ppq);
        barStartSamples.push_back (static_cast<int64_t> (std::llround (secondsAtPpq (ppq) * project.sampleRate)));
        const auto sig = signatureOfBar (bar);
        ppq += 4.0 * sig.num / sig.den;
    }
}

SimulatedProject::Signature TransportSimulator::signatureOfBar (int bar) const
{
    // The last entry at or before the asked bar wins, so signatures must be sorted by bar; with no
    // match, 4/4 applies.
    SimulatedProject::Signature result { 1, 4, 4 };
    for (const auto& s : project.signatures)
        if (s.bar <= bar)
            result = s;
    return result;
}

double TransportSimulator::bpmAtPpq (double ppq) const
{
    double bpm = project.tempi.front().bpm;
    for (const auto& t : project.tempi)
        if (t.ppq <= ppq + 1e-12)
            bpm = t.bpm;
    return bpm;
}

double TransportSimulator::secondsAtPpq (double ppq) const
{
    double seconds = 0.0;
    // Sums each tempo segment's time up to the position; the last segment is open-ended. With 120
    // bpm from 0 and 60 bpm from 8, quarter note 10 gives 8 × 0.5 + 2 × 1 = 6 seconds.
    for (size_t i = 0; i < project.tempi.size(); ++i)
    {
        const double from = project.tempi[i].ppq;
        const double to = i + 1 < project.tempi.size() ? project.tempi[i + 1].ppq : 1e18;
        if (ppq <= from)
            break;
        seconds += (std::min (ppq, to) - from) * 60.0 / project.tempi[i].bpm;
    }
    return seconds;
}

double TransportSimulator::ppqAtSample (int64_t sample) const
{
    double remaining = static_cast<double> (sample) / project.sampleRate;
    // The inverse walk spends the seconds segment by segment. With those tempi, 6 seconds uses 4
    // in the first segment and leaves 2, giving 8 + 2 = quarter note 10.
    for (size_t i = 0; i < project.tempi.size(); ++i)
    {
        const double from = project.tempi[i].ppq;
        const double to = i + 1 < project.tempi.size() ? project.tempi[i + 1].ppq : 1e18;
        const double span = (to - from) * 60.0 / project.tempi[i].bpm;
        if (remaining <= span)
            return from + remaining * project.tempi[i].bpm / 60.0;
        remaining -= span;
    }
    return 0.0;
}

int TransportSimulator::barAtPpq (double ppq) const
{
    int bar = 1;
    // Skipping the final end entry caps the result at project.bars. The 1e-9 tolerance counts a
    // position just under a bar start as that bar.
    for (size_t b = 0; b + 1 < barStartPpq.size(); ++b)
        if (barStartPpq[b] <= ppq + 1e-9)
            bar = static_cast<int> (b) + 1;
    return bar;
}

juce::AudioPlayHead::PositionInfo TransportSimulator::positionAt (int64_t sample, bool playing) const
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (playing);

    const double ppq = ppqAtSample (sample);
    // The quirks below may shift the bar, and the shifted bar feeds both the last bar start and
    // the bar count. With 512-sample blocks and bar 2 at sample 96000, the early-bar quirk makes
    // the block at 95600 report bar 2.
    int bar = barAtPpq (ppq);

    // A host that looks ahead reports the coming bar start in the block before it.
    if (quirks.barStartOneBlockEarly && bar < project.bars && barStartSamples[static_cast<size_t> (bar)] < sample + blockSize)
        ++bar;
    if (quirks.missedBar > 1 && bar == quirks.missedBar)
        --bar;

    // Looking the signature up lateSignatureSamples earlier, clamped to 0, delays a change by that
    // many samples.
    const auto signatureSample = std::max<int64_t> (0, sample - quirks.lateSignatureSamples);
    const auto sig = signatureOfBar (barAtPpq (ppqAtSample (signatureSample)));

    double bpm = bpmAtPpq (ppq);
    // Even block indices get +jitter and odd ones get -jitter.
    if (quirks.tempoJitter != 0.0)
        bpm += ((sample / blockSize) % 2 == 0 ? quirks.tempoJitter : -quirks.tempoJitter);

    if (! quirks.barCountFromZeroOnly)
    {
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (quirks.barNumberAsLastBarStart ? bar * 4.0 : barStartPpq[static_cast<size_t> (bar - 1)]);
    }
    info.setBpm (bpm);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { sig.num, sig.den });
    if (quirks.barCountFromZeroOnly)
        info.setBarCount (bar - 1);
    else if (! quirks.noBarCount)
        info.setBarCount (bar);
    if (! quirks.secondsOnly && ! quirks.noSamplePosition)
        info.setTimeInSamples (sample);
    if (! quirks.noSamplePosition)
        info.setTimeInSeconds (static_cast<double> (sample) / project.sampleRate);
    return info;
}

std::vector<TransportSimulator::Block> TransportSimulator::play (int64_t from, int64_t to) const
{
    std::vector<Block> blocks;
    bool jumped = false;
    // The first block at or past jumpBackAt restarts at jumpBackTo, only once. Playing then
    // continues from there until `to`.
    for (int64_t s = from; s < to; s += blockSize)
    {
        if (! jumped && quirks.jumpBackAt >= 0 && s >= quirks.jumpBackAt)
        {
            jumped = true;
            s = quirks.jumpBackTo;
        }
        blocks.push_back ({ s, positionAt (s) });
    }
    return blocks;
}

std::optional<ProjectTimeline> recordPass (const TransportSimulator& simulator, int64_t from, int64_t to, HostKind kind)
{
    const double rate = 48000.0;
    int64_t now = from;
    // The clock reads `now` by reference, so it follows the block being fed, in milliseconds
    // starting at 1: sample 48000 gives 1001.
    TimelineRecorder local ([&now, rate] { return static_cast<uint32_t> (1 + now * 1000 / static_cast<int64_t> (rate)); });
    auto& recorder = local;
    recorder.setHost (HostTraits::of (kind));

    auto hostSampleOf = [rate] (const juce::AudioPlayHead::PositionInfo& p) -> std::optional<int64_t>
    {
        if (const auto s = p.getTimeInSamples())
            return *s;
        if (const auto seconds = p.getTimeInSeconds())
            return static_cast<int64_t> (std::llround (*seconds * rate));
        return std::nullopt;
    };

    for (const auto& block : simulator.play (from, to))
    {
        now = block.sample;
        const auto host = hostSampleOf (block.position);
        if (! recorder.isActive())
        {
            // The first block must be a pass start, or no timeline comes out.
            if (! TimelineRecorder::isPassStartPosition (block.position, host.value_or (0)))
                return std::nullopt;
            recorder.beginPass (block.position, std::max<int64_t> (host.value_or (0), 0), rate);
        }
        recorder.observe (block.position, host, rate);
        recorder.followTransport (true, true, rate);
    }

    // Moving the clock to `to` lets endPass see the stop there.
    now = to;
    recorder.endPass (rate);
    return recorder.finalizeTimeline (rate);
}

} // namespace tollbell::test
