/*
 * Table-driven check of SectionVocabulary: sectionOf turns a marker text into an optional
 * SectionName made of a kind and a number, and spokenEnglish and spokenChinese read that section
 * aloud. Each case gives the expected section and, where it matters, the spoken forms. A spoken
 * form is compared only when the case gives one and a section was actually found. Chinese markers
 * are built with u(), and the expected Chinese speech is a UTF-8 byte literal that u() converts
 * before the comparison.
 */
#include "cues/SectionVocabulary.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::u;

// Which marker texts name a section, which number they give it, and how it is spoken.
TEST (SectionVocabulary, MarkerTextsThatNameSections)
{
    // A section of nullopt means the text must name no section.
    struct Case
    {
        juce::String marker;
        std::optional<SectionName> section;
        const char* english; // spoken, when a section
        // As with english, a nullptr skips the check for this case.
        const char* chinese;
    };
    using K = SectionKind;
    // Matching ignores case and outer spaces, and it reads Roman numerals and digits joined to the
    // word. Text after a separator is ignored. Up to two leading qualifiers are allowed, as in
    // "Lead Guitar Solo 2". Words must match whole: "Versed" and "Chorusline" fail, and
    // "Breakdown" is its own kind. Some words stand in for a kind: "Prelude" gives Intro, "Fine"
    // gives Ending, "PRE" gives PreChorus. A number of three digits, or one like "1x2", leaves the
    // number at 0 and the word is spoken alone. "1a" keeps its 1.
    const Case cases[] = {
        { "Verse 1", SectionName { K::Verse, 1 }, "verse one", "\xe4\xb8\xbb\xe6\xad\x8c\xe4\xb8\x80" },
        { "CHORUS 2", SectionName { K::Chorus, 2 }, "chorus two", "\xe5\x89\xaf\xe6\xad\x8c\xe4\xba\x8c" },
        { "Interlude 3", SectionName { K::Interlude, 3 }, "interlude three", nullptr },
        { "Verse 1/(Moderato)", SectionName { K::Verse, 1 }, nullptr, nullptr },
        { "  chorus  ", SectionName { K::Chorus, 0 }, "chorus", "\xe5\x89\xaf\xe6\xad\x8c" },
        { "Bridge II", SectionName { K::Bridge, 2 }, "bridge two", nullptr },
        { "verse iv: quiet", SectionName { K::Verse, 4 }, nullptr, nullptr },
        { "verse1", SectionName { K::Verse, 1 }, nullptr, nullptr },
        { "Verse 10", SectionName { K::Verse, 10 }, "verse ten", "\xe4\xb8\xbb\xe6\xad\x8c\xe5\x8d\x81" },
        { "Chorus 12", SectionName { K::Chorus, 12 }, "chorus twelve", "\xe5\x89\xaf\xe6\xad\x8c\xe5\x8d\x81\xe4\xba\x8c" },
        { "chorus 42", SectionName { K::Chorus, 42 }, "chorus forty two", "\xe5\x89\xaf\xe6\xad\x8c\xe5\x9b\x9b\xe5\x8d\x81\xe4\xba\x8c" },
        { "verse12", SectionName { K::Verse, 12 }, nullptr, nullptr },
        { "Verse 123", SectionName { K::Verse, 0 }, "verse", nullptr }, // spoken whole or not at all
        { "Verse 1a", SectionName { K::Verse, 1 }, "verse one", nullptr },
        { "Verse 2b", SectionName { K::Verse, 2 }, "verse two", nullptr },
        { "Sax Solo", SectionName { K::Solo, 0 }, "solo", nullptr },
        { "Lead Guitar Solo 2", SectionName { K::Solo, 2 }, "solo two", nullptr },
        { "Piano Intro", SectionName { K::Intro, 0 }, nullptr, nullptr },
        { "Final Chorus", SectionName { K::Chorus, 0 }, nullptr, nullptr },
        { "Prelude", SectionName { K::Intro, 0 }, "intro", nullptr },
        { "Final", SectionName { K::Ending, 0 }, "ending", nullptr },
        { "Fine", SectionName { K::Ending, 0 }, nullptr, nullptr },
        { "END", SectionName { K::Ending, 0 }, nullptr, nullptr },
        { "End of Music", SectionName { K::Ending, 0 }, nullptr, nullptr },
        { "Pre-Chorus", SectionName { K::PreChorus, 0 }, "pre-chorus", nullptr },
        { "pre chorus 2", SectionName { K::PreChorus, 2 }, nullptr, nullptr },
        { "PRE", SectionName { K::PreChorus, 0 }, nullptr, nullptr },
        { "post-chorus", SectionName { K::PostChorus, 0 }, nullptr, nullptr },
        { "Middle Eight", SectionName { K::MiddleEight, 0 }, "middle eight", nullptr },
        { "Breakdown", SectionName { K::Breakdown, 0 }, nullptr, nullptr }, // not "break"
        { "break 2", SectionName { K::Break, 2 }, nullptr, nullptr },
        { "Outro.", SectionName { K::Outro, 0 }, nullptr, nullptr },
        { "Coda", SectionName { K::Coda, 0 }, "coda", nullptr },
        { u ("主歌二"), SectionName { K::Verse, 2 }, "verse two", "\xe4\xb8\xbb\xe6\xad\x8c\xe4\xba\x8c" },
        { u ("副歌"), SectionName { K::Chorus, 0 }, nullptr, nullptr },
        { u ("副歌 3"), SectionName { K::Chorus, 3 }, nullptr, nullptr },
        { u ("预副歌"), SectionName { K::PreChorus, 0 }, nullptr, nullptr },
        { u ("导歌1"), SectionName { K::PreChorus, 1 }, nullptr, nullptr },
        { u ("间奏九"), SectionName { K::Interlude, 9 }, nullptr, nullptr },
        { u ("尾奏"), SectionName { K::Outro, 0 }, nullptr, nullptr },
        { u ("副歌十二"), SectionName { K::Chorus, 12 }, "chorus twelve", nullptr },
        { u ("主歌二十一"), SectionName { K::Verse, 21 }, "verse twenty one", "\xe4\xb8\xbb\xe6\xad\x8c\xe4\xba\x8c\xe5\x8d\x81\xe4\xb8\x80" },
        { u ("间奏十"), SectionName { K::Interlude, 10 }, nullptr, nullptr },
        { u ("吉他独奏"), SectionName { K::Solo, 0 }, nullptr, nullptr },
        // Texts that name no section.
        { "Setup", std::nullopt, nullptr, nullptr },
        { "Guitar", std::nullopt, nullptr, nullptr },
        { "Sax Sax Sax Solo", std::nullopt, nullptr, nullptr }, // two qualifiers at most
        { "Verse 1x2", SectionName { K::Verse, 0 }, nullptr, nullptr },
        { "Scene end", std::nullopt, nullptr, nullptr },
        { "Versed", std::nullopt, nullptr, nullptr },
        { "Chorusline", std::nullopt, nullptr, nullptr },
        { "1.1", std::nullopt, nullptr, nullptr },
        { "", std::nullopt, nullptr, nullptr },
        { "---", std::nullopt, nullptr, nullptr },
    };
    // Every case runs, even after one fails, because the checks use EXPECT.
    for (const auto& c : cases)
    {
        // SCOPED_TRACE adds the marker text to every failure inside this loop body.
        SCOPED_TRACE (c.marker);
        const auto section = SectionVocabulary::sectionOf (c.marker);
        // This compares the optionals as a whole, so both the kind and the number must match, and
        // a found section fails a case that expects none.
        EXPECT_EQ (section, c.section);
        // Speech is checked only when a section exists, since spoken* takes a SectionName.
        if (section && c.english != nullptr)
        {
            EXPECT_EQ (SectionVocabulary::spokenEnglish (*section), c.english);
        }
        if (section && c.chinese != nullptr)
        {
            // The literal becomes a juce::String through u() first, so the comparison is between
            // decoded text and not raw bytes.
            EXPECT_EQ (SectionVocabulary::spokenChinese (*section), u (c.chinese));
        }
    }
}
