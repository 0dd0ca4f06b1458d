#include "cues/CallVocabulary.h"
#include "cues/SectionVocabulary.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::u;

// Which marker texts give arrangement calls, in the spellings musicians write, alone or
// after a section's name; a text whose only words are a section's keeps its section reading.
TEST (CallVocabulary, MarkerTextsThatGiveCalls)
{
    struct Case
    {
        const char* marker;
        std::vector<CallKind> calls;
        bool namesSection;
    };
    const Case cases[] = {
        { "All In", { CallKind::AllIn }, false },
        { "ALL IN!", { CallKind::AllIn }, false },
        { "Everyone In", { CallKind::AllIn }, false },
        { "Full Band", { CallKind::AllIn }, false },
        { "Chorus - All In", { CallKind::AllIn }, true },
        { "Chorus (Build)", { CallKind::Build }, true },
        { "Bridge / Drums Out", { CallKind::DrumsOut }, true },
        { "Chorus 2 - Drums Out / Bass In", { CallKind::DrumsOut, CallKind::BassIn }, true },
        { "Drums In", { CallKind::DrumsIn }, false },
        { "Band Out", { CallKind::BandOut }, false },
        { "Key Change Up", { CallKind::KeyChangeUp }, false },
        { "Modulate", { CallKind::KeyChange }, false },
        { "Last Time", { CallKind::LastTime }, false },
        { "Big Ending", { CallKind::BigEnding }, false },
        { "Half Time", { CallKind::HalfTime }, false },
        { "Watch the Leader", { CallKind::WatchMe }, false },
        { "Guitar", { CallKind::Guitar }, false },
        { "Softly", { CallKind::Softly }, false },
        { "副歌（全体进）", { CallKind::AllIn }, true },
        { "鼓停", { CallKind::DrumsOut }, false },
        // section words keep their reading
        { "Build", {}, true },
        { "Break", {}, true },
        { "Last Chorus", {}, true },
        { "Guitar Solo", {}, true },
        { "Verse 2", {}, true },
        // neither
        { "Setup", {}, false },
        { "Chorus All In", {}, true }, // a call after a section needs a separator
        { "", {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.marker);
        EXPECT_EQ (CallVocabulary::callsOf (u (c.marker)), c.calls);
        EXPECT_EQ (SectionVocabulary::sectionOf (u (c.marker)).has_value(), c.namesSection);
    }
}

// Every call has its words in both languages and an atom of its own or a section word's.
TEST (CallVocabulary, EveryCallIsSpokenInBothLanguages)
{
    for (const auto kind : CallVocabulary::allKinds())
    {
        EXPECT_TRUE (CallVocabulary::spokenEnglish (kind).isNotEmpty());
        EXPECT_TRUE (CallVocabulary::spokenChinese (kind).isNotEmpty());
        for (const bool english : { true, false })
        {
            const auto key = CallVocabulary::atomKey (kind, english);
            EXPECT_TRUE (key.startsWith (english ? "atom/en/call/" : "atom/call/") || key.startsWith (english ? "atom/en/section/" : "atom/section/"))
                << key;
        }
    }
    EXPECT_EQ (CallVocabulary::atomKey (CallKind::AllIn, true), "atom/en/call/allin");
    EXPECT_EQ (CallVocabulary::atomKey (CallKind::Build, false), "atom/section/build");
}
