#include "cues/CuePlacement.h"

#include <algorithm>
#include <cmath>

namespace tollbell::CuePlacement
{

namespace
{
constexpr double fitStretch = 1.35;
constexpr double clipStretch = static_cast<double> (1.35f);

int64_t fadeLengthFor (double ms, double rate)
{
    const auto n = roundToInt64 (ms * rate / 1000.0);
    return n < 2 ? 1 : n;
}

// The bar being placed: its words' lengths as they are shaped, on a grid of slots, one
// slot a word.
class BarLayout
{
public:
    BarLayout (const Bar& b)
        : bar (b),
          length (b.next - b.start),
          last (std::max (b.start, b.next - 1)),
          lengths (b.words.size()),
          silent (b.words.size()),
          gaveWay (b.words.size()),
          shaping (b.words.size())
    {
        for (size_t i = 0; i < b.words.size(); ++i)
        {
            lengths[i] = b.words[i].length;
            silent[i] = b.words[i].silent;
        }
        // In Chinese, following words are kept out of the grid and placed after it.
        gridWords = b.words.size();
        if (! b.english)
            while (gridWords > 0 && b.words[gridWords - 1].follows)
                --gridWords;
    }

    BarPlacement place (const Timing& timing)
    {
        BarPlacement result;
        const auto n = gridWords;
        if (lengths.empty())
            return result;
        if (length <= 0)
        {
            // No room at all (a count-in's first count on the bar line): every cue that would
            // have sounded gives way.
            for (size_t i = 0; i < lengths.size(); ++i)
                if (! silent[i] && std::find (result.yieldedCues.begin(), result.yieldedCues.end(), bar.words[i].cue) == result.yieldedCues.end())
                    result.yieldedCues.push_back (bar.words[i].cue);
            return result;
        }

        // The grid: eighths when the words fit, sixteenths when they do not.
        const auto& sig = bar.signature;
        const auto s = std::max<int64_t> (1, static_cast<int64_t> (n));
        const int64_t eighths = std::max<int64_t> (1, (static_cast<int64_t> (sig.num) * 8) / std::max (1, sig.den));
        const int64_t sixteenths = (static_cast<int64_t> (sig.num) * 16) / std::max (1, sig.den);
        int64_t grid = eighths;
        if (s > eighths)
            grid = std::max (s, sixteenths);
        else if (! bar.english)
            grid = fits (eighths) ? eighths : std::max<int64_t> (1, sixteenths);
        grid = std::max (grid, s);
        const int64_t slotLength = std::max<int64_t> (1, std::max<int64_t> (1, length) / grid);

        if (bar.english)
            result.yieldedCues = yieldUntilWordsFit (slotLength, timing, result.speed);
        const auto starts = bar.english ? englishStarts (slotLength) : gridStarts (slotLength);

        for (size_t i = 0; i < n; ++i)
        {
            if (silent[i])
                continue;
            const auto start = starts[i];
            auto& len = lengths[i];
            int64_t count = 0;
            if (bar.english)
            {
                fadeOutBefore (i, len, timing.shortFade);
                count = std::min (std::min (len, boundOf (i) - start), bar.projectEnd - start);
            }
            else
            {
                int64_t room = 0;
                if (audibleAfter (i))
                {
                    room = std::max<int64_t> (0, slotStart (static_cast<int64_t> (i) + 1, slotLength) - start);
                    if (len == 0 || room == 0)
                        continue;
                    const auto cut = static_cast<int64_t> (static_cast<double> (room) * clipStretch);
                    if (len > cut)
                    {
                        fadeOutBefore (i, len, timing.longFade);
                        shaping[i].push_back ({ ShapeStep::Kind::cut, cut, 0 });
                        fadeOutBefore (i, cut, timing.longFade);
                        len = cut;
                    }
                    else
                    {
                        fadeOutBefore (i, len, timing.shortFade);
                    }
                }
                else
                {
                    room = std::max<int64_t> (0, bar.next - start);
                    fadeOutBefore (i, len, timing.shortFade);
                    if (len == 0 || room == 0)
                        continue;
                }
                count = std::min ({ len, room, bar.projectEnd - start });
            }

            if (start < 0 || count <= 0)
                continue;
            // Cut short by the next word's slot, the bar line or the project end: the word
            // fades out just before the cut instead of stopping mid-wave (a click).
            if (count < len)
                fadeOutBefore (i, count, timing.shortFade);
            result.placements.push_back ({ i, start, count, shaping[i] });
        }
        if (! bar.english)
            placeFollowingWords (result, timing);
        return result;
    }

private:
    // Chinese following words: one after the other from where the grid's words end. A run
    // of them whose last would end past the bar line, or past the project's end, yields
    // whole; a word said late (a call inside a bar) starts as late as it still ends by its
    // own bound, or its cue yields.
    void placeFollowingWords (BarPlacement& result, const Timing& timing)
    {
        int64_t from = bar.start;
        for (const auto& p : result.placements)
            from = std::max (from, p.start + p.count);
        auto yieldCue = [&] (size_t i)
        {
            const auto cue = bar.words[i].cue;
            if (! silent[i] && std::find (result.yieldedCues.begin(), result.yieldedCues.end(), cue) == result.yieldedCues.end())
                result.yieldedCues.push_back (cue);
        };
        auto place = [&] (size_t i, int64_t at)
        {
            fadeOutBefore (i, lengths[i], timing.shortFade);
            result.placements.push_back ({ i, at, lengths[i], shaping[i] });
        };
        for (size_t i = gridWords; i < lengths.size();)
        {
            if (bar.words[i].late)
            {
                if (! silent[i] && lengths[i] > 0)
                {
                    const auto start = std::max (from, boundOf (i) - lengths[i]);
                    if (start + lengths[i] > std::min (boundOf (i), bar.projectEnd))
                        yieldCue (i);
                    else
                    {
                        place (i, start);
                        from = start + lengths[i];
                    }
                }
                ++i;
                continue;
            }
            auto runEnd = i;
            int64_t end = from;
            for (; runEnd < lengths.size() && ! bar.words[runEnd].late; ++runEnd)
                if (! silent[runEnd])
                    end += lengths[runEnd];
            if (end > std::min (bar.next, bar.projectEnd))
            {
                for (; i < runEnd; ++i)
                    yieldCue (i);
                continue;
            }
            for (; i < runEnd; ++i)
            {
                if (silent[i] || lengths[i] <= 0)
                    continue;
                place (i, from);
                from += lengths[i];
            }
        }
    }

    void fadeOutBefore (size_t word, int64_t at, int64_t fadeLength) { shaping[word].push_back ({ ShapeStep::Kind::fadeOutBefore, at, fadeLength }); }

    bool audibleAfter (size_t index) const
    {
        for (size_t j = index + 1; j < gridWords; ++j)
            if (! silent[j])
                return true;
        return false;
    }

    int64_t slotStart (int64_t slot, int64_t slotLength) const { return std::min (bar.start + std::max<int64_t> (0, slot) * slotLength, last); }

    // Each word on its slot; a word whose cue gave way leaves no slot behind (a muted
    // word keeps its own).
    std::vector<int64_t> gridStarts (int64_t slotLength) const
    {
        std::vector<int64_t> starts;
        int64_t slot = 0;
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            starts.push_back (slotStart (slot, slotLength));
            if (! gaveWay[i])
                ++slot;
        }
        return starts;
    }

    // A word's length when its tail is shortened to `keep` of it (a word said whole keeps
    // all of it).
    int64_t kept (size_t i, double keep) const
    {
        return keep >= 1.0 || (bar.words[i].whole && ! shortenWhole)
                   ? lengths[i]
                   : std::max<int64_t> (1, static_cast<int64_t> (static_cast<double> (lengths[i]) * keep));
    }

    // English words start on their slot, or when the previous word has ended if that is
    // later (a spoken digit lasts longer than an eighth at 120 bpm), so they never overlap;
    // the bar line cuts a word that runs past it.
    std::vector<int64_t> englishStarts (int64_t slotLength, double keep = 1.0) const
    {
        auto starts = gridStarts (slotLength);
        int64_t previousEnd = bar.start;
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            if (silent[i])
                continue;
            starts[i] = std::max (starts[i], previousEnd);
            if (bar.words[i].late)
                starts[i] = std::max (starts[i], boundOf (i) - kept (i, keep));
            previousEnd = starts[i] + kept (i, keep) + gap;
        }
        return starts;
    }

    // Where word i must have ended: the bar line, or later for a warning begun a bar early.
    int64_t boundOf (size_t i) const { return bar.words[i].until > 0 ? bar.words[i].until : bar.next; }

    bool wordsEndInBar (int64_t slotLength, double keep) const { return lastLateWord (slotLength, keep) == lengths.size(); }

    // The last word that does not end by its bound (the number of words when all do).
    size_t lastLateWord (int64_t slotLength, double keep) const
    {
        const auto starts = englishStarts (slotLength, keep);
        for (size_t i = lengths.size(); i-- > 0;)
            if (! silent[i] && starts[i] + kept (i, keep) > boundOf (i))
                return i;
        return lengths.size();
    }

    // Whether giving a cue up could let the words end in time, given the last word that ends
    // too late: a word starts after the words before it only, so a cue whose words all come
    // after that one cannot.
    bool yieldingCouldHelp (size_t cue, size_t lastLate) const
    {
        for (size_t i = 0; i <= lastLate && i < lengths.size(); ++i)
            if (bar.words[i].cue == cue)
                return true;
        return false;
    }

    // Whether every word still spoken has a form at `speed` (0: as recorded).
    bool canSayAt (size_t speed) const
    {
        for (size_t i = 0; i < lengths.size(); ++i)
            if (! silent[i] && speed > 0 && bar.words[i].fasterLengths.size() < speed)
                return false;
        return true;
    }

    void sayAt (size_t speed)
    {
        for (size_t i = 0; i < lengths.size(); ++i)
            if (! silent[i])
                lengths[i] = speed == 0 ? bar.words[i].length : bar.words[i].fasterLengths[speed - 1];
    }

    // Two words at once are heard as neither, and their sum can pass full scale; a word
    // cut by the bar line is heard as noise. So when the bar's words do not all end before
    // the bar line, first they are said faster, whole (the slowest speed that fits), then
    // their tails give way as well (each word keeps at least 80 % of itself, faded where it
    // is cut); at each step the words keep a pause between them when that still fits, and
    // lose it before anything faster or shorter is tried; if nothing fits, the cues of the yield order give way whole, one after the other, until
    // the rest fits. Returns the cues that yielded (places in the bar's group); `speed`
    // is the speed the words are said at.
    std::vector<size_t> yieldUntilWordsFit (int64_t slotLength, const Timing& timing, size_t& speed)
    {
        std::vector<size_t> yielded;
        auto fitted = [&]
        {
            for (double keep : { 1.0, 0.9, 0.8 })
                for (size_t at = 0; at < std::max<size_t> (bar.speeds, 1); ++at)
                {
                    if (! canSayAt (at))
                        continue;
                    sayAt (at);
                    for (const auto pause : { timing.wordGap, int64_t { 0 } })
                    {
                        gap = pause;
                        if (wordsEndInBar (slotLength, keep))
                        {
                            speed = at;
                            shortenTo (keep, timing.shortFade);
                            return true;
                        }
                    }
                }
            gap = 0;
            sayAt (0);
            speed = 0;
            return false;
        };
        // Where a word is said late (before a call's marker), a cue after the words that end
        // too late is passed over: a section after the call need not give way for it.
        const bool anyLate = std::any_of (bar.words.begin(), bar.words.end(), [] (const Word& w) { return w.late; });
        auto remaining = bar.yieldOrder;
        for (;;)
        {
            if (fitted())
                return yielded;
            if (remaining.empty())
                return yielded; // what is left follows itself, and the bar line cuts it
            // The first of the order whose giving way could help (else the first).
            auto chosen = remaining.begin();
            if (anyLate)
            {
                const auto lastLate = lastLateWord (slotLength, 1.0);
                chosen = std::find_if (remaining.begin(), remaining.end(), [&] (size_t c) { return yieldingCouldHelp (c, lastLate); });
                if (chosen == remaining.end())
                    chosen = remaining.begin();
            }
            const auto cue = *chosen;
            remaining.erase (chosen);
            // Before a cue said whole gives way, as the last thing tried: its tail shortened too.
            const bool wholeCue = std::any_of (bar.words.begin(), bar.words.end(), [cue] (const Word& w) { return w.cue == cue && w.whole; });
            if (wholeCue && bar.shortenWholeLast)
            {
                shortenWhole = true;
                if (fitted())
                    return yielded;
                shortenWhole = false;
            }
            bool spoke = false;
            for (size_t i = 0; i < lengths.size(); ++i)
                if (bar.words[i].cue == cue && ! silent[i])
                {
                    silent[i] = true;
                    gaveWay[i] = true;
                    lengths[i] = 0;
                    shaping[i].clear();
                    spoke = true;
                }
            if (spoke)
                yielded.push_back (cue);
        }
    }

    void shortenTo (double keep, int64_t fadeLength)
    {
        if (keep >= 1.0)
            return;
        for (size_t i = 0; i < lengths.size(); ++i)
            if (! silent[i] && (! bar.words[i].whole || shortenWhole))
            {
                const auto newLength = kept (i, keep);
                fadeOutBefore (i, newLength, fadeLength);
                shaping[i].push_back ({ ShapeStep::Kind::cut, newLength, 0 });
                lengths[i] = newLength;
            }
    }

    bool fits (int64_t grid) const
    {
        const auto s = static_cast<int64_t> (gridWords);
        const auto q = std::max<int64_t> (1, length / std::max (grid, s));
        int64_t total = 0;
        for (size_t i = 0; i < gridWords; ++i)
        {
            if (silent[i])
                continue;
            const auto slot = static_cast<int64_t> (i);
            const auto from = std::min (bar.start + slot * q, bar.next - 1);
            const auto to = std::min (bar.start + (slot + 1) * q, bar.next - 1);
            const auto room = to - from;
            if (room <= 0 || lengths[i] > static_cast<int64_t> (static_cast<double> (room) * fitStretch))
                return false;
            total += lengths[i];
        }
        return total <= length;
    }

    const Bar& bar;
    size_t gridWords = 0;
    const int64_t length, last;
    std::vector<int64_t> lengths;
    std::vector<bool> silent;
    std::vector<bool> gaveWay; // silent because its cue gave way for room
    int64_t gap = 0;           // the pause after each English word
    bool shortenWhole = false; // the words said whole may be shortened too (the last resort)
    std::vector<std::vector<ShapeStep>> shaping;
};
} // namespace

Timing::Timing (double rate)
    : tailPad (std::max<int64_t> (0, roundToInt64 (4.0 * rate / 1000.0)) + 1),
      shortFade (fadeLengthFor (7.0, rate)),
      longFade (fadeLengthFor (14.0, rate)),
      wordGap (std::max<int64_t> (0, roundToInt64 (50.0 * rate / 1000.0)))
{
}

BarPlacement placeBar (const Bar& bar, const Timing& timing) { return BarLayout (bar).place (timing); }

void applyLinearFadeOutBefore (std::vector<float>& audio, int64_t end, int64_t fadeLength)
{
    const auto n = std::clamp<int64_t> (end, 0, static_cast<int64_t> (audio.size()));
    const auto m = std::min (fadeLength, n);
    for (int64_t i = 0; i < m; ++i)
        audio[static_cast<size_t> (n - m + i)] *= 1.0f - static_cast<float> (i + 1) / static_cast<float> (m);
}

void applyShaping (std::vector<float>& audio, const std::vector<ShapeStep>& steps)
{
    for (const auto& step : steps)
    {
        if (step.kind == ShapeStep::Kind::cut)
            audio.resize (static_cast<size_t> (std::clamp<int64_t> (step.at, 0, static_cast<int64_t> (audio.size()))));
        else
            applyLinearFadeOutBefore (audio, step.at, step.fadeLength);
    }
}

} // namespace tollbell::CuePlacement
