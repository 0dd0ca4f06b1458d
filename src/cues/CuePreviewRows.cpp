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

} // namespace

std::vector<CuePreviewRow> buildCuePreviewRows (const std::vector<GeneratedCue>& cues, const ProjectTimeline& timeline)
{
    const auto separator = utf8 (" · ");
    const auto mutedMark = utf8 ("（静音）");
    const auto yieldedMark = UiLocale::pick (" (no room)", "（无空位）");

    std::map<int32_t, juce::String> textByBar;
    for (const auto& cue : cues)
    {
        auto text = ! cue.audible ? cue.spokenText + mutedMark : cue.yielded ? cue.spokenText + yieldedMark : cue.spokenText;
        auto& barText = textByBar[cue.bar];
        barText = barText.isEmpty() ? text : barText + separator + text;
    }

    const bool valid = timeline.isValid();
    std::set<int32_t> bars;
    if (valid && timeline.totalBars >= timeline.analysisStartBar)
    {
        const auto lastInWindow = std::min<int64_t> (static_cast<int64_t> (timeline.analysisStartBar) + windowBars - 1, timeline.totalBars);
        for (int64_t b = timeline.analysisStartBar; b <= lastInWindow; ++b)
            bars.insert (static_cast<int32_t> (b));
    }
    for (const auto& entry : textByBar)
        bars.insert (entry.first);

    std::vector<CuePreviewRow> rows;
    rows.reserve (bars.size());
    const TempoAtBarStart tempoAt (timeline.tempoChanges, bars.empty() ? 1 : std::max (1, *bars.begin()), bars.empty() ? 0 : *bars.rbegin());
    for (const auto bar : bars)
    {
        CuePreviewRow row;
        row.bar = bar;
        if (const auto text = textByBar.find (bar); text != textByBar.end())
            row.cueText = text->second;

        if (valid && bar >= 1)
        {
            const auto& sigs = timeline.timeSigChanges;
            const auto sig = (! sigs.empty() && bar >= sigs.front().bar) ? timeline.timeSignatureAtBar (bar) : TimeSignature {};
            row.tempoMeter = formatTempoText (tempoAt.at (bar)) + separator + formatTimeSig (sig);
        }
        rows.push_back (std::move (row));
    }
    return rows;
}

} // namespace tollbell
