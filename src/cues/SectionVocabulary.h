#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tollbell
{

// The song sections a marker can name, and how each is spoken in either language.
enum class SectionKind
{
    Intro,
    Verse,
    PreChorus,
    Chorus,
    PostChorus,
    Refrain,
    Bridge,
    MiddleEight,
    Hook,
    Solo,
    Interlude,
    Instrumental,
    Breakdown,
    Build,
    Drop,
    Break,
    Tag,
    Turnaround,
    Vamp,
    Outro,
    Ending,
    Coda
};

// A section a marker names: its kind and its number (0 when it has none).
struct SectionName
{
    SectionKind kind = SectionKind::Intro;
    int number = 0;

    bool operator== (const SectionName&) const = default;
};

// The one table of section words. Both languages read both vocabularies: an English
// marker in a Chinese render is spoken in Chinese.
namespace SectionVocabulary
{
// The section a marker's text names, or nothing. After trimming, case folding and reading
// punctuation as a separator, the text must start with a section word (English or
// Chinese) as a whole word, or with one or two words that qualify it (an instrument,
// "final": "Sax Solo", "Final Chorus"), optionally followed by a number (1-99 in digits,
// with a letter after it as in "Verse 1a"; a Roman numeral I-IX after a separator; a
// Chinese numeral after a Chinese word), and then anything after a separator: "Verse
// 1/(Moderato)" is verse one, "CHORUS 12" chorus twelve, "主歌二十一" verse twenty-one,
// "Prelude" the intro, "End of Music" the ending; "Setup" names none. A number of 100 or
// more is not spoken (the section is).
std::optional<SectionName> sectionOf (const juce::String& markerText);

// Every kind, in the table's order.
std::vector<SectionKind> allKinds();
// A marker's text as the vocabularies read it: lower case, every run of punctuation and
// white space one space, trimmed.
juce::String normalisedText (const juce::String& markerText);
// The atom that speaks the section word (its number is spoken with the digit atoms).
juce::String atomKey (SectionKind kind, bool english);

// A section's number in words, 1-99 ("twelve", "twenty one"; "十二", "二十一"); empty
// for any other number.
juce::String numberEnglish (int n);
juce::String numberChinese (int n);

// The words the section is spoken with: "verse two", "chorus"; "主歌二", "副歌".
juce::String spokenEnglish (const SectionName& section);
juce::String spokenChinese (const SectionName& section);
} // namespace SectionVocabulary

} // namespace tollbell
