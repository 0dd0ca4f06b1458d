#pragma once

// Small decisions the editor takes in several places, each in one function.
#include "cues/CueOptions.h"
#include "processor/WorkflowState.h"

namespace tollbell::EditorDecisions
{

// The states the status lamp (or the military tag) blinks in: a recording pass, a
// generation and an error. Other states show it steady.
constexpr bool lampBlinks (WorkflowState state) noexcept
{
    return state == WorkflowState::RecordingActive || state == WorkflowState::Generating || state == WorkflowState::Error;
}

// The reading-mode box's item ids: 1 Standard, 2 Tactical (0, nothing chosen, reads as Standard).
constexpr int readingModeItemId (BarReadingMode mode) noexcept { return mode == BarReadingMode::Tactical ? 2 : 1; }
constexpr BarReadingMode readingModeForItemId (int id) noexcept { return id == 2 ? BarReadingMode::Tactical : BarReadingMode::Standard; }

// The cues no longer match the settings: a timeline is there, nothing was rendered from the
// settings as they are (a change that does not render by itself took the WAV away). The
// state then reads "Ready" by the display table, so the editor says it in other ways: the
// Generate button asks to be pressed and the waveform's place says the cues must be made.
constexpr bool cuesOutOfDate (WorkflowState state, bool hasTimeline, bool hasOutput) noexcept
{
    return state == WorkflowState::Recorded && hasTimeline && ! hasOutput;
}

} // namespace tollbell::EditorDecisions
