#pragma once

#include "cues/CueGenerator.h"
#include "cues/CuePlacement.h"
#include "cues/PcmWav.h"
#include "cues/SpeechAssetLibrary.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tollbell
{

// The cue WAV as the renderer made it, kept as its words' placements and each distinct
// word's samples once: what the audio preview plays. A cue WAV is mostly silence and its
// words repeat, so this costs a small fraction of the WAV's samples and does not grow
// with the project's length beyond a few bytes a word.
class CueTrack
{
public:
    // Places the cues as the renderer does. Nothing when the library cannot give a word,
    // the timeline cannot be rendered, or `shouldCancel` says stop. Any thread but the
    // audio thread; blocks.
    // A click mixed into the cue WAV (`click` so set) is part of the track: its ticks are
    // words of their own.
    static std::shared_ptr<const CueTrack> build (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library,
                                                  AnnouncementLanguage language, const std::function<bool()>& shouldCancel = {},
                                                  const ClickTrack::Options& click = {});

    // The click alone (its ticks as words), for the preview of a click of its own: nothing
    // when the timeline cannot be rendered.
    static std::shared_ptr<const CueTrack> buildClick (const ProjectTimeline& timeline, const ClickTrack::Options& click);

    int64_t length() const noexcept { return total; }

    // The samples [from, from + count) exactly as the cue WAV holds them: its 16-bit values
    // as floats (value / 32768), written over `out`; 0 outside the track. Never allocates,
    // locks or waits: the audio thread calls it.
    void read (int64_t from, int count, float* out) const noexcept;

    // Adds the samples [from, from + count) to `out` (as mixed, not as a WAV stores them):
    // for a second track played over the first. Never allocates, locks or waits.
    void addTo (int64_t from, int count, float* out) const noexcept;

    // Whether a cue WAV's first channel holds exactly this track's samples (read in pieces).
    bool matches (juce::InputStream& wav, const PcmWavLayout& layout) const;

    // The memory the track holds, in bytes.
    size_t memoryBytes() const noexcept;

private:
    struct Word
    {
        int64_t start = 0, count = 0;
        uint32_t atom = 0, firstStep = 0, stepCount = 0;
        float gain = CuePlacement::mixGain;
    };

    float shapedSample (const Word& word, int64_t offset) const noexcept;
    void keep (const juce::String& key, const std::vector<float>& samples, const CuePlacement::Placement& placement,
               std::map<juce::String, uint32_t>& atomOf);

    std::vector<std::vector<float>> atoms;      // each distinct word's samples as the voice speaks them
    std::vector<Word> words;                    // in mixing order (starts non-decreasing)
    std::vector<int64_t> reach;                 // the latest end of the words up to each one
    std::vector<CuePlacement::ShapeStep> steps; // every word's shaping, one after another
    int64_t total = 0;
};

} // namespace tollbell
