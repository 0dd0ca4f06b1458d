#pragma once

#include "processor/SessionSnapshots.h"
#include "style/ThemePalette.h"

namespace tollbell::StatusDisplay
{

// What the Work page's status panel and controls show, decided from the processor's
// snapshots alone: plain functions the editor's refresh calls and tests call without a
// window. Texts are built in the current UI language.

// The status line: the transport's warnings first, else the workflow's message. The
// warning to play from the project start is for hosts that record passes.
juce::String statusMessage (const WorkflowSnapshot& workflow, const DisplaySnapshot& display, bool hostRecordsPasses);

// "120 BPM  |  4/4  |  Playing".
juce::String transportLine (const DisplaySnapshot& display);

// The enabled cue kinds, "Bar  |  Time Sig  |  Tempo"; empty when none is on.
juce::String optionsSummary (const RenderSettings& render);

// The big bar display: empty while busy, else a prompt, the spoken bar or the readiness.
juce::String ledText (const WorkflowSnapshot& workflow, const DisplaySnapshot& display, bool hostRecordsPasses, bool overlayBusy);

// "Project bar: Bar 7" while the display counts from the custom start bar, else empty.
juce::String projectBarText (const DisplaySnapshot& display);

// The military theme's status word ("[REC]" …), empty for an unknown state.
juce::String militaryStatusTagFor (WorkflowState state, bool playing);

struct LampAppearance
{
    juce::Colour colour;
    bool lit = true;
};

// The airport theme's lamp for a state, given the blinking phase.
LampAppearance statusLampAppearanceFor (WorkflowState state, const ThemePalette& palette, bool litPhase);

// While playing: lit in the first 42 % of each beat (from the host's beat position, else
// from its tempo and the clock in ms); always lit without either.
bool statusLampBeatLit (const DisplaySnapshot& display, double milliseconds);

// Which controls may act now. `locked`: a generation or a busy phase runs.
struct ControlStates
{
    bool generate = false;
    bool mute = false;
    bool clear = false;
    bool settings = false; // tabs, options, reading mode, custom toggles
};
ControlStates controlStatesFor (const WorkflowSnapshot& workflow, bool locked, bool outputFileExists);

// Locked: a generation pending, a busy phase running, or the workflow generating.
bool isLocked (const WorkflowSnapshot& workflow, bool overlayBusy);

} // namespace tollbell::StatusDisplay
