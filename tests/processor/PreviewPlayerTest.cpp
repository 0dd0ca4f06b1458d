// The audio preview on its own, without a plug-in instance: what it holds and what a block
// gets from it. No window, no thread.
#include "processor/PreviewPlayer.h"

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
