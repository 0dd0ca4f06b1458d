#pragma once

#include "cues/CueOptions.h"
#include "locale/UiMessage.h"
#include "processor/WorkflowState.h"

#include <juce_core/juce_core.h>

namespace tollbell
{

// The workflow record the editor and the reports copy whole under the state lock.
struct WorkflowSnapshot
{
    WorkflowState state = WorkflowState::Idle;
    RenderSettings render; // the instance's render settings themselves
    bool hasCachedRecording = false;
    juce::String recordingSummary;
    UiMessage status;
    int32_t recordedBarEvents = 0;
    int32_t tempoChanges = 0;
    int32_t timeSigChanges = 0;
    int32_t analysisStartBar = 0;
    int32_t analysisEndBar = 0;
    int32_t generatedCueCount = 0;
    int64_t projectLengthSamples = 0;
    double recordedSampleRate = 44100.0;
    juce::String outputWav;
    bool waveformReady = false;
    bool previewLoading = false;
    int32_t outputRevision = 0;
    bool previewMuted = false;

    // The status in the UI language now.
    juce::String statusMessage() const { return status.text(); }

    bool operator== (const WorkflowSnapshot&) const = default;
};

// The live transport display, written by the transport poll on the audio thread. Numbers
// only: the audio thread builds no text; displayTempoText and displayTimeSigText make the
// texts where they are shown.
struct DisplaySnapshot
{
    bool isPlaying = false;
    int32_t displayBar = 0;
    int32_t projectBar = 0;
    bool displayBarIsRelative = false;
    double bpmValue = 120.0;
    bool bpmValid = false; // the host reports a tempo (bpmValue keeps the last one it reported)
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    bool timeSigValid = false; // the host reports a signature
    double beatPosition = 0.0;
    bool beatPositionValid = false;
    bool barOutsideAnalysis = false;    // the host lies beyond the analysed samples or bars
    bool atProjectStartStopped = false; // a Steinberg host, no analysis, stopped at the project start
    bool displayBarValid = false;       // the last playing poll resolved displayBar
    int64_t hostSample = -1;            // the host's position in project samples; -1 when it gives none

    bool operator== (const DisplaySnapshot&) const = default;
};

// The display's tempo: the integer part when the tempo is within 0.01 of it, else one
// decimal; "--" until the host reports one.
juce::String displayTempoText (const DisplaySnapshot& display);
// "7/8"; "--/--" until the host reports a signature.
juce::String displayTimeSigText (const DisplaySnapshot& display);

} // namespace tollbell
