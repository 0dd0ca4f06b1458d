#pragma once

#include "locale/UiMessage.h"

#include "cues/ClickTrack.h"
#include "cues/CueGenerator.h"
#include "cues/CuePlacement.h"
#include "cues/SpeechAssetLibrary.h"
#include "timeline/ProjectTimeline.h"

#include <functional>

namespace tollbell
{

// Renders the cues into one mono 16-bit WAV as long as the project, sample 0 being
// project sample 0, every cue on its bar. False with an error text on failure, false
// with the text unchanged when cancelled. Projects of 2^31 samples or more are refused.
// Words never sound over each other: an English bar whose words do not fit lets its
// previews yield (see the renderer); their places in `cues` go to `yieldedCues`. A click
// enabled and mixed into the cues sounds under the words, 6 dB lower while a word sounds,
// and never takes the mix to full scale.
bool renderWavFromCues (const juce::File& outputFile, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                        SpeechAssetLibrary& library, UiMessage& errorText, const std::function<bool()>& shouldCancel, AnnouncementLanguage language,
                        std::vector<size_t>* yieldedCues = nullptr, std::vector<size_t>* earlyCues = nullptr, const ClickTrack::Options& click = {});

// The click alone, as a WAV of its own laid out as the cue WAV (mono, 16-bit, as long as the
// project, sample 0 being project sample 0), written and replaced as the cue WAV is.
bool renderClickWav (const juce::File& outputFile, const ProjectTimeline& timeline, const ClickTrack::Options& options, UiMessage& errorText,
                     const std::function<bool()>& shouldCancel);

namespace WavRendererDetail
{
// Multiplies the last min(fadeLength, n) samples by a falling line ending in 0.
void applyLinearFadeOut (std::vector<float>& audio, int64_t fadeLength);

// The same fade, ending at sample `end` (exclusive) instead of the end of the audio: for an
// atom that will be cut there, so the cut lands on silence rather than mid-wave.
void applyLinearFadeOutBefore (std::vector<float>& audio, int64_t end, int64_t fadeLength);

// Trims silence around the atom, cuts its quiet tail, and fades its end.
void prepareAtomAudio (std::vector<float>& audio, double sampleRate);

// Told of every atom as it is mixed: its bar, its first sample in the output and how many
// of its samples sound.
using PlacementObserver = std::function<void (int32_t bar, int64_t start, int64_t count)>;

// Told of every cue that yielded its place (or that was begun a bar early), by its place in
// the cue list.
using YieldObserver = std::function<void (size_t cue)>;

// Told of every word as it is placed, bar by bar, placements in mixing order: its bar, its
// atom's key, its samples as the voice speaks them (not yet shaped; the receiver may shape
// them in place) and its placement. Returning false stops the walk.
using PlacedWordSink =
    std::function<bool (int32_t bar, const juce::String& key, std::vector<float>& samples, const CuePlacement::Placement& placement)>;

// Walks the cues bar by bar: loads each bar's words from the library and places them.
// False with an error text on failure, false with the text empty when cancelled or
// stopped by the sink.
bool placeCues (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library, AnnouncementLanguage language,
                const std::function<bool()>& shouldCancel, UiMessage& errorText, const YieldObserver& yielded, const PlacedWordSink& sink,
                const YieldObserver& beganEarly = {});

// placeCues with the click mixed under the words when it is so set: its ticks come to the
// same sink among the words, in mixing order (keys "click/accent", "click/beat",
// "click/subdivision"; each placement with its gain).
bool placeCuesWithClick (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library,
                         AnnouncementLanguage language, const std::function<bool()>& shouldCancel, UiMessage& errorText, const YieldObserver& yielded,
                         const PlacedWordSink& sink, const YieldObserver& beganEarly, const ClickTrack::Options& click);

// The click's ticks alone, in order, as placements at the click's own level.
bool placeClick (const ProjectTimeline& timeline, const ClickTrack::Options& click, const PlacedWordSink& sink);

// Whether something other than a regular file (or a folder) stands at the path: a device,
// a pipe, a socket, or a link to one.
bool existsAsOtherThanFile (const juce::File& file);

// A new, empty file beside `outputFile` with a name no other file has, created by this call
// (exclusively): what a render writes before moving it into place. None when the folder
// takes no file.
juce::File createPartFileBeside (const juce::File& outputFile);

// renderWavFromCues, telling the observers where each atom went, which cues yielded and
// which warnings were begun a bar early.
bool renderObserved (const juce::File& outputFile, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                     SpeechAssetLibrary& library, UiMessage& errorText, const std::function<bool()>& shouldCancel, AnnouncementLanguage language,
                     const PlacementObserver& observer, const YieldObserver& yielded = {}, const YieldObserver& beganEarly = {},
                     const ClickTrack::Options& click = {});

// The gain a click mixed under the words is given so that a tick under a word never takes
// the mix to full scale (1 when its level leaves room).
float clickGainUnderWords (const ClickTrack::Options& click);
} // namespace WavRendererDetail

} // namespace tollbell
