#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tollbell
{

// Arrangement calls: what a bandleader shouts on stage ("all in", "drums out", "last
// time"), written by musicians into markers and cue points, on their own ("All In") or
// after a section's name ("Chorus - All In", "Chorus (Build)", "Bridge / Drums Out").
enum class CallKind
{
    AllIn,
    Build,
    DrumsIn,
    DrumsOut,
    BassIn,
    BassOut,
    BandOut,
    Break,
    Stop,
    Hits,
    Hold,
    Softly,
    LastTime,
    OneMoreTime,
    BigEnding,
    KeyChange,
    KeyChangeUp,
    KeyChangeDown,
    HalfTime,
    DoubleTime,
    ACappella,
    Drums,
    Bass,
    Guitar,
    Keys,
    Vocals,
    Horns,
    WatchMe,
    Tag,
    Vamp,
    Repeat,
    Drop
};

namespace CallVocabulary
{
// The calls a marker's text gives, in its order. The text is read in parts between
// separators ("-", "/", "(", ")", ",", ":", ";", "|", "+", "&", and their full-width forms);
// each part, with case folded and punctuation read as spaces, must be one of the spellings
// musicians write ("All In", "ALL IN", "Everyone In", "Full Band", "全体进"). Where the
// marker's first part names a section (Build, Break, Drop, Tag and Vamp are section words
// too), that part is the section's and only the parts after it are calls: "Build" alone
// stays a section, "Chorus (Build)" is a chorus and the call build.
std::vector<CallKind> callsOf (const juce::String& markerText);

// Every kind, in the table's order.
std::vector<CallKind> allKinds();

// The atom that speaks the call in a language (a call said with a section's word uses
// that word's atom: "build", "break", "drop", "tag", "vamp").
juce::String atomKey (CallKind kind, bool english);

// The words it is spoken with: "all in"; "全体进".
juce::String spokenEnglish (CallKind kind);
juce::String spokenChinese (CallKind kind);
} // namespace CallVocabulary

} // namespace tollbell
