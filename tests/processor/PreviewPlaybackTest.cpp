#include "cues/ProjectOutputPaths.h"
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedUiLanguage.h"
#include "support/SpeechPackFixtures.h"
#include "support/TransportSimulator.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// A cue WAV whose sample i holds a recognisable value, written into slot 1.
juce::File writeRampWav (int length, int channels = 1, double rate = 48000.0)
{
    std::vector<std::vector<float>> data (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length)));
    for (int i = 0; i < length; ++i)
    {
        data[0][static_cast<size_t> (i)] = static_cast<float> ((i % 1000) + 1) / 2000.0f;
        for (int ch = 1; ch < channels; ++ch)
            data[static_cast<size_t> (ch)][static_cast<size_t> (i)] = -0.25f;
    }
    const auto bytes = wavBytes (data, rate);
    const auto file = ProjectOutputPaths::cueWavFile (1);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

float rampAt (int64_t i) { return static_cast<float> ((i % 1000) + 1) / 2000.0f; }

// A processor with an 8-bar analysis and the ramp WAV loaded as its preview.
struct PreviewRig
{
    explicit PreviewRig (int wavLength = 8 * 96000, int wavChannels = 1)
        : processor (HostKind::Generic)
    {
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 512);
        const auto wav = writeRampWav (wavLength, wavChannels);
        auto analysis = steadyAnalysis (8);
        auto* state = new juce::DynamicObject();
        state->setProperty ("render", juce::var (new juce::DynamicObject()));
        state->setProperty ("recording", analysis.toVar());
        state->setProperty ("cueSlotId", 1);
        state->setProperty ("outputWav", wav.getFullPathName());
        const auto text = juce::JSON::toString (juce::var (state), true);
        processor.setStateInformation (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()));
        // Also until the jobs that copy the analysis are done: the audio thread only tries
        // its lock, and a block that finds it taken stays silent.
        loaded = pumpUntil (
            [this] {
                return processor.isPreviewReady() && ! processor.getWorkflowSnapshot().previewLoading && processor.getBackgroundJobs().running() == 0;
            });
    }

    TollbellAudioProcessor processor;
    FakePlayHead head;
    bool loaded = false;
};

float peak (const juce::AudioBuffer<float>& b) { return b.getMagnitude (0, b.getNumSamples()); }
} // namespace

TEST (PreviewPlayback, PlaysTheWavInSyncOnEveryChannel)
{
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().state, WorkflowState::Ready);

    const int64_t at = 3 * 96000 + 777;
    const auto out = playBlock (rig.processor, rig.head, playingAt (at));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; i += 37)
            EXPECT_NEAR (out.getSample (ch, i), rampAt (at + i), 1e-4f) << ch << " " << i;
}

TEST (PreviewPlayback, SilentWhenStoppedMutedOrWithoutOutput)
{
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (200000, 48000.0, false))), 0.0f);

    rig.processor.setPreviewMuted (true);
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (200000))), 0.0f);
    rig.processor.setPreviewMuted (false);
    EXPECT_GT (peak (playBlock (rig.processor, rig.head, playingAt (200000))), 0.0f);

    rig.head.available = false;
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (200000))), 0.0f);
    rig.head.available = true;

    rig.processor.clearOutputPreview();
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (200000))), 0.0f);
}

TEST (PreviewPlayback, ABlockStraddlingTheEndOfTheWavPlaysUpToIt)
{
    PreviewRig rig (5 * 96000 + 100); // the WAV ends inside bar 6
    ASSERT_TRUE (rig.loaded);
    const int64_t at = 5 * 96000;
    const auto out = playBlock (rig.processor, rig.head, playingAt (at));
    EXPECT_NEAR (out.getSample (0, 99), rampAt (at + 99), 1e-4f);
    EXPECT_EQ (out.getMagnitude (0, 100, 412), 0.0f);
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (at + 512))), 0.0f);
}

TEST (PreviewPlayback, HostsWithSecondsOrBarsOnly)
{
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);

    juce::AudioPlayHead::PositionInfo seconds;
    seconds.setIsPlaying (true);
    seconds.setTimeInSeconds (2.5); // bar 2, beat 2
    seconds.setPpqPosition (5.0);
    seconds.setPpqPositionOfLastBarStart (4.0);
    seconds.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    auto out = playBlock (rig.processor, rig.head, seconds);
    EXPECT_NEAR (out.getSample (1, 10), rampAt (120000 + 10), 1e-4f);

    juce::AudioPlayHead::PositionInfo bars;
    bars.setIsPlaying (true);
    bars.setBarCount (4);
    out = playBlock (rig.processor, rig.head, bars);
    EXPECT_NEAR (out.getSample (0, 0), rampAt (3 * 96000), 1e-4f);
}

TEST (PreviewPlayback, OnlyTheFirstWavChannelPlays)
{
    PreviewRig rig (8 * 96000, 2);
    ASSERT_TRUE (rig.loaded);
    const auto out = playBlock (rig.processor, rig.head, playingAt (100000));
    EXPECT_NEAR (out.getSample (1, 5), rampAt (100005), 1e-4f);
    EXPECT_NEAR (out.getSample (0, 5), rampAt (100005), 1e-4f);
}

TEST (PreviewPlayback, ABufferSizeChangeKeepsThePreviewAndANewerLoadLeavesNoStaleBuffer)
{
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);

    // Hosts release and prepare again on every buffer-size change: the cues keep sounding.
    rig.processor.releaseResources();
    rig.processor.prepareToPlay (48000.0, 256);
    EXPECT_NEAR (playBlock (rig.processor, rig.head, playingAt (200000)).getSample (0, 3), rampAt (200003), 1e-4f);

    rig.processor.loadPreviewFromOutput();
    rig.processor.clearOutputPreview(); // the output changed while loading
    ASSERT_TRUE (settle (rig.processor));
    EXPECT_FALSE (rig.processor.isPreviewReady());
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (200000))), 0.0f);
}

TEST (PreviewPlayback, ClosingTheEditorNeitherSilencesNorLosesThePreview)
{
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);

    // Closed while playing: the next block still sounds, and the transport is polled.
    rig.processor.prepareForShutdown();
    EXPECT_NEAR (playBlock (rig.processor, rig.head, playingAt (100000)).getSample (1, 7), rampAt (100007), 1e-4f);
    EXPECT_TRUE (rig.processor.getDisplaySnapshot().isPlaying);

    // Closed during a load: the load is made again for the instance itself. (The audio
    // thread only tries the analysis lock, so the check waits for the jobs that copy it.)
    rig.processor.loadPreviewFromOutput();
    rig.processor.prepareForShutdown();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return rig.processor.isPreviewReady() && ! rig.processor.getWorkflowSnapshot().previewLoading
                   && rig.processor.getBackgroundJobs().running() == 0;
        }));
    EXPECT_EQ (rig.processor.getWorkflowSnapshot().state, WorkflowState::Ready);
    EXPECT_NEAR (playBlock (rig.processor, rig.head, playingAt (100000)).getSample (0, 7), rampAt (100007), 1e-4f);
}

TEST (PreviewPlayback, TheAudioThreadDoesNotAllocate)
{
    {
        ScopedAllocationCounter counter; // the counter itself sees allocations
        auto probe = std::make_unique<juce::String> ("x");
        EXPECT_GT (counter.count(), 0u);
    }

    // Preview playing on a steady transport.
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);
    size_t allocations = 1;
    onAudioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int64_t s = 96000; s < 96000 + 512 * 4; s += 512) // warm-up: the display texts are built once
            {
                rig.head.position = playingAt (s);
                rig.processor.processBlock (buffer, midi);
            }
            ScopedAllocationCounter counter;
            for (int64_t s = 98048; s < 98048 + 512 * 200; s += 512)
            {
                rig.head.position = playingAt (s);
                rig.processor.processBlock (buffer, midi);
            }
            allocations = counter.count();
        });
    EXPECT_EQ (allocations, 0u);

    // The preview playing the cue track of a generation (the words computed as they play),
    // without the click, with it under the words and with a click of its own played over the
    // cues: the ticks are placed, not stored, so the preview still plays the track, not the
    // WAV's samples.
    for (const int click : { 0, 1, 2 })
    {
        SCOPED_TRACE (click == 0 ? "words only" : click == 1 ? "the click under the words" : "a click of its own");
        TollbellAudioProcessor generated (HostKind::Generic);
        FakePlayHead generatedHead;
        generated.setPlayHead (&generatedHead);
        generated.prepareToPlay (48000.0, 512);
        generated.applyRecordingSnapshot (steadyAnalysis (8));
        generated.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("recorded"));
        ClickTrack::Options options;
        options.enabled = click > 0;
        options.mixedIntoCues = click == 1;
        options.subdivision = 4;
        generated.setClickOptions (options);
        generated.startSpeechGeneration();
        ASSERT_TRUE (pumpUntil ([&] { return generated.isPreviewReady() && generated.getPreviewPlayer().playsCueTrack(); }));
        struct Heard
        {
            size_t allocations = 1;
            float words = 0.0f, betweenWords = 0.0f;
        };
        auto play = [&]
        {
            Heard heard;
            onAudioThread (
                [&]
                {
                    juce::AudioBuffer<float> buffer (2, 512);
                    juce::MidiBuffer midi;
                    for (int64_t s = 0; s < 512 * 4; s += 512)
                    {
                        generatedHead.position = playingAt (s);
                        generated.processBlock (buffer, midi);
                    }
                    ScopedAllocationCounter counter;
                    for (int64_t s = 2048; s < 2048 + 512 * 300; s += 512)
                    {
                        generatedHead.position = playingAt (s);
                        generated.processBlock (buffer, midi);
                        // (the left channel)
                        heard.words = std::max (heard.words, buffer.getMagnitude (0, 0, 512));
                        if (s % 96000 >= 72000 && s % 96000 < 72000 + 512) // the fourth beat: no word there
                            heard.betweenWords = std::max (heard.betweenWords, buffer.getMagnitude (0, 0, 512));
                    }
                    heard.allocations = counter.count();
                });
            return heard;
        };
        const auto heard = play();
        EXPECT_EQ (heard.allocations, 0u);
        EXPECT_GT (heard.words, 0.05f); // the bars' words sounded
        EXPECT_EQ (heard.betweenWords > 0.01f, click > 0);
        // The click's own WAV is shown beside the cues' only when it is written.
        EXPECT_EQ (generated.getClickThumbnail().getTotalLength() > 0.0, click == 2);

        // The click of its own has a mute of its own: the words go on, the ticks stop.
        generated.setPreviewClickMuted (true);
        const auto muted = play();
        generated.setPreviewClickMuted (false);
        EXPECT_EQ (muted.allocations, 0u);
        EXPECT_GT (muted.words, 0.05f);
        EXPECT_EQ (muted.betweenWords > 0.01f, click == 1); // under the words, the click is the cues'

        // Cues left, click right: the left channel has the words and no tick of a click of
        // its own; still no allocation.
        generated.setCuesLeftClickRight (true);
        const auto split = play();
        generated.setCuesLeftClickRight (false);
        EXPECT_EQ (split.allocations, 0u);
        EXPECT_GT (split.words, 0.05f);
        EXPECT_EQ (split.betweenWords > 0.01f, click == 1);
    }

    // A recording pass observing a steady transport.
    TollbellAudioProcessor recorderHost (HostKind::Cubase);
    FakePlayHead head;
    recorderHost.setPlayHead (&head);
    recorderHost.prepareToPlay (48000.0, 512);
    SimulatedProject project;
    project.bars = 40;
    const TransportSimulator sim (project, 512);
    allocations = 1;
    onAudioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            const auto blocks = sim.play (0, 30 * 96000);
            ScopedAllocationCounter counter; // from the pass's first block on
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                head.position = blocks[i].position;
                recorderHost.processBlock (buffer, midi);
            }
            allocations = counter.count();
        });
    EXPECT_TRUE (recorderHost.isRecordingPassActive());
    EXPECT_EQ (allocations, 0u);
}

TEST (PreviewPlayback, ASampleRateChangeMarksTheOutputStaleUntilTheRateIsBack)
{
    EnglishUi english;
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);

    rig.processor.prepareToPlay (44100.0, 512);
    auto w = rig.processor.getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Error);
    EXPECT_EQ (w.statusMessage(), "Sample rate differs from recording — please re-record");
    EXPECT_EQ (peak (playBlock (rig.processor, rig.head, playingAt (100000, 44100.0))), 0.0f); // not at the wrong places

    rig.processor.prepareToPlay (48000.0, 512);
    w = rig.processor.getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Ready);
    EXPECT_NEAR (playBlock (rig.processor, rig.head, playingAt (100000)).getSample (0, 1), rampAt (100001), 1e-4f);
}

TEST (PreviewPlayback, AnOfflineBounceStaysSampleAligned)
{
    PreviewRig rig;
    ASSERT_TRUE (rig.loaded);
    rig.processor.setNonRealtime (true);

    // Blocks back to back as fast as the host can render them, of an odd size.
    const int blockSize = 1000;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int mismatches = 0;
    onAudioThread (
        [&]
        {
            for (int64_t at = 96000; at < 96000 + 50 * blockSize; at += blockSize)
            {
                rig.head.position = playingAt (at);
                rig.processor.processBlock (buffer, midi);
                for (int i = 0; i < blockSize; ++i)
                    if (std::abs (buffer.getSample (1, i) - rampAt (at + i)) > 1e-4f)
                        ++mismatches;
            }
        });
    EXPECT_EQ (mismatches, 0);
}

// The click on an output of its own: with the "Click" output on (a host that says so, such as
// a VST3 host turning the bus on; an LV2 host only with the user's word, as it connects every
// port), the cues' output carries exactly the cue WAV and the click's output exactly the click
// WAV; with it off (or an LV2 host without the word) the cues' output carries both, as with
// one output. The preview's mute silences the cues' output only, the click's mute the click
// only; no block allocates.
TEST (PreviewPlayback, TheClicksOwnOutputCarriesTheClickAlone)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        bool busOn, chosen, ownOutput;
    };
    const Case cases[] = {
        { "a host that turns the output on", juce::AudioProcessor::wrapperType_VST3, true, false, true },
        { "a host that leaves it off", juce::AudioProcessor::wrapperType_VST3, false, false, false },
        { "an LV2 host, not chosen", juce::AudioProcessor::wrapperType_LV2, true, false, false },
        { "an LV2 host, chosen", juce::AudioProcessor::wrapperType_LV2, true, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        TollbellAudioProcessor p (HostKind::Generic);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        FakePlayHead head;
        p.setPlayHead (&head);
        auto layout = p.getBusesLayout();
        ASSERT_EQ (layout.outputBuses.size(), 2);
        EXPECT_EQ (p.getBus (false, 1)->getName(), "Click");
        EXPECT_FALSE (p.getBus (false, 1)->isEnabledByDefault()); // off until turned on
        layout.outputBuses.getReference (1) = c.busOn ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.setClickOutputChosen (c.chosen);
        EXPECT_EQ (p.isClickOutputInUse(), c.ownOutput);
        p.prepareToPlay (48000.0, 512);
        p.applyRecordingSnapshot (steadyAnalysis (4));
        p.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("recorded"));
        ClickTrack::Options options;
        options.enabled = true; // a click WAV of its own beside the cues
        p.setClickOptions (options);
        p.startSpeechGeneration();
        ASSERT_TRUE (pumpUntil ([&] { return p.isPreviewReady() && p.getWorkflowSnapshot().state == WorkflowState::Ready; }));
        const auto cueWav = juce::File (p.getWorkflowSnapshot().outputWav);
        const auto cues = readWav (cueWav).samples, click = readWav (ProjectOutputPaths::clickWavFileBeside (cueWav)).samples;
        ASSERT_GT (click.size(), 96000u * 2);

        // Two bars, block by block: what each output carries, against the two WAVs.
        auto play = [&] (std::vector<float>& main, std::vector<float>& own, size_t& allocations)
        {
            main.clear();
            own.clear();
            main.reserve (2 * 96000);
            own.reserve (2 * 96000);
            onAudioThread (
                [&]
                {
                    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
                    juce::MidiBuffer midi;
                    ScopedAllocationCounter counter;
                    for (int64_t s = 0; s < 2 * 96000; s += 512)
                    {
                        head.position = playingAt (s);
                        p.processBlock (buffer, midi);
                        for (int i = 0; i < 512; ++i)
                        {
                            main.push_back (buffer.getSample (0, i));
                            own.push_back (buffer.getNumChannels() > 2 ? buffer.getSample (2, i) : 0.0f);
                            EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
                            if (buffer.getNumChannels() > 3)
                            {
                                EXPECT_EQ (buffer.getSample (3, i), buffer.getSample (2, i));
                            }
                        }
                    }
                    allocations = counter.count();
                });
        };
        auto worstError = [] (const std::vector<float>& heard, auto&& expected)
        {
            float worst = 0.0f;
            for (size_t i = 0; i < heard.size(); ++i)
                worst = std::max (worst, std::abs (heard[i] - expected (i)));
            return worst;
        };
        constexpr float oneStep = 1.0f / 32768.0f; // the WAVs' 16 bits
        std::vector<float> main, own;
        size_t allocations = 1;
        play (main, own, allocations);
        EXPECT_EQ (allocations, 0u);
        if (c.ownOutput)
        {
            EXPECT_LE (worstError (main, [&] (size_t i) { return cues[i]; }), oneStep);
            EXPECT_LE (worstError (own, [&] (size_t i) { return click[i]; }), oneStep);
        }
        else
        {
            EXPECT_LE (worstError (main, [&] (size_t i) { return cues[i] + click[i]; }), 2 * oneStep);
            EXPECT_EQ (*std::max_element (own.begin(), own.end()), 0.0f);
        }

        // The mutes, per output.
        p.setPreviewMuted (true);
        play (main, own, allocations);
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (worstError (main, [] (size_t) { return 0.0f; }), 0.0f);
        if (c.ownOutput)
        {
            EXPECT_LE (worstError (own, [&] (size_t i) { return click[i]; }), oneStep);
        }
        p.setPreviewMuted (false);
        p.setPreviewClickMuted (true);
        play (main, own, allocations);
        EXPECT_LE (worstError (main, [&] (size_t i) { return cues[i]; }), oneStep);
        EXPECT_EQ (worstError (own, [] (size_t) { return 0.0f; }), 0.0f);
        p.setPreviewClickMuted (false);
        p.releaseResources();
    }
}
