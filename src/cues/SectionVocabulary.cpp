#include "cues/SectionVocabulary.h"

#include <array>

namespace tollbell
{

namespace
{
juce::String u (const char* text) { return juce::String::fromUTF8 (text); }

struct Entry
{
    SectionKind kind;
    const char* atom; // the atom's name in both voice packs (atom/en/section/NAME, atom/section/NAME)
    const char* spokenEnglish;
    const char* spokenChinese;
    // The words that name it in markers (lower case, punctuation read as spaces).
    std::initializer_list<const char*> english;
    std::initializer_list<const char*> chinese;
};

// The vocabulary, one row per section.
const std::array<Entry, 22>& vocabulary()
{
    static const std::array<Entry, 22> table { {
        { SectionKind::Intro, "intro", "intro", "\xe5\x89\x8d\xe5\xa5\x8f", { "intro" }, { "\xe5\x89\x8d\xe5\xa5\x8f" } },
        { SectionKind::Verse, "verse", "verse", "\xe4\xb8\xbb\xe6\xad\x8c", { "verse" }, { "\xe4\xb8\xbb\xe6\xad\x8c" } },
        { SectionKind::PreChorus,
          "prechorus",
          "pre-chorus",
          "\xe5\xaf\xbc\xe6\xad\x8c",
          { "pre chorus", "prechorus", "pre" },
          { "\xe5\xaf\xbc\xe6\xad\x8c", "\xe9\xa2\x84\xe5\x89\xaf\xe6\xad\x8c" } },
        { SectionKind::Chorus, "chorus", "chorus", "\xe5\x89\xaf\xe6\xad\x8c", { "chorus" }, { "\xe5\x89\xaf\xe6\xad\x8c" } },
        { SectionKind::PostChorus, "postchorus", "post-chorus", "\xe5\x90\x8e\xe5\x89\xaf\xe6\xad\x8c", { "post chorus", "postchorus" }, {} },
        { SectionKind::Refrain, "refrain", "refrain", "\xe5\x8f\xa0\xe5\x8f\xa5", { "refrain" }, {} },
        { SectionKind::Bridge, "bridge", "bridge", "\xe6\xa1\xa5\xe6\xae\xb5", { "bridge" }, { "\xe6\xa1\xa5\xe6\xae\xb5" } },
        { SectionKind::MiddleEight, "middleeight", "middle eight", "\xe4\xb8\xad\xe6\xae\xb5", { "middle eight", "middle 8" }, {} },
        { SectionKind::Hook, "hook", "hook", "\xe8\xae\xb0\xe5\xbf\x86\xe7\x82\xb9", { "hook" }, {} },
        { SectionKind::Solo, "solo", "solo", "\xe7\x8b\xac\xe5\xa5\x8f", { "solo" }, { "\xe7\x8b\xac\xe5\xa5\x8f" } },
        { SectionKind::Interlude, "interlude", "interlude", "\xe9\x97\xb4\xe5\xa5\x8f", { "interlude" }, { "\xe9\x97\xb4\xe5\xa5\x8f" } },
        { SectionKind::Instrumental, "instrumental", "instrumental", "\xe5\x99\xa8\xe4\xb9\x90", { "instrumental" }, {} },
        { SectionKind::Breakdown, "breakdown", "breakdown", "\xe5\x87\x8f\xe5\xbc\xb1", { "breakdown" }, {} },
        { SectionKind::Build, "build", "build", "\xe6\xb8\x90\xe5\xbc\xba", { "build" }, {} },
        { SectionKind::Drop, "drop", "drop", "\xe9\xab\x98\xe6\xbd\xae", { "drop" }, {} },
        { SectionKind::Break, "break", "break", "\xe5\x81\x9c\xe9\xa1\xbf", { "break" }, {} },
        { SectionKind::Tag, "tag", "tag", "\xe5\xb0\xbe\xe5\x8f\xa5", { "tag" }, {} },
        { SectionKind::Turnaround, "turnaround", "turnaround", "\xe5\x9b\x9e\xe8\xbd\xac", { "turnaround" }, {} },
        { SectionKind::Vamp, "vamp", "vamp", "\xe5\xbe\xaa\xe7\x8e\xaf", { "vamp" }, {} },
        { SectionKind::Outro, "outro", "outro", "\xe5\xb0\xbe\xe5\xa5\x8f", { "outro" }, { "\xe5\xb0\xbe\xe5\xa5\x8f" } },
        { SectionKind::Ending, "ending", "ending", "\xe7\xbb\x93\xe5\xb0\xbe", { "ending" }, { "\xe7\xbb\x93\xe5\xb0\xbe" } },
        { SectionKind::Coda, "coda", "coda", "\xe5\xb0\xbe\xe5\xa3\xb0", { "coda" }, {} },
    } };
    return table;
}

const Entry& entryFor (SectionKind kind)
{
    for (const auto& entry : vocabulary())
        if (entry.kind == kind)
            return entry;
    return vocabulary().front();
}

const char* const englishNumbers[] = { "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" };
const char* const chineseNumbers[] = { "\xe4\xb8\x80", "\xe4\xba\x8c", "\xe4\xb8\x89", "\xe5\x9b\x9b", "\xe4\xba\x94",
                                       "\xe5\x85\xad", "\xe4\xb8\x83", "\xe5\x85\xab", "\xe4\xb9\x9d" };
const char* const romanNumbers[] = { "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix" };

// Lower case, every run of punctuation and white space one space, trimmed.
juce::String normalised (const juce::String& text)
{
    juce::String out;
    bool space = false;
    for (auto c : text.toLowerCase())
    {
        const bool separator = juce::CharacterFunctions::isWhitespace (c) || (c < 128 && ! juce::CharacterFunctions::isLetterOrDigit (c))
                               || c == 0xFF08 || c == 0xFF09 || c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF1A || c == 0xFF0F;
        if (separator)
        {
            space = true;
            continue;
        }
        if (space && out.isNotEmpty())
            out << ' ';
        space = false;
        out += juce::String::charToString (c);
    }
    return out;
}

// The number a token names (1-9 as a digit, a Roman numeral or a Chinese numeral), or 0.
int numberOf (const juce::String& token, bool romanAllowed)
{
    if (token.length() == 1 && token[0] >= '1' && token[0] <= '9')
        return token[0] - '0';
    for (int i = 0; i < 9; ++i)
        if (token == u (chineseNumbers[i]) || (romanAllowed && token == romanNumbers[i]))
            return i + 1;
    return 0;
}

// What follows a section word gives its number: nothing (0), a number token after a
// separator, or anything else after a separator (0). An English word must end there or
// take a digit straight after it ("verse1"); a Chinese word may run on into other
// characters and takes a digit or a Chinese numeral straight after it ("主歌二").
std::optional<int> numberAfter (const juce::String& rest, bool chinese)
{
    if (rest.isEmpty())
        return 0;
    if (rest[0] == ' ')
        return numberOf (rest.substring (1).upToFirstOccurrenceOf (" ", false, false), true);
    const auto first = rest.substring (0, 1);
    if (chinese)
        return numberOf (first, false);
    if (! (rest[0] >= '1' && rest[0] <= '9'))
        return std::nullopt; // "versed", "chorusline": another word
    const auto after = rest.substring (1);
    if (after.isEmpty() || after[0] == ' ')
        return rest[0] - '0';
    return std::nullopt;
}
} // namespace

namespace SectionVocabulary
{
std::optional<SectionName> sectionOf (const juce::String& markerText)
{
    const auto text = normalised (markerText);
    if (text.isEmpty())
        return std::nullopt;

    // The longest word that matches wins ("breakdown" over "break", "pre chorus" over "pre").
    std::optional<SectionName> best;
    int bestLength = 0;
    for (const auto& entry : vocabulary())
    {
        auto consider = [&] (const char* word, bool chinese)
        {
            const auto w = u (word);
            if (w.length() <= bestLength || ! text.startsWith (w))
                return;
            if (const auto number = numberAfter (text.substring (w.length()), chinese))
            {
                best = SectionName { entry.kind, *number };
                bestLength = w.length();
            }
        };
        for (const auto* word : entry.english)
            consider (word, false);
        for (const auto* word : entry.chinese)
            consider (word, true);
    }
    return best;
}

std::vector<SectionKind> allKinds()
{
    std::vector<SectionKind> kinds;
    for (const auto& entry : vocabulary())
        kinds.push_back (entry.kind);
    return kinds;
}

juce::String atomKey (SectionKind kind, bool english) { return juce::String (english ? "atom/en/section/" : "atom/section/") + entryFor (kind).atom; }

juce::String spokenEnglish (const SectionName& section)
{
    juce::String text (entryFor (section.kind).spokenEnglish);
    if (section.number >= 1 && section.number <= 9)
        text << ' ' << englishNumbers[section.number - 1];
    return text;
}

juce::String spokenChinese (const SectionName& section)
{
    auto text = u (entryFor (section.kind).spokenChinese);
    if (section.number >= 1 && section.number <= 9)
        text << u (chineseNumbers[section.number - 1]);
    return text;
}
} // namespace SectionVocabulary

} // namespace tollbell
