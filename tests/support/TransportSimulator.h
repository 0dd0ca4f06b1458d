#pragma once

#include "timeline/TimelineRecorder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace tollbell::test
{

// A project as a host knows it: tempo changes at quarter-note positions and signatures
// by bar. Quarter-note position 0 is bar 1 at sample 0.
struct SimulatedProject
{
    struct Tempo
    {
        double ppq;
        double bpm;
    };
    struct Signature
    {
        int bar, num, den;
    };

    double sampleRate = 48000.0;
    std::vector<Tempo> tempi { { 0.0, 120.0 } };
    std::vector<Signature> signatures { { 1, 4, 4 } };
    int bars = 16;
};

// Host quirks the simulator can switch on.
struct TransportQuirks
{
    bool barStartOneBlockEarly = false; // each bar start is reported in two consecutive blocks
    int missedBar = 0;                  // during this bar the host still reports the previous bar
    int64_t lateSignatureSamples = 0;   // signature changes reach the plug-in this late
    double tempoJitter = 0.0;           // +- this much on every reported tempo
    bool noBarCount = false;
    bool secondsOnly = false;      // time in seconds, not in samples
    bool noSamplePosition = false; // neither
    int64_t jumpBackAt = -1;       // once playback reaches this sample it jumps back...
    int64_t jumpBackTo = 0;        // ...to this one and plays on
    // Ardour 7.3's VST3 host: the bar's 1-based number times four where the last bar
    // start belongs (4, 8, 12 … whatever the signature).
    bool barNumberAsLastBarStart = false;
    // Ardour 7.3's LV2 host through JUCE's LV2 client: no position in quarter notes and no
    // last bar start, the bar counted from 0.
    bool barCountFromZeroOnly = false;
};

// Plays a project block by block and gives the positions a host would report, with the
// quirks real hosts have when switched on.
class TransportSimulator
{
public:
    using Quirks = TransportQuirks;

    struct Block
    {
        int64_t sample; // where the block truly starts
        juce::AudioPlayHead::PositionInfo position;
    };

    TransportSimulator (SimulatedProject project, int blockSize, Quirks quirks = {});

    // True bar starts in samples: bar b at index b - 1, then the project's end.
    const std::vector<int64_t>& trueBarStarts() const { return barStartSamples; }
    int64_t projectEndSample() const { return barStartSamples.back(); }

    // The blocks from one sample to another (end exclusive), all playing.
    std::vector<Block> play (int64_t from, int64_t to) const;

    // The position reported at a sample.
    juce::AudioPlayHead::PositionInfo positionAt (int64_t sample, bool playing = true) const;

    double ppqAtSample (int64_t sample) const;
    double bpmAtPpq (double ppq) const;
    int barAtPpq (double ppq) const;
    SimulatedProject::Signature signatureOfBar (int bar) const;

private:
    double secondsAtPpq (double ppq) const;

    SimulatedProject project;
    int blockSize;
    Quirks quirks;
    std::vector<double> barStartPpq;      // bar b at index b - 1, then the end
    std::vector<int64_t> barStartSamples; // likewise
};

// Feeds one recording pass to a recorder the way the processor's poll does: start at the
// first block, observe every block, end at the stop, finalise. Its clock follows the
// simulated time.
std::optional<ProjectTimeline> recordPass (const TransportSimulator& simulator, int64_t from, int64_t to, HostKind kind = HostKind::Cubase);

} // namespace tollbell::test
