/*
 * Turns the generated cues into one preview row per bar. Each cue adds text to its bar: markers go
 * through sectionEntry, and a bar's count-in beats are merged into a single entry. When the click
 * is on, that entry also lists the beats the click sounds in count-in bars. Rows cover a window of
 * bars from the analysis start plus every bar that has cue text, in bar order. For a valid
 * timeline and a bar of 1 or more, each row also gets its tempo and meter text.
 */
#include "cues/CuePreviewRows.h"

#include "locale/UiLocale.h"
#include "support/Utf8.h"

#include "timeline/AnalysisSnapshot.h"

#include <algorithm>
#include <map>
#include <set>

namespace tollbell
{

namespace
{
constexpr int32_t windowBars = 128;

// A marker's cue as the list shows it: "section: verse two", "call: all in", or the marker
// and why it is not spoken.
juce::String sectionEntry (const GeneratedCue& cue, const juce::String& marks)
{
    const bool english = UiLocale::isEnglish();
    const bool call = cue.kind == CueKind::Call;
    if (cue.notSpoken == NotSpoken::no)
    {
        // endsBefore above 0 marks a call said inside its own bar, so the entry names the beat
        // instead of the plain "call:" prefix.
        if (call && cue.endsBefore > 0) // a call inside the bar, by the beat it lies in
            return (english ? "call, beat " + juce::String (cue.beat) + ": " : utf8 ("提示（第") + juce::String (cue.beat) + utf8 ("拍）："))
                   + cue.spokenText + marks;
        return (call ? UiLocale::pick ("call: ", "提示：") : UiLocale::pick ("section: ", "段落：")) + cue.spokenText + marks;
    }

    juce::String why;
    switch (cue.notSpoken)
    {
    case NotSpoken::namesNoSection: why = UiLocale::pick ("names no section and gives no call", "不是段落名，也不是提示"); break;
    case NotSpoken::noBarBefore: why = UiLocale::pick ("no bar before it to speak it in", "之前没有可朗读的小节"); break;
    case NotSpoken::outsideCuedBars:
        // The same endsBefore test decides whether the missing cues belong to the marker's own bar
        // (a call inside it) or to the bar before it.
        why = cue.endsBefore > 0 ? UiLocale::pick ("its bar has no cues", "所在小节不报号")
                                 : UiLocale::pick ("the bar before it has no cues", "前一小节不报号");
        break;
    case NotSpoken::countInFillsBar: why = UiLocale::pick ("the count-in fills the bar before it", "前一小节全是预备拍"); break;
    case NotSpoken::no: break;
    }
    if (english)
        return "marker \"" + cue.label + "\": not spoken (" + why + ")";
    return utf8 ("标记“") + cue.label + utf8 ("”：不朗读（") + why + utf8 ("）");
}

} // namespace

std::vector<CuePreviewRow> buildCuePreviewRows (const std::vector<GeneratedCue>& cues, const ProjectTimeline& timeline,
                                                const ClickTrack::Options& click)
{
    const auto separator = utf8 (" · ");
    const auto mutedMark = utf8 ("（静音）");
    const auto yieldedMark = UiLocale::pick (" (no room)", "（无空位）");
    const auto earlyMark = UiLocale::pick (" (begun a bar early)", "（提前一小节）");

    std::map<int32_t, juce::String> textByBar;
    std::map<int32_t, juce::String> countByBar;
    for (const auto& cue : cues)
    {
        // (a bar number that gives way to a count is silent and marked as giving way)
        const auto marks = cue.yielded ? yieldedMark : ! cue.audible ? mutedMark : cue.beganEarly ? earlyMark : juce::String();
        if (cue.kind == CueKind::CountIn)
        {
            // The count's beats in one entry: "count-in: three four".
            auto& count = countByBar[cue.bar];
            // Beats join with single spaces in cue order, each with its own mark, so two beats
            // give "three four".
            count << (count.isEmpty() ? juce::String() : juce::String (" ")) << cue.spokenText << marks;
            continue;
        }
        const auto text = cue.kind == CueKind::Section || cue.kind == CueKind::Call ? sectionEntry (cue, marks) : cue.spokenText + marks;
        auto& barText = textByBar[cue.bar];
        // Entries in a bar are joined with " · " in the order the cues arrive.
        barText = barText.isEmpty() ? text : barText + separator + text;
    }
    // The beats the click sounds on in the count-in's bars (a pickup's last beats only).
    std::map<int32_t, juce::String> clickByBar;
    if (click.enabled && ! countByBar.empty() && timeline.isValid())
    {
        // This is the highest bar with a count-in, since the map is ordered by bar. A tick past it
        // returns false.
        const auto last = countByBar.rbegin()->first;
        ClickTrack::forEachTick (timeline, click,
                                 [&] (const ClickTrack::Tick& tick)
                                 {
                                     if (tick.bar > last)
                                         return false;
                                     // Only ticks whose part is 0 and that fall in a count-in bar
                                     // are listed, by their beat numbers.
                                     if (tick.part == 0 && countByBar.count (tick.bar) != 0)
                                     {
                                         auto& beats = clickByBar[tick.bar];
                                         beats << (beats.isEmpty() ? juce::String() : juce::String (" ")) << juce::String (tick.beat);
                                     }
                                     return true;
                                 });
    }
    for (const auto& [bar, count] : countByBar)
    {
        // The count-in entry goes after the bar's other entries.
        auto& barText = textByBar[bar];
        auto text = UiLocale::pick ("count-in: ", "预备拍：") + count;
        if (const auto beats = clickByBar.find (bar); beats != clickByBar.end())
            text << separator << UiLocale::pick ("click: ", "节拍器：") << beats->second;
        barText = barText.isEmpty() ? text : barText + separator + text;
    }

    const bool valid = timeline.isValid();
    std::set<int32_t> bars;
    if (valid && timeline.totalBars >= timeline.analysisStartBar)
    {
        // The window is at most 128 bars. With analysisStartBar 5 and totalBars 300 it covers bars
        // 5 to 132; with totalBars 40 it covers bars 5 to 40.
        const auto lastInWindow = std::min<int64_t> (static_cast<int64_t> (timeline.analysisStartBar) + windowBars - 1, timeline.totalBars);
        for (int64_t b = timeline.analysisStartBar; b <= lastInWindow; ++b)
            bars.insert (static_cast<int32_t> (b));
    }
    // Bars with cue text outside the window still get rows.
    for (const auto& entry : textByBar)
        bars.insert (entry.first);

    std::vector<CuePreviewRow> rows;
    rows.reserve (bars.size());
    // The tempo lookup spans the first to the last row bar, with the first clamped to 1. With no
    // bars it spans 1 to 0.
    const TempoAtBarStart tempoAt (timeline.tempoChanges, bars.empty() ? 1 : std::max (1, *bars.begin()), bars.empty() ? 0 : *bars.rbegin());
    const SignatureAtBar signatureAt (timeline.timeSigChanges);
    for (const auto bar : bars)
    {
        CuePreviewRow row;
        row.bar = bar;
        if (const auto text = textByBar.find (bar); text != textByBar.end())
            row.cueText = text->second;

        // If the timeline is invalid or the bar is below 1, tempoMeter stays empty.
        if (valid && bar >= 1)
        {
            const auto& sigs = timeline.timeSigChanges;
            // A bar before the first signature change, or any bar when there are no changes, is
            // shown with a default-constructed TimeSignature.
            const auto sig = (! sigs.empty() && bar >= sigs.front().bar) ? signatureAt.at (bar) : TimeSignature {};
            row.tempoMeter = formatTempoText (tempoAt.at (bar)) + separator + formatTimeSig (sig);
        }
        rows.push_back (std::move (row));
    }
    return rows;
}

} // namespace tollbell
