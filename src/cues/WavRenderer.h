#pragma once

#include "cues/CueGenerator.h"
#include "cues/SpeechAssetLibrary.h"
#include "timeline/ProjectTimeline.h"

#include <functional>

namespace tollbell
{

// Renders the cues into one mono 16-bit WAV as long as the project, sample 0 being
// project sample 0, every cue on its bar. False with an error text on failure, false
// with the text unchanged when cancelled. Projects of 2^31 samples or more are refused.
bool renderWavFromCues (const juce::File& outputFile, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                        SpeechAssetLibrary& library, juce::String& errorText, const std::function<bool()>& shouldCancel,
                        AnnouncementLanguage language);

namespace WavRendererDetail
{
// Multiplies the last min(fadeLength, n) samples by a falling line ending in 0.
void applyLinearFadeOut (std::vector<float>& audio, int64_t fadeLength);

// Trims silence around the atom, cuts its quiet tail, and fades its end.
void prepareAtomAudio (std::vector<float>& audio, double sampleRate);
} // namespace WavRendererDetail

} // namespace tollbell
