#include "cues/ProjectOutputPaths.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

using namespace tollbell;

namespace
{
struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

// A processor playing a 10-minute preview: a state load of a 300-bar analysis and a WAV.
struct PlayingProcessor
{
    PlayingProcessor()
    {
        juce::MessageManager::getInstance();
        const auto wav = juce::File::createTempFile (".wav");
        {
            juce::AudioBuffer<float> audio (1, 300 * 96000);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, 0.25f * std::sin (i * 0.01f));
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        AnalysisSnapshot analysis;
        auto& t = analysis.timeline;
        t.sampleRate = 48000.0;
        t.totalBars = 300;
        t.totalSamples = 300LL * 96000;
        t.tempoChanges = { { 1, 1.0, 120.0, 120.0 } };
        t.timeSigChanges = { { 1, 4, 4 } };
        for (int32_t b = 1; b <= 300; ++b)
            t.barSampleMap.push_back ({ b, (b - 1) * 96000LL });

        auto* state = new juce::DynamicObject();
        state->setProperty ("recording", analysis.toVar());
        state->setProperty ("outputWav", wav.getFullPathName());
        const auto text = juce::JSON::toString (juce::var (state), true);

        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 512);
        processor.setStateInformation (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()));
        for (int i = 0; i < 2000 && ! processor.isPreviewReady(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        wav.deleteFile();
    }

    TollbellAudioProcessor processor { HostKind::Generic };
    PlayHead head;
};
} // namespace

// One 512-sample stereo block at 48 kHz with the preview playing (the budget is 10.67 ms);
// arg 1: the cues on the left channel alone ("cues left, click right"); arg 2: the click on
// its own output (a four-channel block: the cues' pair and the click's).
static void BM_ProcessBlock_PreviewPlaying (benchmark::State& state)
{
    static PlayingProcessor rig;
    if (! rig.processor.isPreviewReady())
    {
        state.SkipWithError ("preview did not load");
        return;
    }

    rig.processor.setCuesLeftClickRight (state.range (0) == 1);
    auto layout = rig.processor.getBusesLayout();
    layout.outputBuses.getReference (1) = state.range (0) == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    rig.processor.setBusesLayout (layout);
    juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    int64_t sample = 96000;
    // The transport poll refuses the message thread, as in a host: run on a worker.
    std::thread audio (
        [&]
        {
            for (auto _ : state)
            {
                rig.head.position.setIsPlaying (true);
                rig.head.position.setTimeInSamples (sample);
                rig.head.position.setTimeInSeconds (static_cast<double> (sample) / 48000.0);
                rig.head.position.setPpqPosition (static_cast<double> (sample) / 24000.0);
                rig.head.position.setPpqPositionOfLastBarStart (std::floor (static_cast<double> (sample) / 96000.0) * 4.0);
                rig.head.position.setBpm (120.0);
                rig.head.position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
                rig.processor.processBlock (buffer, midi);
                sample += 512;
                if (sample > 290LL * 96000)
                    sample = 96000;
            }
        });
    audio.join();
    if (buffer.getMagnitude (0, 512) == 0.0f)
        state.SkipWithError ("the preview was silent");
    // Per cent of one block's real-time budget (512 samples at 48 kHz = 10.67 ms).
    state.counters["budgetPercent"] = benchmark::Counter (static_cast<double> (state.iterations()) * (512.0 / 48000.0) / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ProcessBlock_PreviewPlaying)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->UseRealTime();
