#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tollbell
{

// The host family the plug-in runs in; decides the record engine and the bar rules.
enum class HostKind : int32_t
{
    Logic = 0,
    Cubase = 1, // every Steinberg host
    ProTools = 2,
    Generic = 3
};

// Names used only in diagnostic texts; a value outside the table prints "generic".
const char* hostShortName (HostKind kind) noexcept;
const char* hostRecordEngineId (HostKind kind) noexcept;

} // namespace tollbell
