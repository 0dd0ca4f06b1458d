// The audio preview on its own, without a plug-in instance: what it holds and what a block
// gets from it. No window, no thread.
#include "processor/PreviewPlayer.h"
#include "cues/CueTrack.h"
#include "support/TimelineFixtures.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace tollbell;

TEST (PreviewPlayer, PlaysWhatItHoldsIntoEveryChannelAndNothingPastTheEnd)
{
    PreviewPlayer player;
    EXPECT_FALSE (player.isReady());
    juce::AudioBuffer<float> buffer (3, 8);
    buffer.clear();
    player.render (0, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 8), 0.0f); // nothing installed: silence

    auto samples = std::make_shared<const std::vector<int16_t>> (std::vector<int16_t> { 0, 16384, -32768, 32767, 1, -1, 8192, 100, -100, 5 });
    player.install (nullptr, samples);
    EXPECT_TRUE (player.isReady());
    EXPECT_FALSE (player.playsCueTrack());
    EXPECT_EQ (player.length(), 10);
    EXPECT_EQ (player.memoryBytes(), 20u);

    // A block that runs past the end: the samples as the WAV holds them (value / 32768) in
    // every channel, then silence.
    buffer.clear();
    player.render (6, buffer);
    const float expected[] = { 8192.0f / 32768.0f, 100.0f / 32768.0f, -100.0f / 32768.0f, 5.0f / 32768.0f, 0, 0, 0, 0 };
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), expected[i]) << ch << "," << i;

    // Empty samples are nothing to play; a cleared player plays nothing.
    player.install (nullptr, std::make_shared<const std::vector<int16_t>>());
    EXPECT_FALSE (player.isReady());
    player.install (nullptr, samples);
    player.clear();
    EXPECT_FALSE (player.isReady());
    EXPECT_EQ (player.length(), 0);
    buffer.clear();
    player.render (0, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 8), 0.0f);
}

// "Cues left, click right": the cues alone on the left, the click of its own alone on the
// right (silent there while muted); a mono output, or the option off, has both together in
// every channel.
TEST (PreviewPlayer, CuesLeftClickRightSplitsTheFeed)
{
    const auto timeline = test::steadyTimeline (2);
    ClickTrack::Options options;
    options.enabled = true;
    const auto click = CueTrack::buildClick (timeline, options);
    ASSERT_NE (click, nullptr);
    auto samples = std::make_shared<const std::vector<int16_t>> (static_cast<size_t> (timeline.totalSamples), int16_t { 8192 });
    PreviewPlayer player;
    player.install (nullptr, samples, click);

    std::vector<float> tick (256, 0.0f);
    click->addTo (0, 256, tick.data());
    ASSERT_GT (*std::max_element (tick.begin(), tick.end()), 0.01f); // a tick on the first beat

    struct Case
    {
        bool split, muted;
        int channels;
        bool clickLeft, clickRight, cuesRight;
    };
    const Case cases[] = {
        { false, false, 2, true, true, true },  { true, false, 2, false, true, false }, { true, true, 2, false, false, false },
        { true, false, 1, true, false, false }, { false, true, 2, false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.split) + std::to_string (c.muted) + std::to_string (c.channels));
        player.setCuesLeftClickRight (c.split);
        player.setClickMuted (c.muted);
        juce::AudioBuffer<float> buffer (c.channels, 256);
        buffer.clear();
        player.render (0, buffer);
        for (int i = 0; i < 256; ++i)
        {
            const float cue = 8192.0f / 32768.0f;
            EXPECT_NEAR (buffer.getSample (0, i), cue + (c.clickLeft ? tick[static_cast<size_t> (i)] : 0.0f), 1.0e-6f) << i;
            if (c.channels > 1)
                EXPECT_NEAR (buffer.getSample (1, i), (c.cuesRight ? cue : 0.0f) + (c.clickRight ? tick[static_cast<size_t> (i)] : 0.0f), 1.0e-6f)
                    << i;
        }
    }
}
