#pragma once

#include "timeline/ProjectTimeline.h"

namespace tollbell::test
{

// A measured timeline of `bars` bars at a steady tempo and signature, every bar in the map.
inline ProjectTimeline steadyTimeline (int32_t bars, double bpm = 120.0, TimeSignature sig = {}, double rate = 48000.0)
{
    ProjectTimeline t;
    t.sampleRate = rate;
    t.totalBars = bars;
    t.tempoChanges = { { 1, 1.0, bpm, bpm } };
    t.timeSigChanges = { { 1, sig.num, sig.den } };
    const auto barLength = static_cast<int64_t> (secondsPerBeat (sig.den, bpm) * sig.num * rate);
    for (int32_t b = 1; b <= bars; ++b)
        t.barSampleMap.push_back ({ b, (b - 1) * barLength });
    t.totalSamples = bars * barLength;
    return t;
}

} // namespace tollbell::test
