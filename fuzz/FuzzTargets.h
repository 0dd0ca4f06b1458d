#pragma once

#include <cstddef>
#include <cstdint>

// The entry points through which outside bytes reach Tollbell, one per kind of input.
// Each must come back, in bounded time and memory, whatever the bytes: the fuzzers call
// them with generated inputs, and the regression test with the crafted inputs of
// fuzz/corpus/<entry point>/. JUCE must be initialised (a message manager) first.
namespace tollbell::fuzz
{

// A Standard MIDI File dropped on the editor, then the cues and preview rows of it.
void midiImport (const uint8_t* data, size_t size);

// The same at the sample rate of the first eight bytes (a double), the file after them.
void midiImportAtRate (const uint8_t* data, size_t size);

// speech.pak as a whole file, then every atom of both voices.
void speechPackContainer (const uint8_t* data, size_t size);

// A voice pack's JSON text (manifest and hex atoms), wrapped in a valid container.
void speechPackPayload (const uint8_t* data, size_t size);

// The plug-in state as the host hands it back, raw.
void stateRestore (const uint8_t* data, size_t size);

// The numbers of a saved analysis, eight bytes each, in a well-formed state.
void stateFields (const uint8_t* data, size_t size);

// user-prefs.json's text.
void preferences (const uint8_t* data, size_t size);

// update-prefs.json's text, read as the update checker reads it at start.
void updatePreferences (const uint8_t* data, size_t size);

// A release server's reply body (the network left out), with a success status and with
// an error status.
void releaseReply (const uint8_t* data, size_t size);

// The issue report's description and log text (split at the first zero byte), the
// report built, redacted and put in a mail address.
void reportText (const uint8_t* data, size_t size);

// The `tollbell` command line's arguments (split at zero bytes), parsed.
void commandLine (const uint8_t* data, size_t size);

// A font file as the Chinese-face search reads it: its faces' families, each face cut out,
// and the ones the font engine opens made into typefaces and asked for a glyph.
void fontFile (const uint8_t* data, size_t size);

// A Standard MIDI File through every walk over its bars and changes (texts, cue list, bar
// starts, the click's ticks), and, up to 32 bars, through everything a render does short of
// writing the WAV: cues with sections and the count-in placed word by word in the shipped
// voices, and the click's ticks. The first byte picks the reading mode, voice, language, which cues
// sound and the click (off, of its own, under the words, subdivided).
void midiCues (const uint8_t* data, size_t size);

// A project's state restored, then its cues (and its click, when the state has it on) made
// from what was restored and placed.
void stateCues (const uint8_t* data, size_t size);

// An LV2 state string as a host hands it back: the check before JUCE's client decodes
// it, the decode, the restore.
void lv2StateString (const uint8_t* data, size_t size);

// What a host's transport reports, block by block (isPlaying, sample, quarter notes, last
// bar start, tempo, signature, bar count, block length), through a recording pass in the
// host profile the first byte picks; the recorded timeline must keep the same limits as
// one from a file or a state.
void hostPositions (const uint8_t* data, size_t size);

// A MIDI file dropped on an instance that closes while it is read (after the first byte's
// milliseconds / 8).
void importThenClose (const uint8_t* data, size_t size);

// The Standalone's settings file (~/.config/Tollbell.settings) as it reads it at start:
// the saved state's check, then JUCE's decode and the restore.
void standaloneSettings (const uint8_t* data, size_t size);

// A dropped path as the import opens it: the first byte picks what the path names (the
// bytes as a file, a link to it, /dev/zero, /dev/urandom, a FIFO, a folder), or a stream
// that claims any length and may never end.
void importPath (const uint8_t* data, size_t size);

// A large restored timeline described by a few bytes (up to 25,000 bars, a change at every
// bar, a sparse measured map, markers), through the state's form and every walk over bars:
// the summary and debug texts, the cues and the cue list, the bar starts, the click's ticks.
void timelineWalks (const uint8_t* data, size_t size);

// Every entry point by the name of its corpus folder; nullptr for an unknown name.
using Entry = void (*) (const uint8_t*, size_t);
Entry entryNamed (const char* name);

} // namespace tollbell::fuzz
