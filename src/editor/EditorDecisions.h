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

} // namespace tollbell::EditorDecisions
