#pragma once

#include <cstdint>

namespace tollbell
{

// Where the session's workflow stands. The numbers are stored in the plug-in state: keep
// them.
enum class WorkflowState : int32_t
{
    Idle = 0,
    RecordingArmed = 1,
    RecordingActive = 2,
    Recorded = 3,
    Generating = 4,
    Ready = 5,
    Error = 6
};

// The enumerator's name ("Idle" … "Error"), or "Unknown" for any other value.
inline const char* workflowStateName (WorkflowState state) noexcept
{
    switch (state)
    {
    case WorkflowState::Idle: return "Idle";
    case WorkflowState::RecordingArmed: return "RecordingArmed";
    case WorkflowState::RecordingActive: return "RecordingActive";
    case WorkflowState::Recorded: return "Recorded";
    case WorkflowState::Generating: return "Generating";
    case WorkflowState::Ready: return "Ready";
    case WorkflowState::Error: return "Error";
    }
    return "Unknown";
}

} // namespace tollbell
