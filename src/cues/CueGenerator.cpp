/*
 * Builds the spoken cues of a song from a valid ProjectTimeline. These are a bar number for each
 * cued bar and previews of tempo and signature changes in the bar before them. When section
 * options are given, there are also section and call cues from markers, section counts and a
 * count-in. CueBuilder holds the options, the cued bar range, and the bar starts and bar-start
 * tempi worked out once; its passes all add to one cue vector, which is then sorted. The free
 * functions give number words, atom keys and the beats a bar is counted on.
 */
#include "cues/CueGenerator.h"

#include "cues/CallVocabulary.h"
#include "cues/SectionVocabulary.h"
#include "support/Utf8.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tollbell
{

namespace
{
constexpr double sameTempo = 0.01;      // tempi closer than this are equal
constexpr double barStartBeat = 1.01;   // a change at or before this beat starts its bar (as TempoAtBarStart)
constexpr double bigTempoJump = 8.0;    // always announced
constexpr double mediumTempoJump = 0.5; // announced only as the first change of a run

// A bar number is read digit by digit. Each digit's atom key is the prefix followed by the digit
// character, and its spoken text is the words entry at the digit's value.
struct DigitTable
{
    const char* prefix;
    const char* words[10];
};

// Every mode but Tactical reads with the standard words, and every language but English with the
// Chinese ones.
const DigitTable& digitTable (BarReadingMode mode, AnnouncementLanguage language)
{
    static const DigitTable standardEnglish { "atom/en/concise/", { "o", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" } };
    static const DigitTable tacticalEnglish { "atom/en/military/", { "o", "one", "two", "tree", "four", "fife", "six", "seven", "eight", "niner" } };
    static const DigitTable standardChinese { "atom/concise/", { "零", "一", "二", "三", "四", "五", "六", "七", "八", "九" } };
    static const DigitTable tacticalChinese { "atom/military/", { "洞", "幺", "两", "三", "四", "五", "六", "拐", "八", "勾" } };

    const bool tactical = mode == BarReadingMode::Tactical;
    if (language == AnnouncementLanguage::English)
        return tactical ? tacticalEnglish : standardEnglish;
    return tactical ? tacticalChinese : standardChinese;
}

// Only a drop of more than sameTempo counts: going from 120 to 119.995 is no slowdown.
bool isSlowDown (double from, double to) { return from > to + sameTempo; }

// For each tempo entry, the index of its previous entry: the last earlier entry that lies
// before it (earlier bar, or the same bar and a beat more than 0.001 earlier), else 0.
std::vector<size_t> previousEntries (const std::vector<TempoChange>& list)
{
    // Beats within 0.001 of each other in one bar are not before one another: (3, 1.0) is not
    // before (3, 1.0005).
    auto before = [] (const TempoChange& earlier, const TempoChange& entry)
    { return earlier.bar < entry.bar || (earlier.bar == entry.bar && earlier.beatInBar < entry.beatInBar - 0.001); };

    // This order test has no tolerance, unlike before; it only chooses between the linear walk and
    // the quadratic search.
    const bool ordered =
        std::is_sorted (list.begin(), list.end(),
                        [] (const TempoChange& a, const TempoChange& b) { return a.bar < b.bar || (a.bar == b.bar && a.beatInBar < b.beatInBar); });

    // An entry with nothing before it, the first one included, gets index 0.
    std::vector<size_t> previous (list.size(), 0);
    if (ordered)
    {
        // Entries that lie before entry i form a prefix of the list; its end only moves forward.
        size_t prefixEnd = 0;
        // Trace for the entries (1, 1), (3, 1), (3, 1.0005), (4, 1). Entry 2 stops the prefix at
        // 1, since (3, 1) is not before it, and gets 0. Entry 3 moves the prefix to 3 and gets 2.
        for (size_t i = 0; i < list.size(); ++i)
        {
            while (prefixEnd < i && before (list[prefixEnd], list[i]))
                ++prefixEnd;
            previous[i] = prefixEnd > 0 ? prefixEnd - 1 : 0;
        }
        return previous;
    }

    // For unordered lists, each entry gets the nearest earlier index in list order whose entry
    // lies before it, found in quadratic time.
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t j = i; j-- > 0;)
            if (before (list[j], list[i]))
            {
                previous[i] = j;
                break;
            }
    return previous;
}

// The first bar that gets cues: bar 1 when the map has it, else the earliest the timeline
// starts from (never below 1).
int32_t firstCuedBar (const ProjectTimeline& t)
{
    // Example: map bars 2 and 5 with analysisStartBar 4 give bar 2. An empty map gives
    // analysisStartBar, raised to 1. A map with bar 0 and no bar 1 gives 1.
    int32_t smallestMapBar = std::numeric_limits<int32_t>::max();
    for (const auto& entry : t.barSampleMap)
    {
        if (entry.bar == 1)
            return 1;
        smallestMapBar = std::min (smallestMapBar, entry.bar);
    }
    return std::max (1, std::min (std::max (1, t.analysisStartBar), smallestMapBar));
}

// The signature a bar is counted in: a bar before the first signature entry (a pickup)
// has the first entry's.
TimeSignature signatureOfBar (const ProjectTimeline& t, int32_t bar)
{
    // If the first entry is at bar 1 in 6/8, bar 0 is counted in 6/8, whatever timeSignatureAtBar
    // gives it.
    const auto& list = t.timeSigChanges;
    if (! list.empty() && std::none_of (list.begin(), list.end(), [bar] (const TimeSigChange& c) { return c.bar <= bar; }))
        return list.front().signature();
    return t.timeSignatureAtBar (bar);
}

int64_t barEndSample (const ProjectTimeline& t, int32_t bar)
{
    // The last bar ends at the song's end; any other bar ends at the start of the bar after it.
    return bar < t.totalBars ? t.barStartSamples (bar + 1, bar + 1).front() : t.totalSamples;
}

constexpr int32_t mostCountedBeats = 32; // the count's words are the signature numbers a voice holds

struct Announcement
{
    double from;
    double to;
};

// Holds one song's state for a single build() call, which moves its cues out.
class CueBuilder
{
public:
    // The members are set in their declared order: first and last come before tempoAt and
    // barStarts, which read them. The bar starts begin one bar before first, where a count-in bar
    // may lie. last is the custom end bar when one is set, never past totalBars, and may fall
    // below first, leaving no cued bars.
    CueBuilder (const ProjectTimeline& t, BarReadingMode m, const BarCueOptions& b, const PreviewCueOptions& p, AnnouncementLanguage l,
                const std::optional<SectionCueOptions>& s, bool dotted = false)
        : countsDotted (dotted),
          timeline (t),
          mode (m),
          barOptions (b),
          previewOptions (p),
          language (l),
          sectionOptions (s),
          countInBar (s && s->countIn ? countInBarOf (t, b) : std::nullopt),
          first (firstCuedBar (t)),
          last (b.useCustomEndBar ? std::min (t.totalBars, b.customEndBar) : t.totalBars),
          tempoAt (t.tempoChanges, std::max (1, first - 1), std::max (t.totalBars, 1)),
          barStarts (t.barStartSamples (std::max (1, first - 1), std::max (last, 1))),
          barStartsFrom (std::max (1, first - 1)),
          tempoOrdered (isOrderedByBar (t.tempoChanges)),
          sigOrdered (isOrderedByBar (t.timeSigChanges))
    {
    }

    std::vector<GeneratedCue> build()
    {
        // The order matters. detectTempoChanges and collectTimeSigEvents fill announcements and
        // eventBars, which addPreviewCues reads. addSectionCues silences bar numbers that were
        // already added. With fewer than two tempo entries the tempo never changes.
        addBarNumberCues();
        if (timeline.tempoChanges.size() >= 2)
            detectTempoChanges();
        collectTimeSigEvents();
        addPreviewCues();
        if (sectionOptions)
        {
            addSectionCues();
            if (sectionOptions->countIn)
                addCountInCues();
        }

        // Ties on sample and bar fall to the kind's priority. Equal priorities keep the order in
        // which the passes added them, because the sort is stable.
        std::stable_sort (cues.begin(), cues.end(),
                          [] (const GeneratedCue& a, const GeneratedCue& b)
                          {
                              if (a.samplePosition != b.samplePosition)
                                  return a.samplePosition < b.samplePosition;
                              if (a.bar != b.bar)
                                  return a.bar < b.bar;
                              return a.priority < b.priority;
                          });
        return std::move (cues);
    }

private:
    int64_t sampleOfBar (int32_t bar) const
    {
        // Bars outside the precomputed range, such as a call inside a bar past last, fall back to
        // the timeline's own lookup at beat 1.
        const auto index = static_cast<int64_t> (bar) - barStartsFrom;
        if (index >= 0 && index < static_cast<int64_t> (barStarts.size()))
            return barStarts[static_cast<size_t> (index)];
        return timeline.barBeatToSample (bar, 1.0);
    }

    GeneratedCue makeCue (int32_t bar, CueKind kind, juce::String text, juce::String label, juce::StringArray keys, bool audible) const
    {
        GeneratedCue cue;
        cue.bar = bar;
        cue.beat = 1;
        cue.samplePosition = sampleOfBar (bar);
        cue.spokenText = std::move (text);
        cue.label = std::move (label);
        cue.kind = kind;
        // The priority is the kind's enum value unless the caller changes it afterwards.
        cue.priority = static_cast<int32_t> (kind);
        cue.atomKeys = std::move (keys);
        cue.audible = audible;
        return cue;
    }

    void addBarNumberCues()
    {
        const auto& table = digitTable (mode, language);
        // The counter is 64-bit so the loop ends even when last is the largest int32_t. With a
        // custom start bar of 5, bar 5 is said as one and bars 1 to 4 get no number. In English
        // Standard mode bar 12 has the words "one" and "two" joined as its text, the keys
        // atom/en/concise/1 and atom/en/concise/2, and the label "12". A bar that is not announced
        // is still listed, unheard.
        for (int64_t b = first; b <= last; ++b)
        {
            const auto bar = static_cast<int32_t> (b);
            const int64_t n = barOptions.useCustomStartBar ? b + 1 - barOptions.customStartBar : b;
            if (n <= 0)
                continue;

            const auto digits = juce::String (n);
            juce::String text;
            juce::StringArray keys;
            for (auto digit : digits)
            {
                const int value = static_cast<int> (digit - '0');
                text << utf8 (table.words[value]);
                keys.add (juce::String (table.prefix) + juce::String::charToString (digit));
            }
            cues.push_back (makeCue (bar, CueKind::BarNumber, text, digits, keys, barOptions.announceBars));
        }
    }

    // Tempo entries of one bar (all entries when the list is not ordered by bar).
    std::pair<size_t, size_t> tempoEntriesOfBar (int32_t bar) const
    {
        const auto& list = timeline.tempoChanges;
        if (! tempoOrdered)
            return { 0, list.size() };
        // Ordered lists are binary-searched for the bar's entries. Otherwise the whole list is
        // returned, and callers check each entry's bar themselves.
        const auto lo = std::lower_bound (list.begin(), list.end(), bar, [] (const TempoChange& c, int32_t b) { return c.bar < b; });
        const auto hi = std::upper_bound (lo, list.end(), bar, [] (int32_t b, const TempoChange& c) { return b < c.bar; });
        return { static_cast<size_t> (lo - list.begin()), static_cast<size_t> (hi - list.begin()) };
    }

    bool returnsFromSlowDownInside (int32_t bar) const
    {
        // True when an entry after beat 2 drops more than bigTempoJump below the bar's starting
        // tempo. For example, if bar 10 starts at 120 and drops to 100 from beat 3, bar 11's
        // return to 120 is not previewed in bar 10.
        const double atStart = tempoAt.at (bar);
        const auto [lo, hi] = tempoEntriesOfBar (bar);
        for (size_t i = lo; i < hi; ++i)
        {
            const auto& c = timeline.tempoChanges[i];
            if (c.bar == bar && c.beatInBar > 2.0 && c.bpm < atStart - bigTempoJump)
                return true;
        }
        return false;
    }

    void offer (int32_t announceBar, int32_t changeBar, double from, double to)
    {
        // Changes of sameTempo or less, and bars outside the cued range, are ignored.
        if (announceBar < first || announceBar > last || std::abs (to - from) <= sameTempo)
            return;
        if (to > from + sameTempo && changeBar == announceBar + 1 && returnsFromSlowDownInside (announceBar))
            return;

        // Each bar keeps one announcement. A slowdown replaces a speed-up and is never replaced by
        // one. In the same direction, a jump larger by more than sameTempo replaces the stored
        // one; otherwise the first offer stays.
        const auto existing = announcements.find (announceBar);
        if (existing == announcements.end())
        {
            announcements[announceBar] = { from, to };
            return;
        }

        auto& stored = existing->second;
        const bool offerSlows = isSlowDown (from, to);
        const bool storedSlows = isSlowDown (stored.from, stored.to);
        if (offerSlows && ! storedSlows)
            stored = { from, to };
        else if (storedSlows && ! offerSlows)
            return;
        else if (std::abs (to - from) > std::abs (stored.to - stored.from) + sameTempo)
            stored = { from, to };
    }

    void detectTempoChanges()
    {
        const auto& list = timeline.tempoChanges;
        const auto previous = previousEntries (list);

        // Bar-to-bar steps of the bar-start tempo decide which bars start a change: the first step
        // does, and so does every step of bigTempoJump or more. A medium step marks a change as
        // seen without starting one. Small steps alternate: in a long run of them, a start at bar
        // k is followed by starts at k + 3, k + 6 and so on, because the second small step clears
        // seen.
        std::set<int32_t> changeStarts;
        bool seen = false;
        int smallRun = 0;
        for (int64_t b = std::max (first, 2); b <= timeline.totalBars; ++b)
        {
            const auto bar = static_cast<int32_t> (b);
            const double d = std::abs (tempoAt.at (bar) - tempoAt.at (bar - 1));
            if (d <= sameTempo)
                continue;
            if (! seen || d >= bigTempoJump)
            {
                changeStarts.insert (bar);
                seen = true;
                smallRun = 0;
            }
            else if (d >= mediumTempoJump)
            {
                seen = true;
                smallRun = 0;
            }
            else
            {
                seen = smallRun <= 0;
                ++smallRun;
            }
        }

        // An entry inside a bar (after beat 1.01) that jumps bigTempoJump or more from its
        // previous entry also makes its bar a change start.
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].bar >= first && list[i].beatInBar > barStartBeat && std::abs (list[i].bpm - list[previous[i]].bpm) >= bigTempoJump)
                changeStarts.insert (list[i].bar);

        // Entries on the bar line of a change start are offered to the bar before, from that bar's
        // starting tempo to the entry's announcedBpm, and their bar becomes an event bar. The
        // first entry, the opening tempo, is never offered.
        for (size_t i = 1; i < list.size(); ++i)
        {
            const auto& c = list[i];
            if (c.bar >= first && c.bar <= last && c.beatInBar <= barStartBeat && c.bar >= 2 && changeStarts.count (c.bar) > 0)
            {
                offer (c.bar - 1, c.bar, tempoAt.at (c.bar - 1), c.announcedBpm());
                eventBars.insert (c.bar);
            }
        }

        struct MidBar
        {
            double from, to, jump;
        };
        // For each bar this keeps the largest mid-bar jump of bigTempoJump or more. That jump is
        // offered to the bar before but not made an event bar, so addPreviewCues speaks it in its
        // second loop.
        std::map<int32_t, MidBar> midBar;
        for (size_t i = 1; i < list.size(); ++i)
        {
            const auto& c = list[i];
            if (c.bar < first || c.bar > last || c.beatInBar <= barStartBeat)
                continue;
            const double from = list[previous[i]].bpm, to = c.announcedBpm(), jump = std::abs (to - from);
            if (jump < bigTempoJump)
                continue;
            auto kept = midBar.find (c.bar);
            if (kept == midBar.end())
                midBar[c.bar] = { from, to, jump };
            else if (jump > kept->second.jump + sameTempo)
                kept->second = { from, to, jump };
        }
        for (const auto& [bar, m] : midBar)
            if (bar >= 2)
                offer (bar - 1, bar, m.from, m.to);
    }

    void collectTimeSigEvents()
    {
        const auto& list = timeline.timeSigChanges;
        // The first entry is the opening signature and gives no preview. For a bar listed twice,
        // the later entry's signature is kept.
        for (size_t i = 1; i < list.size(); ++i)
        {
            if (list[i].bar < first || list[i].bar > last)
                continue;
            eventBars.insert (list[i].bar);
            recordedSignature[list[i].bar] = list[i].signature();
        }
    }

    // The last signature entry with a bar before b; 4/4 when there is none.
    TimeSignature signatureBefore (int32_t bar) const
    {
        const auto& list = timeline.timeSigChanges;
        if (sigOrdered)
        {
            // lower_bound finds the first entry at the bar or later, so the entry before it is the
            // last one before the bar.
            const auto it = std::lower_bound (list.begin(), list.end(), bar, [] (const TimeSigChange& c, int32_t b) { return c.bar < b; });
            return it == list.begin() ? TimeSignature {} : std::prev (it)->signature();
        }
        TimeSignature result;
        for (const auto& c : list)
            if (c.bar < bar)
                result = c.signature();
        return result;
    }

    GeneratedCue timeSigPreview (int32_t bar, TimeSignature sig) const
    {
        const bool english = language == AnnouncementLanguage::English;
        juce::String text;
        juce::StringArray keys;
        // English reads the numerator first with three atoms, as in "six eight time" for 6/8.
        // Chinese reads the denominator first, 八六拍, with its atoms in the same order. The label is
        // "6/8" in either language.
        if (english)
        {
            text << englishNumberWord (sig.num) << " " << englishNumberWord (sig.den) << " time";
            keys.add ("atom/en/timesig/" + juce::String (sig.num));
            keys.add ("atom/en/timesig/" + juce::String (sig.den));
            keys.add ("atom/en/timesig/beat");
        }
        else
        {
            text << chineseNumber (sig.den) << chineseNumber (sig.num) << utf8 ("拍");
            keys.add (timeSigAtomKey (sig.den, language));
            keys.add (timeSigAtomKey (sig.num, language));
            keys.add ("atom/timesig/beat");
        }
        return makeCue (bar, CueKind::TimeSigPreview, text, formatSignature (sig), keys, previewOptions.announceTimeSigPreview);
    }

    static juce::String formatSignature (TimeSignature sig) { return juce::String (sig.num) + "/" + juce::String (sig.den); }

    GeneratedCue tempoPreview (int32_t bar, const Announcement& a) const
    {
        const bool english = language == AnnouncementLanguage::English;
        juce::String word;
        // The words follow the same rule as tempoPreviewAtomKeys. Equal tempi would give an empty
        // word, but offer never stores them.
        if (a.to > a.from + sameTempo)
            word = english ? juce::String ("fast") : utf8 ("快");
        else if (a.to < a.from - sameTempo)
            word = english ? juce::String ("slow") : utf8 ("慢");
        return makeCue (bar, CueKind::TempoPreview, word, word, tempoPreviewAtomKeys (a.from, a.to, language), previewOptions.announceTempoPreview);
    }

    void addPreviewCues()
    {
        std::set<int32_t> emitted;
        // Event bars are visited in ascending order, and bar 1 has no bar before it. A signature
        // preview is made only when the signature differs from the last one before it, so a
        // repeated 4/4 entry stays silent.
        for (const auto b : eventBars)
        {
            if (b > last || b < 2)
                continue;
            const int32_t a = b - 1;

            if (const auto sig = recordedSignature.find (b); sig != recordedSignature.end() && ! (sig->second == signatureBefore (b)))
                cues.push_back (timeSigPreview (a, sig->second));

            if (const auto announcement = announcements.find (a); announcement != announcements.end())
            {
                cues.push_back (tempoPreview (a, announcement->second));
                emitted.insert (a);
            }
        }

        // Announcements with no event bar after them, such as mid-bar jumps, are emitted here
        // once.
        for (const auto& [a, announcement] : announcements)
            if (emitted.count (a) == 0 && a >= first && a <= last)
                cues.push_back (tempoPreview (a, announcement));
    }

    // Each marker as a section cue, and a cue for each call it gives after it, in the bar
    // before its own, when that bar gets cues (or is the count-in bar); a marker that names
    // no section and gives no call, or whose bar before gets no cues, is listed unspoken with
    // the reason.
    void addSectionCues()
    {
        const bool english = language == AnnouncementLanguage::English;
        // A call alone inside a bar is spoken where it lies; of the other markers that name
        // one bar the later stands.
        std::vector<const TimelineMarker*> standing;
        // Calls inside a bar take their own path and are not collected. Two markers at one bar
        // collapse when they are adjacent in the list once those calls are set aside.
        for (const auto& marker : timeline.markers)
        {
            if (isCallInsideBar (marker))
            {
                addCallsInsideBar (marker);
                continue;
            }
            if (! standing.empty() && standing.back()->bar == marker.bar)
                standing.back() = &marker;
            else
                standing.push_back (&marker);
        }
        for (const auto* standingMarker : standing)
        {
            const auto& marker = *standingMarker;
            const auto section = SectionVocabulary::sectionOf (marker.text);
            const auto calls = CallVocabulary::callsOf (marker.text);
            // A marker that names neither a section nor a call is listed at its own bar with no
            // atoms and no sound.
            if (! section && calls.empty())
            {
                auto cue = makeCue (marker.bar, CueKind::Section, {}, marker.text, {}, false);
                cue.notSpoken = NotSpoken::namesNoSection;
                cues.push_back (std::move (cue));
                continue;
            }

            // Counted into, the section's words go a bar earlier: the bar before is its count.
            const auto countBar = section ? countBarOf (marker.bar) : std::nullopt;
            if (countBar)
                addCountCues (*countBar);
            // A marker at bar 17 is spoken in bar 16, or in bar 15 when bar 16 counts into it. The
            // bar is computed in 64 bits so that subtracting 2 cannot wrap.
            const auto announceBar = static_cast<int64_t> (marker.bar) - (countBar ? 2 : 1);
            const bool inCuedBars = announceBar >= first && announceBar <= last;
            const bool inCountIn = countInBar && announceBar == *countInBar;
            auto add = [&] (CueKind kind, const juce::String& text, const juce::StringArray& keys, bool audible)
            {
                // Some bars leave no room for words: a bar that is itself counted into a section,
                // or a count-in counted from its bar line outside the cued bars. In those cases
                // the cue is listed unspoken at the marker's own bar.
                if ((inCountIn && ! inCuedBars && countInLeavesNoRoom()) || countedBars.count (static_cast<int32_t> (announceBar)) != 0)
                {
                    // Every beat of a count is counted; a marker's words there are spoken only
                    // before its first count, and a count from the bar line leaves them no room.
                    auto cue = makeCue (marker.bar, kind, text, marker.text, {}, false);
                    cue.notSpoken = NotSpoken::countInFillsBar;
                    cues.push_back (std::move (cue));
                    return;
                }
                if (inCuedBars || inCountIn)
                {
                    cues.push_back (makeCue (static_cast<int32_t> (announceBar), kind, text, marker.text, keys, audible));
                    return;
                }
                // Otherwise the cue is unspoken, marked noBarBefore when the marker is at or
                // before the first cued bar and outsideCuedBars otherwise.
                auto cue = makeCue (marker.bar, kind, text, marker.text, {}, false);
                cue.notSpoken = marker.bar <= first ? NotSpoken::noBarBefore : NotSpoken::outsideCuedBars;
                cues.push_back (std::move (cue));
            };

            if (section)
            {
                // The section's word atom comes first, then its number's atoms; for example,
                // section number 2 in English adds atom/en/concise/2.
                juce::StringArray keys { SectionVocabulary::atomKey (section->kind, english) };
                keys.addArray (sectionNumberKeys (section->number));
                add (CueKind::Section, english ? SectionVocabulary::spokenEnglish (*section) : SectionVocabulary::spokenChinese (*section), keys,
                     sectionOptions->announceSections);
            }
            // Each call becomes its own cue, placed by the same rules as the section's.
            for (const auto call : calls)
                add (CueKind::Call, english ? CallVocabulary::spokenEnglish (call) : CallVocabulary::spokenChinese (call),
                     { CallVocabulary::atomKey (call, english) }, sectionOptions->announceCalls);
        }
    }

    bool isCallInsideBar (const TimelineMarker& marker) const
    {
        // A marker whose beat maps onto its bar's first sample counts as on the bar line, even
        // when isOnBarLine says otherwise.
        return ! marker.isOnBarLine() && ! SectionVocabulary::sectionOf (marker.text) && ! CallVocabulary::callsOf (marker.text).empty()
               && timeline.barBeatToSample (marker.atBar, marker.atBeat) > sampleOfBar (marker.atBar);
    }

    // A call inside a bar: its cue belongs to the bar it lies in, after that bar's warnings,
    // and its words must have ended by its marker's sample (the render places them as late
    // as they fit, or begins them in the bar before).
    void addCallsInsideBar (const TimelineMarker& marker)
    {
        const bool english = language == AnnouncementLanguage::English;
        const auto at = timeline.barBeatToSample (marker.atBar, marker.atBeat);
        for (const auto call : CallVocabulary::callsOf (marker.text))
        {
            const auto text = english ? CallVocabulary::spokenEnglish (call) : CallVocabulary::spokenChinese (call);
            const bool inCuedBars = marker.atBar >= first && marker.atBar <= last;
            auto cue = makeCue (marker.atBar, CueKind::Call, text, marker.text,
                                inCuedBars ? juce::StringArray { CallVocabulary::atomKey (call, english) } : juce::StringArray {},
                                inCuedBars && sectionOptions->announceCalls);
            // The cue keeps the whole beat (3.5 gives 3) and uses its marker's sample as both
            // position and endsBefore; its priority is the tempo preview's. Outside the cued bars
            // it is listed silent, with no atoms.
            cue.beat = static_cast<int32_t> (std::floor (marker.atBeat));
            cue.samplePosition = at;
            cue.endsBefore = at;
            cue.priority = static_cast<int32_t> (CueKind::TempoPreview);
            if (! inCuedBars)
                cue.notSpoken = NotSpoken::outsideCuedBars;
            cues.push_back (std::move (cue));
        }
    }

    // The atoms of a section's number, said whole: a digit word up to nine, the number
    // words above (English: the word itself up to 32, then its tens and its digit, as in
    // "forty" "two"; Chinese: 十二, 二十一). None for no number.
    juce::StringArray sectionNumberKeys (int number) const
    {
        // Examples: 7 gives atom/en/concise/7 or atom/concise/7. 21 gives atom/en/timesig/21 or
        // atom/timesig/21. 40 gives atom/en/timesig/40. 42 in English gives atom/en/timesig/40 and
        // atom/en/concise/2. Numbers outside 1 to 99 give nothing.
        if (number < 1 || number > 99)
            return {};
        if (number <= 9)
            return { juce::String (digitTable (BarReadingMode::Standard, language).prefix) + juce::String (number) };
        if (language != AnnouncementLanguage::English)
            return { timeSigAtomKey (number, language) };
        if (number <= 32 || number % 10 == 0)
            return { "atom/en/timesig/" + juce::String (number) };
        return { "atom/en/timesig/" + juce::String (number / 10 * 10), "atom/en/concise/" + juce::String (number % 10) };
    }

    // Whether the count-in bar is counted from its bar line.
    bool countInLeavesNoRoom() const
    {
        if (! countInBar)
            return false;
        const auto beats = countInBeats (timeline, *countInBar);
        // True when the count-in's first counted beat falls at or before the bar's start sample. A
        // pickup counted back from its end leaves room before its first beat.
        return ! beats.empty() && beats.front().sample <= sampleOfBar (*countInBar);
    }

    // The bar a section at `sectionBar` is counted into on: the bar before it, when the
    // sections are counted into, that bar gets cues and is whole (every beat of its signature,
    // counted from its bar line), and it is not the count-in bar.
    std::optional<int32_t> countBarOf (int32_t sectionBar) const
    {
        if (! sectionOptions || ! sectionOptions->countSections)
            return std::nullopt;
        const auto bar = static_cast<int64_t> (sectionBar) - 1;
        if (bar < first || bar > last || (countInBar && bar == *countInBar))
            return std::nullopt;
        const auto beats = countInBeats (timeline, static_cast<int32_t> (bar));
        const auto sig = signatureOfBar (timeline, static_cast<int32_t> (bar));
        // A whole bar has one beat per signature beat, the first on the bar line. A 4/4 bar two
        // beats long has only beats 3 and 4, so nothing is counted into it.
        if (beats.empty() || static_cast<int32_t> (beats.size()) != sig.num || beats.front().sample != sampleOfBar (static_cast<int32_t> (bar)))
            return std::nullopt;
        return static_cast<int32_t> (bar);
    }

    // A section's count: the count-in's numbers on the bar's beats; the bar's own number
    // gives way to them (listed).
    void addCountCues (int32_t bar)
    {
        // A second section counted into the same bar adds nothing. The bar's audible number is
        // silenced and marked yielded, so it stays listed.
        if (! countedBars.insert (bar).second)
            return;
        for (auto& cue : cues)
            if (cue.kind == CueKind::BarNumber && cue.bar == bar && cue.audible)
            {
                cue.audible = false;
                cue.yielded = true;
            }
        addCountCuesOn (bar, countsDotted);
    }

    // One number per beat of the count-in bar, on the beat's sample.
    void addCountInCues()
    {
        if (countInBar)
            addCountCuesOn (*countInBar);
    }

    // `dotted`: 6/8, 9/8 and 12/8 counted on the dotted quarter, as the click counts them
    // when so set ("one, two" in 6/8, on its first and fourth eighths).
    void addCountCuesOn (int32_t bar, bool dotted = false)
    {
        const bool english = language == AnnouncementLanguage::English;
        auto beats = countInBeats (timeline, bar);
        // Only a full compound bar is regrouped: 6/8 with all six eighths keeps the first and
        // fourth, numbered 1 and 2. A partial bar keeps its eighths.
        if (const auto grid = ClickTrack::gridFor (signatureOfBar (timeline, bar), dotted);
            grid.length > 1.0 && static_cast<int32_t> (beats.size()) == grid.beats * 3)
        {
            std::vector<CountedBeat> dottedBeats;
            for (size_t i = 0; i < beats.size(); i += 3)
                dottedBeats.push_back ({ static_cast<int32_t> (i / 3 + 1), beats[i].sample });
            beats = std::move (dottedBeats);
        }
        for (const auto& beat : beats)
        {
            // Count cues are always audible and sit on their beat's sample. Their numbers never
            // pass mostCountedBeats, because countInBeats enforces that limit.
            auto cue =
                makeCue (bar, CueKind::CountIn, english ? englishNumberWord (beat.number) : chineseNumber (beat.number), juce::String (beat.number),
                         { english ? "atom/en/timesig/" + juce::String (beat.number) : timeSigAtomKey (beat.number, language) }, true);
            cue.beat = beat.number;
            cue.samplePosition = beat.sample;
            cues.push_back (std::move (cue));
        }
    }

    const bool countsDotted; // a section's count on the dotted quarter in compound metres
    const ProjectTimeline& timeline;
    const BarReadingMode mode;
    const BarCueOptions barOptions;
    const PreviewCueOptions previewOptions;
    const AnnouncementLanguage language;
    const std::optional<SectionCueOptions> sectionOptions;
    const std::optional<int32_t> countInBar; // when the count-in is on and the timeline has the bar
    const int32_t first;
    const int32_t last;
    // Holds the tempo at each bar's start, from the bar before first up to totalBars.
    const TempoAtBarStart tempoAt;
    const std::vector<int64_t> barStarts;
    // The bar whose start is barStarts[0].
    const int32_t barStartsFrom;
    const bool tempoOrdered;
    const bool sigOrdered;

    std::vector<GeneratedCue> cues;
    // Keyed by the bar the preview is spoken in, with at most one per bar (see offer).
    std::map<int32_t, Announcement> announcements;
    // Bars with a tempo change on their bar line or a later signature entry, kept in ascending
    // order.
    std::set<int32_t> eventBars;
    std::map<int32_t, TimeSignature> recordedSignature;
    std::set<int32_t> countedBars; // the bars counted into a section
};
} // namespace

juce::String englishNumberWord (int32_t n)
{
    static const char* words[] = { "one",  "two", "three",  "four",   "five",     "six",      "seven",   "eight",
                                   "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen" };
    // 1 to 16 are given as words and anything else as digits, so 24 gives "24".
    if (n >= 1 && n <= 16)
        return words[n - 1];
    return juce::String (n);
}

// Uses the same range as englishNumberWord, so 12 gives 十二 and 20 gives "20".
juce::String chineseNumber (int32_t n)
{
    static const char* words[] = { "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二", "十三", "十四", "十五", "十六" };
    if (n >= 1 && n <= 16)
        return utf8 (words[n - 1]);
    return juce::String (n);
}

juce::StringArray tempoPreviewAtomKeys (double fromBpm, double toBpm, AnnouncementLanguage language)
{
    const bool english = language == AnnouncementLanguage::English;
    // Tempi within sameTempo of each other get no key.
    if (toBpm > fromBpm + sameTempo)
        return { english ? "atom/en/tempo/fast" : "atom/tempo/fast" };
    if (toBpm < fromBpm - sameTempo)
        return { english ? "atom/en/tempo/slow" : "atom/tempo/slow" };
    return {};
}

// The language is not used, so count numbers and Chinese section numbers share these keys.
juce::String timeSigAtomKey (int32_t n, AnnouncementLanguage) { return "atom/timesig/" + juce::String (n); }

std::vector<GeneratedCue> generateCues (const ProjectTimeline& timeline, BarReadingMode mode, const BarCueOptions& barOptions,
                                        const PreviewCueOptions& previewOptions, AnnouncementLanguage language)
{
    // Without section options, no section, call or count cues are made.
    if (! timeline.isValid())
        return {};
    return CueBuilder (timeline, mode, barOptions, previewOptions, language, std::nullopt).build();
}

std::vector<GeneratedCue> generateCues (const ProjectTimeline& timeline, const RenderSettings& settings)
{
    if (! timeline.isValid())
        return {};
    // Section counts go on the dotted quarter only when the click is on and set to click dotted.
    return CueBuilder (timeline, settings.mode, settings.bars, settings.previews, settings.language, settings.sections,
                       settings.click.enabled && settings.click.dottedCompound)
        .build();
}

std::optional<int32_t> countInBarOf (const ProjectTimeline& timeline, const BarCueOptions& barOptions)
{
    if (! timeline.isValid())
        return std::nullopt;
    const auto first = firstCuedBar (timeline);
    const auto firstCounted = barOptions.useCustomStartBar ? std::max (first, barOptions.customStartBar) : first;
    if (firstCounted > timeline.totalBars || (barOptions.useCustomEndBar && firstCounted > barOptions.customEndBar))
        return std::nullopt;

    // earliest is the lowest mapped bar with a non-negative sample, never above 1. With first
    // counted bar 1, a map holding bar 0 at sample 0 gives count-in bar 0 when countInBeats finds
    // beats there, while a map starting at bar 1 gives none. A custom start of 5 gives bar 4.
    int32_t earliest = 1;
    for (const auto& entry : timeline.barSampleMap)
        if (entry.sample >= 0)
            earliest = std::min (earliest, entry.bar);
    const auto bar = firstCounted - 1;
    if (bar < earliest || countInBeats (timeline, bar).empty())
        return std::nullopt;
    return bar;
}

std::vector<CountedBeat> countInBeats (const ProjectTimeline& timeline, int32_t bar)
{
    std::vector<CountedBeat> beats;
    // The last bar and any bar past it get no beats. Neither do signatures of more than
    // mostCountedBeats beats or a tempo that is not positive.
    if (! timeline.isValid() || bar >= timeline.totalBars)
        return beats;
    const auto sig = signatureOfBar (timeline, bar);
    const double bpm = TempoAtBarStart::walk (timeline.tempoChanges, bar);
    if (sig.num < 1 || sig.num > mostCountedBeats || sig.den < 1 || ! (bpm > 0.0))
        return beats;

    const auto start = timeline.barStartSamples (bar, bar).front();
    const auto end = barEndSample (timeline, bar);
    const double beatLength = secondsPerBeat (sig.den, bpm) * timeline.sampleRate;
    const double length = static_cast<double> (end - start);
    // An empty bar, or a beat shorter than one sample, gives no beats.
    if (end <= start || ! (beatLength >= 1.0))
        return beats;

    // A bar at least num - 0.5 beats long is whole: a 4/4 bar of 3.5 beats or more gets all four
    // beats.
    if (length >= (static_cast<double> (sig.num) - 0.5) * beatLength)
    {
        // The timeline's own beats; a pickup before the first signature entry, which the
        // map reads in 4/4, has its bar divided in the signature it is counted in.
        const bool mapped = timeline.timeSignatureAtBar (bar) == sig;
        for (int32_t k = 1; k <= sig.num; ++k)
            beats.push_back ({ k, mapped ? timeline.barBeatToSample (bar, static_cast<double> (k))
                                         : start + roundToInt64 (static_cast<double> (k - 1) * length / static_cast<double> (sig.num)) });
        return beats;
    }
    // A shorter bar keeps its last beats, counted back from its end. A 4/4 bar two beats long gets
    // beats 3 and 4, two beats and one beat before its end, and no beat is placed before the bar's
    // start.
    const auto present = std::clamp<int64_t> (roundToInt64 (length / beatLength), 1, sig.num);
    for (int64_t j = 0; j < present; ++j)
    {
        const auto sample = end - roundToInt64 (static_cast<double> (present - j) * beatLength);
        beats.push_back ({ static_cast<int32_t> (sig.num - present + 1 + j), std::max (start, sample) });
    }
    return beats;
}

} // namespace tollbell
