#include "cues/SectionVocabulary.h"

#include <array>
#include <cstring>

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
        { SectionKind::Intro, "intro", "intro", "\xe5\x89\x8d\xe5\xa5\x8f", { "intro", "prelude" }, { "\xe5\x89\x8d\xe5\xa5\x8f" } },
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
        { SectionKind::Ending, "ending", "ending", "\xe7\xbb\x93\xe5\xb0\xbe", { "ending", "end", "fine", "final" }, { "\xe7\xbb\x93\xe5\xb0\xbe" } },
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

const char* const englishOnes[] = { "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" };
const char* const englishTeens[] = { "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen" };
const char* const englishTens[] = { "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" };
const char* const chineseDigits[] = { "\xe4\xb8\x80", "\xe4\xba\x8c", "\xe4\xb8\x89", "\xe5\x9b\x9b", "\xe4\xba\x94",
                                      "\xe5\x85\xad", "\xe4\xb8\x83", "\xe5\x85\xab", "\xe4\xb9\x9d" };
const char* const chineseTen = "\xe5\x8d\x81";
const char* const romanNumbers[] = { "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix" };

// Words a musician writes before a section word without changing which section it is: an
// instrument ("Sax Solo", "Lead Guitar Solo", "吉他独奏") or "final"/"last" ("Final
// Chorus"). At most two of them.
const char* const englishQualifiers[] = { "sax",      "saxophone", "guitar",   "piano",    "keys",     "keyboard", "keyboards",  "organ",
                                          "synth",    "bass",      "drum",     "drums",    "violin",   "fiddle",   "cello",      "trumpet",
                                          "horn",     "horns",     "brass",    "string",   "strings",  "flute",    "harmonica",  "vocal",
                                          "vocals",   "vox",       "lead",     "rhythm",   "acoustic", "electric", "percussion", "banjo",
                                          "mandolin", "ukulele",   "clarinet", "trombone", "harp",     "steel",    "final",      "last" };
const char* const chineseQualifiers[] = { "\xe5\x90\x89\xe4\xbb\x96" /* guitar */, "\xe8\x90\xa8\xe5\x85\x8b\xe6\x96\xaf" /* sax */,
                                          "\xe9\x92\xa2\xe7\x90\xb4" /* piano */,  "\xe8\xb4\x9d\xe6\x96\xaf" /* bass */,
                                          "\xe9\x94\xae\xe7\x9b\x98" /* keys */,   "\xe9\xbc\x93" /* drums */,
                                          "\xe5\xb0\x8f\xe6\x8f\x90\xe7\x90\xb4" /* violin */ };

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

// The Chinese numeral at the start of `text` (一 .. 九十九: 十, 十二, 二十, 二十一) and how
// many characters it takes; {0, 0} when there is none.
std::pair<int, int> chineseNumeralAt (const juce::String& text)
{
    auto digitAt = [&text] (int i)
    {
        for (int d = 0; d < 9; ++d)
            if (text.substring (i, i + 1) == u (chineseDigits[d]))
                return d + 1;
        return 0;
    };
    const bool tenAt0 = text.substring (0, 1) == u (chineseTen);
    const int first = digitAt (0);
    if (tenAt0)
        return { 10 + digitAt (1), digitAt (1) > 0 ? 2 : 1 };
    if (first == 0)
        return { 0, 0 };
    if (text.substring (1, 2) != u (chineseTen))
        return { first, 1 };
    const int ones = digitAt (2);
    return { first * 10 + ones, ones > 0 ? 3 : 2 };
}

// The number a token names and whether it is one: 1-99 in digits, with one letter after
// it ("1a", "2b": the first and second halves of a verse are still that verse), a Roman
// numeral I-IX, or a Chinese numeral. A number of 100 or more is one, but is not spoken (0).
std::optional<int> numberOf (const juce::String& token, bool romanAllowed)
{
    int digits = 0;
    while (digits < token.length() && token[digits] >= '0' && token[digits] <= '9')
        ++digits;
    if (digits > 0)
    {
        const auto rest = token.substring (digits);
        if (! (rest.isEmpty() || (rest.length() == 1 && rest[0] >= 'a' && rest[0] <= 'z')))
            return std::nullopt;
        const auto n = token.substring (0, std::min (digits, 9)).getLargeIntValue();
        return n >= 1 && n <= 99 ? static_cast<int> (n) : 0;
    }
    for (int i = 0; i < 9; ++i)
        if (romanAllowed && token == romanNumbers[i])
            return i + 1;
    if (const auto [n, length] = chineseNumeralAt (token); length > 0 && length == token.length())
        return n;
    return std::nullopt;
}

// What follows a section word gives its number: nothing (0), a number token after a
// separator, or anything else after a separator (0). An English word must end there or
// take a number straight after it ("verse1", "verse12"); a Chinese word may run on into
// other characters and takes a number in digits or Chinese straight after it ("主歌二",
// "副歌十二").
std::optional<int> numberAfter (const juce::String& rest, bool chinese)
{
    if (rest.isEmpty())
        return 0;
    if (rest[0] == ' ')
        return numberOf (rest.substring (1).upToFirstOccurrenceOf (" ", false, false), true).value_or (0);
    if (chinese)
    {
        if (const auto [n, length] = chineseNumeralAt (rest); length > 0)
            return n;
        int digits = 0;
        while (digits < rest.length() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        return digits == 0 ? 0 : numberOf (rest.substring (0, digits), false).value_or (0);
    }
    if (! (rest[0] >= '0' && rest[0] <= '9'))
        return std::nullopt; // "versed", "chorusline": another word
    return numberOf (rest.upToFirstOccurrenceOf (" ", false, false), false);
}

// The section the text names from its start, by the longest section word there.
std::optional<SectionName> sectionAtStart (const juce::String& text)
{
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

// The text after one qualifier at its start ("guitar solo" -> "solo"), or nothing.
std::optional<juce::String> afterQualifier (const juce::String& text)
{
    for (const auto* word : englishQualifiers)
        if (text.startsWith (juce::String (word) + " "))
            return text.substring (static_cast<int> (std::strlen (word)) + 1);
    for (const auto* word : chineseQualifiers)
        if (const auto w = u (word); text.startsWith (w))
            return text.substring (w.length()).trimStart();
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
    // One or two qualifiers before a section word name that section ("Final Chorus" is a
    // chorus, though "Final" alone is the ending).
    auto rest = afterQualifier (text);
    for (int more = 0; rest && more < 2; ++more)
    {
        if (const auto section = sectionAtStart (*rest))
            return section;
        rest = afterQualifier (*rest);
    }
    return sectionAtStart (text);
}

juce::String normalisedText (const juce::String& markerText) { return normalised (markerText); }

std::vector<SectionKind> allKinds()
{
    std::vector<SectionKind> kinds;
    for (const auto& entry : vocabulary())
        kinds.push_back (entry.kind);
    return kinds;
}

juce::String atomKey (SectionKind kind, bool english) { return juce::String (english ? "atom/en/section/" : "atom/section/") + entryFor (kind).atom; }

juce::String numberEnglish (int n)
{
    if (n < 1 || n > 99)
        return {};
    if (n < 10)
        return englishOnes[n - 1];
    if (n < 20)
        return englishTeens[n - 10];
    juce::String text (englishTens[n / 10 - 2]);
    if (n % 10 != 0)
        text << ' ' << englishOnes[n % 10 - 1];
    return text;
}

juce::String numberChinese (int n)
{
    if (n < 1 || n > 99)
        return {};
    if (n < 10)
        return u (chineseDigits[n - 1]);
    juce::String text;
    if (n / 10 > 1)
        text << u (chineseDigits[n / 10 - 1]);
    text << u (chineseTen);
    if (n % 10 != 0)
        text << u (chineseDigits[n % 10 - 1]);
    return text;
}

juce::String spokenEnglish (const SectionName& section)
{
    juce::String text (entryFor (section.kind).spokenEnglish);
    if (const auto number = numberEnglish (section.number); number.isNotEmpty())
        text << ' ' << number;
    return text;
}

juce::String spokenChinese (const SectionName& section) { return u (entryFor (section.kind).spokenChinese) + numberChinese (section.number); }
} // namespace SectionVocabulary

} // namespace tollbell
