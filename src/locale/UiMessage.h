#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <ostream>

namespace tollbell
{

// A status or error message as a value: what it says (its kind) and its arguments (a file,
// an atom key, a rate). It becomes text only where it is shown, in the UI language of that
// moment, so a message made before a language switch reads in the new language after it.
struct UiMessage
{
    enum class Kind : uint8_t
    {
        none,     // no message
        verbatim, // the argument as it is (a text that is no message of this table)

        // The workflow.
        exportHint,
        armedHint,
        clickGenerate,
        generating,
        done,
        doneWithoutCountIn,
        noCountIn,
        generationFailed,
        rateMismatch,
        settingsChanged,
        loadedFromProject,
        recording,
        recordingFailed,
        importedFromMidi,
        unsupportedHostRate, // arguments: the rate, the lowest and the highest supported rate, in Hz

        // Rendering and the voices.
        invalidTimeline,
        projectTooLong,
        libraryNotReady,
        libraryNotLoaded,
        cannotCreateOutput,
        cannotCreateWriter,
        outputNotAFile,
        manifestInvalid,
        manifestEmpty,
        manifestHasNoAudio,
        speechPackUnreadable,
        speechPackCorrupt,
        speechManifestNotFound, // argument: the manifest
        speechPackNotInRelease, // argument: the voice pack id
        speechFileMissing,      // argument: the file
        speechAtomMissing,      // argument: the atom key
        speechFileUnreadable,   // argument: the file
        cueSynthesisFailed,     // argument: the cue's spoken text
        speechPakNotFound,      // argument: the speech.pak path
        speechPakDecodeFailed,  // argument: the entry
        speechPakMissingData,   // argument: the voice pack
    };
    static constexpr auto lastKind = Kind::speechPakMissingData;

    Kind kind = Kind::none;
    juce::StringArray arguments;

    UiMessage() = default;
    UiMessage (Kind k, juce::StringArray args = {})
        : kind (k),
          arguments (std::move (args))
    {
    }
    UiMessage (Kind k, const juce::String& onlyArgument)
        : UiMessage (k, juce::StringArray (onlyArgument))
    {
    }
    static UiMessage verbatim (const juce::String& text) { return text.isEmpty() ? UiMessage() : UiMessage (Kind::verbatim, text); }

    // The argument at `index`, empty when there is none.
    juce::String argument (int index = 0) const { return arguments[index]; }

    bool isEmpty() const noexcept { return kind == Kind::none; }
    // In the UI language now.
    juce::String text() const;
    // In the language asked for.
    juce::String textIn (bool english) const;

    bool operator== (const UiMessage&) const = default;
};

// The message in the UI language now (for logs and test output).
inline std::ostream& operator<< (std::ostream& stream, const UiMessage& message) { return stream << message.text().toStdString(); }

} // namespace tollbell
