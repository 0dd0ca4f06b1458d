#pragma once

#include "cues/CueOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

// The `tollbell` command line: render a MIDI file's cues to a WAV, list the cues, list
// the voices. Separate from main() so tests can run it with their own streams.
namespace tollbell::cli
{

struct Options
{
    juce::String command; // "render", "cues", "voices", "help"
    juce::File midiFile;
    juce::File outputFile;        // render: empty = beside the MIDI file, "<name>.cues.wav" (a click of its own: "<name>.click.wav")
    bool outputPathEmpty = false; // -o "" was given: refused before any work
    RenderSettings render { BarReadingMode::Standard, {}, {}, {}, SpeechVoicePack::Male, AnnouncementLanguage::English };
    double sampleRate = 48000.0;
    bool json = false;
    bool clickOnly = false; // render: the click alone, to the output
    juce::File voicePack;   // render: a user's voice pack laid over the voice (none: empty)
};

// Parses the arguments after the program name; nothing on bad usage, with the reason.
std::optional<Options> parseArguments (const juce::StringArray& args, juce::String& problem);

juce::String usageText();

// Runs a command; returns the exit code (0 success, 1 failure, 2 bad usage).
int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);

} // namespace tollbell::cli
