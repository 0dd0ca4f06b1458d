#pragma once

#include "cues/CueOptions.h"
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
    juce::String statusMessage;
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

    bool operator== (const WorkflowSnapshot&) const = default;
};

// The live transport display, written by the transport poll on the audio thread.
struct DisplaySnapshot
{
    bool isPlaying = false;
    int32_t displayBar = 0;
    int32_t projectBar = 0;
    bool displayBarIsRelative = false;
    juce::String displayBpm { "--" };        // until the host reports a tempo
    juce::String displayTimeSig { "--/--" }; // until the host reports a signature
    double bpmValue = 120.0;
    bool bpmValid = false;
    double beatPosition = 0.0;
    bool beatPositionValid = false;
    bool barOutsideAnalysis = false;    // the host lies beyond the analysed samples or bars
    bool atProjectStartStopped = false; // a Steinberg host, no analysis, stopped at the project start
    bool displayBarValid = false;       // the last playing poll resolved displayBar
    int64_t hostSample = -1;            // the host's position in project samples; -1 when it gives none

    bool operator== (const DisplaySnapshot&) const = default;
};

} // namespace tollbell
