// The audio preview's cue track against the cue WAV the renderer writes: the same samples,
// in far less memory. Shipped voices, no window.
#include "cues/CueTrack.h"
#include "cues/WavRenderer.h"
#include "support/TimelineFixtures.h"
#include "timeline/MidiTimelineImporter.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

TEST (CueTrack, HoldsExactlyTheRenderedSamplesInAFractionOfTheirMemory)
{
    const auto example = MidiTimelineImporter::buildFromFile (juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid"), 48000.0);
    ASSERT_TRUE (example.timeline.has_value());
    const std::pair<const char*, ProjectTimeline> songs[] = { { "example song", *example.timeline }, { "dense fast song", denseFastSong() } };
    const auto wav = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("track.wav");

    for (const auto& [name, song] : songs)
        for (auto voice : { SpeechVoicePack::Male, SpeechVoicePack::Female })
            for (auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
                for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
                {
                    SCOPED_TRACE (juce::String (name) + (voice == SpeechVoicePack::Male ? " male" : " female")
                                  + (language == AnnouncementLanguage::English ? " en" : " zh")
                                  + (mode == BarReadingMode::Tactical ? " tactical" : ""));
                    SpeechAssetLibrary library;
                    ASSERT_TRUE (library.load (voice));
                    RenderSettings settings; // with the example's sections and its counted-in pickup
                    settings.mode = mode;
                    settings.language = language;
                    settings.sections = { true, true };
                    const auto cues = generateCues (song, settings);
                    UiMessage error;
                    ASSERT_TRUE (renderWavFromCues (wav, song, cues, library, error, {}, language)) << error;
                    const auto track = CueTrack::build (song, cues, library, language);
                    ASSERT_NE (track, nullptr);

                    juce::FileInputStream stream (wav);
                    const auto layout = readPcmWavLayout (stream);
                    ASSERT_TRUE (layout.has_value());
                    EXPECT_TRUE (track->matches (stream, *layout));
                    EXPECT_EQ (track->length(), layout->frameCount);

                    // Reads that straddle words and the end give the WAV's samples, and
                    // silence past it.
                    const auto samples = readPcmWavMono (stream, *layout, layout->frameCount, MonoFold::firstChannel);
                    std::vector<float> block (777);
                    for (int64_t from : { int64_t { 0 }, int64_t { 95990 }, layout->frameCount / 3 + 11, layout->frameCount - 300 })
                    {
                        track->read (from, static_cast<int> (block.size()), block.data());
                        for (size_t k = 0; k < block.size(); ++k)
                        {
                            const auto at = from + static_cast<int64_t> (k);
                            ASSERT_EQ (block[k], at < layout->frameCount ? samples[static_cast<size_t> (at)] : 0.0f) << "sample " << at;
                        }
                    }
                    // Each word's samples once, however often it is said.
                    EXPECT_LT (track->memoryBytes(), size_t { 2 } << 20);
                }

    // With the click mixed under the words (in sixteenths, as loud as it goes): its ticks are
    // words of the track, and the track is still exactly the WAV.
    for (auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
    {
        SpeechAssetLibrary library;
        ASSERT_TRUE (library.load (SpeechVoicePack::Female));
        RenderSettings settings;
        settings.language = language;
        settings.sections = { true, true };
        settings.click.enabled = settings.click.mixedIntoCues = true;
        settings.click.subdivision = 4;
        settings.click.levelDb = 0.0;
        const auto cues = generateCues (*example.timeline, settings);
        UiMessage error;
        ASSERT_TRUE (renderWavFromCues (wav, *example.timeline, cues, library, error, {}, language, nullptr, nullptr, settings.click)) << error;
        const auto track = CueTrack::build (*example.timeline, cues, library, language, {}, settings.click);
        ASSERT_NE (track, nullptr);
        juce::FileInputStream stream (wav);
        const auto layout = readPcmWavLayout (stream);
        ASSERT_TRUE (layout.has_value());
        EXPECT_TRUE (track->matches (stream, *layout));
        EXPECT_LT (track->memoryBytes(), size_t { 2 } << 20);
        // Built without the click, it is not this WAV.
        juce::FileInputStream again (wav);
        EXPECT_FALSE (CueTrack::build (*example.timeline, cues, library, language)->matches (again, *layout));
    }

    // An hour of project (1,800 bars at 120 bpm, 345 MB as the WAV's 16-bit samples) in a
    // few megabytes: a few bytes a word beyond the voice's words themselves.
    {
        SpeechAssetLibrary library;
        ASSERT_TRUE (library.load (SpeechVoicePack::Male));
        const auto hour = steadyTimeline (1800);
        const auto track = CueTrack::build (hour, generateCues (hour, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English), library,
                                            AnnouncementLanguage::English);
        ASSERT_NE (track, nullptr);
        EXPECT_LT (track->memoryBytes(), size_t { 4 } << 20);
    }

    // A track that is not the WAV's: another voice's.
    SpeechAssetLibrary female;
    ASSERT_TRUE (female.load (SpeechVoicePack::Female));
    const auto other =
        CueTrack::build (*example.timeline, generateCues (*example.timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English), female,
                         AnnouncementLanguage::English);
    SpeechAssetLibrary male;
    ASSERT_TRUE (male.load (SpeechVoicePack::Male));
    UiMessage error;
    ASSERT_TRUE (renderWavFromCues (wav, *example.timeline,
                                    generateCues (*example.timeline, BarReadingMode::Standard, {}, {}, AnnouncementLanguage::English), male, error,
                                    {}, AnnouncementLanguage::English));
    juce::FileInputStream stream (wav);
    const auto layout = readPcmWavLayout (stream);
    ASSERT_TRUE (layout.has_value());
    EXPECT_FALSE (other->matches (stream, *layout));
}
