/*
 * Recognises arrangement calls in marker text and gives each call's atom key and spoken words, all
 * from one static table of 32 rows built on first use. callsOf cuts the text into parts with
 * partsOf, lets SectionVocabulary claim a first part that names a section, and matches each
 * remaining part exactly against every row's spellings once SectionVocabulary::normalisedText has
 * folded it. The per-kind lookups search the same table by kind.
 */
#include "cues/CallVocabulary.h"

#include "cues/SectionVocabulary.h"

#include <array>

namespace tollbell
{

namespace
{
// The table's words and spellings are UTF-8 bytes, and the Chinese ones are not ASCII, so they
// become juce::String through fromUTF8.
juce::String u (const char* text) { return juce::String::fromUTF8 (text); }

struct Entry
{
    // The table holds each kind in exactly one row, in the enum's order, so entryFor's first match
    // is that kind's row.
    CallKind kind;
    // The atom's name (atom/en/call/NAME, atom/call/NAME), or a section word's atom key
    // ending ("section/build") when the call is said with that word.
    const char* atom;
    const char* spokenEnglish;
    const char* spokenChinese;
    // The spellings that name it in markers (lower case, punctuation read as spaces).
    std::initializer_list<const char*> spellings;
};

// The vocabulary, one row per call.
const std::array<Entry, 32>& vocabulary()
{
    // callNamedBy compares spellings exactly with the normalised part and takes the first row that
    // holds one. A spelling written here with capitals or punctuation would never match, and a
    // spelling given to two rows would go to the earlier row.
    static const std::array<Entry, 32> table { {
        { CallKind::AllIn, "allin", "all in", "全体进", { "all in", "everyone in", "everybody in", "full band", "tutti", "全体进", "全体" } },
        { CallKind::Build, "section/build", "build", "渐强", { "build", "build up", "crescendo", "渐强" } },
        { CallKind::DrumsIn, "drumsin", "drums in", "鼓进", { "drums in", "drum in", "鼓进" } },
        { CallKind::DrumsOut, "drumsout", "drums out", "鼓停", { "drums out", "drum out", "no drums", "鼓停" } },
        { CallKind::BassIn, "bassin", "bass in", "贝斯进", { "bass in", "贝斯进" } },
        { CallKind::BassOut, "bassout", "bass out", "贝斯停", { "bass out", "no bass", "贝斯停" } },
        { CallKind::BandOut, "bandout", "band out", "全体停", { "band out", "everyone out", "everybody out", "全体停" } },
        { CallKind::Break, "section/break", "break", "停顿", { "break", "停顿" } },
        { CallKind::Stop, "stop", "stop", "停", { "stop", "stops", "full stop", "停" } },
        { CallKind::Hits, "hits", "hits", "重音", { "hits", "hit", "stabs", "accents", "重音" } },
        { CallKind::Hold, "hold", "hold", "保持", { "hold", "fermata", "hold it", "保持", "延长" } },
        { CallKind::Softly, "softly", "softly", "轻声", { "softly", "soft", "down", "quiet", "quietly", "bring it down", "轻声", "轻" } },
        { CallKind::LastTime, "lasttime", "last time", "最后一遍", { "last time", "最后一遍" } },
        { CallKind::OneMoreTime, "onemoretime", "one more time", "再来一遍", { "one more time", "once more", "again", "再来一遍" } },
        { CallKind::BigEnding, "bigending", "big ending", "大结尾", { "big ending", "big finish", "大结尾" } },
        { CallKind::KeyChange, "keychange", "key change", "转调", { "key change", "modulate", "modulation", "转调" } },
        { CallKind::KeyChangeUp, "keychangeup", "key change up", "升调", { "key change up", "modulate up", "key up", "升调" } },
        { CallKind::KeyChangeDown, "keychangedown", "key change down", "降调", { "key change down", "modulate down", "key down", "降调" } },
        { CallKind::HalfTime, "halftime", "half time", "半速", { "half time", "halftime", "half feel", "半速" } },
        { CallKind::DoubleTime, "doubletime", "double time", "倍速", { "double time", "doubletime", "倍速" } },
        { CallKind::ACappella, "acappella", "a cappella", "清唱", { "a cappella", "acappella", "a capella", "清唱" } },
        { CallKind::Drums, "drums", "drums", "鼓", { "drums", "drum", "鼓" } },
        { CallKind::Bass, "bass", "bass", "贝斯", { "bass", "贝斯" } },
        { CallKind::Guitar, "guitar", "guitar", "吉他", { "guitar", "guitars", "吉他" } },
        { CallKind::Keys, "keys", "keys", "键盘", { "keys", "keyboard", "keyboards", "piano", "键盘" } },
        { CallKind::Vocals, "vocals", "vocals", "人声", { "vocals", "vocal", "vox", "人声" } },
        { CallKind::Horns, "horns", "horns", "铜管", { "horns", "horn", "brass", "铜管" } },
        { CallKind::WatchMe, "watchme", "watch me", "看我", { "watch me", "watch the leader", "watch", "看我" } },
        { CallKind::Tag, "section/tag", "tag", "尾句", { "tag", "尾句" } },
        { CallKind::Vamp, "section/vamp", "vamp", "循环", { "vamp", "循环" } },
        { CallKind::Repeat, "repeat", "repeat", "重复", { "repeat", "重复" } },
        { CallKind::Drop, "section/drop", "drop", "高潮", { "drop", "高潮" } },
    } };
    return table;
}

const Entry& entryFor (CallKind kind)
{
    for (const auto& entry : vocabulary())
        if (entry.kind == kind)
            return entry;
    // A kind with no row, such as a value cast from outside the enum, gets the first row's entry,
    // AllIn's.
    return vocabulary().front();
}

// The call a whole part names, or nothing.
std::optional<CallKind> callNamedBy (const juce::String& part)
{
    // A part of only spaces or punctuation normalises to nothing and names no call.
    const auto text = SectionVocabulary::normalisedText (part);
    if (text.isEmpty())
        return std::nullopt;
    // For example, "Everyone In" folds to "everyone in", which is among the AllIn row's spellings.
    for (const auto& entry : vocabulary())
        for (const auto* spelling : entry.spellings)
            if (text == u (spelling))
                return entry.kind;
    return std::nullopt;
}

bool isPartSeparator (juce::juce_wchar c)
{
    // Besides the ASCII set, dashes and full-width or ideographic punctuation also split, so
    // full-width punctuation separates as its ASCII form does. A hyphen splits too: "drums-in" is
    // read as the parts "drums" and "in", never as the spelling "drums in".
    return juce::String ("-/(),:;|+&[]").containsChar (c) || c == 0x2013 || c == 0x2014 || c == 0xFF08 || c == 0xFF09 || c == 0xFF0C || c == 0xFF1A
           || c == 0xFF1B || c == 0xFF0F || c == 0x3001;
}

// The text's parts between separators, empty ones left out.
juce::StringArray partsOf (const juce::String& text)
{
    juce::StringArray parts;
    juce::String part;
    for (auto c : text)
    {
        if (isPartSeparator (c))
        {
            // Each part is trimmed and empty parts are dropped, so "Chorus -- Build" gives two
            // parts, not three.
            if (part.trim().isNotEmpty())
                parts.add (part.trim());
            part.clear();
            continue;
        }
        part += juce::String::charToString (c);
    }
    if (part.trim().isNotEmpty())
        parts.add (part.trim());
    return parts;
}
} // namespace

namespace CallVocabulary
{
// Only the first part may be taken as a section's. For "Chorus (Build)" the parts are "Chorus" and
// "Build": the first is skipped as a section and the second gives Build. Parts that name nothing
// are passed over, and a call named twice is returned twice.
std::vector<CallKind> callsOf (const juce::String& markerText)
{
    const auto parts = partsOf (markerText);
    std::vector<CallKind> calls;
    for (int i = 0; i < parts.size(); ++i)
    {
        // The first part is the section's when it names one.
        if (i == 0 && SectionVocabulary::sectionOf (parts[0]))
            continue;
        if (const auto call = callNamedBy (parts[i]))
            calls.push_back (*call);
    }
    return calls;
}

std::vector<CallKind> allKinds()
{
    std::vector<CallKind> kinds;
    for (const auto& entry : vocabulary())
        kinds.push_back (entry.kind);
    return kinds;
}

// Build's atom is "section/build", giving "atom/en/section/build" in English and
// "atom/section/build" otherwise. AllIn's "allin" becomes "atom/en/call/allin" or
// "atom/call/allin".
juce::String atomKey (CallKind kind, bool english)
{
    const juce::String atom (entryFor (kind).atom);
    const auto name = atom.startsWith ("section/") ? atom : "call/" + atom;
    return (english ? "atom/en/" : "atom/") + name;
}

// The English words are ASCII and go to juce::String as they are; the Chinese ones go through
// fromUTF8.
juce::String spokenEnglish (CallKind kind) { return entryFor (kind).spokenEnglish; }

juce::String spokenChinese (CallKind kind) { return u (entryFor (kind).spokenChinese); }
} // namespace CallVocabulary

} // namespace tollbell
