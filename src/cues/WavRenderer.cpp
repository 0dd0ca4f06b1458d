#include "cues/WavRenderer.h"

#include "cues/ClickTrack.h"
#include "cues/CuePlacement.h"
#include "locale/UiLocale.h"
#include "locale/UiMessage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>

namespace tollbell
{

namespace
{
constexpr int outputBufferBytes = 32768;

// The keys of an atom said faster, slowest first: the atom's own key with one of these
// after it (a voice may have none of them).
constexpr const char* fasterSpeedSuffixes[] = { "@1.15", "@1.3", "@1.5" };

// The keys that say a signature number a voice has no atom of (a pack holds 1 to 32, the tens
// to 90 and 64): English digit by digit ("three three" for 33); Chinese as a number word below 100
// (三十三 from 三, 十, 三), digit by digit above. Empty for any other key.
juce::StringArray numberWordKeys (const juce::String& key)
{
    const bool english = key.startsWith ("atom/en/timesig/");
    const auto prefix = english ? juce::String ("atom/en/timesig/") : juce::String ("atom/timesig/");
    const auto number = key.fromFirstOccurrenceOf (prefix, false, false);
    if ((! english && ! key.startsWith (prefix)) || number.isEmpty() || ! number.containsOnly ("0123456789") || number.length() > 9)
        return {};
    const auto zero = english ? juce::String ("atom/en/concise/0") : juce::String ("atom/concise/0");
    auto digitKey = [&] (int d) { return d == 0 ? zero : prefix + juce::String (d); };

    juce::StringArray keys;
    const int n = number.getIntValue();
    if (! english && n >= 10 && n < 100)
    {
        if (n / 10 > 1)
            keys.add (digitKey (n / 10));
        keys.add (prefix + "10");
        if (n % 10 != 0)
            keys.add (digitKey (n % 10));
        return keys;
    }
    for (auto c : number)
        keys.add (digitKey (static_cast<int> (c - '0')));
    return keys;
}

// An atom, or for a signature number without one, its number words one after the other.
std::optional<std::vector<float>> atomOrNumberWords (SpeechAssetLibrary& library, const juce::String& key, double rate)
{
    if (auto atom = library.getAtom (key, rate); atom && ! atom->empty())
        return atom;
    const auto words = numberWordKeys (key);
    if (words.isEmpty() || words.contains (key))
        return std::nullopt;
    std::vector<float> joined;
    for (const auto& word : words)
    {
        auto part = library.getAtom (word, rate);
        if (! part || part->empty())
        {
            library.getAtom (key, rate); // the error names the key asked for
            return std::nullopt;
        }
        WavRendererDetail::prepareAtomAudio (*part, rate);
        joined.insert (joined.end(), part->begin(), part->end());
    }
    return joined;
}

// The output, written as it becomes final. Cues are mixed in bar order and, inside a bar,
// at non-decreasing starts, and no word reaches past its bar's end: everything before the
// start of the atom being mixed is final. Only the samples from there to the end of the
// longest word still sounding are held, so memory does not grow with the project.
class StreamingMix
{
public:
    explicit StreamingMix (juce::AudioFormatWriter& w)
        : writer (w)
    {
    }

    // Writes every sample before `position` (mixed audio, then silence).
    bool flushTo (int64_t position)
    {
        while (written < position)
        {
            const auto held = static_cast<int64_t> (window.size());
            const bool fromWindow = held > 0;
            const auto n = std::min<int64_t> (position - written, fromWindow ? std::min<int64_t> (held, chunk) : chunk);
            const float* data = fromWindow ? window.data() : silence().data();
            if (! writer.writeFromFloatArrays (&data, 1, static_cast<int> (n)))
                return false;
            if (fromWindow)
                window.erase (window.begin(), window.begin() + static_cast<std::ptrdiff_t> (n));
            written += n;
        }
        return true;
    }

    // Adds `gain × audio[0, count)` at `start` (not before what is already written).
    void mix (int64_t start, const std::vector<float>& audio, int64_t count, float gain)
    {
        jassert (start >= written); // bars in order, starts in order inside a bar
        const auto offset = std::max<int64_t> (0, start - written);
        if (static_cast<int64_t> (window.size()) < offset + count)
            window.resize (static_cast<size_t> (offset + count), 0.0f);
        float* out = window.data() + offset;
        for (int64_t n = 0; n < count; ++n)
            out[n] += gain * audio[static_cast<size_t> (n)];
    }

    int64_t position() const noexcept { return written; }

private:
    static constexpr int64_t chunk = 65536;
    static const std::vector<float>& silence()
    {
        static const std::vector<float> zeros (static_cast<size_t> (chunk), 0.0f);
        return zeros;
    }

    juce::AudioFormatWriter& writer;
    std::vector<float> window; // samples [written, written + size), still being mixed
    int64_t written = 0;
};
} // namespace

namespace WavRendererDetail
{
void applyLinearFadeOutBefore (std::vector<float>& audio, int64_t end, int64_t fadeLength)
{
    CuePlacement::applyLinearFadeOutBefore (audio, end, fadeLength);
}

void applyLinearFadeOut (std::vector<float>& audio, int64_t fadeLength)
{
    applyLinearFadeOutBefore (audio, static_cast<int64_t> (audio.size()), fadeLength);
}

void prepareAtomAudio (std::vector<float>& audio, double sampleRate)
{
    const CuePlacement::Timing timing (sampleRate);
    auto peakOf = [] (const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (auto v : x)
            peak = std::max (peak, std::abs (v));
        return peak;
    };

    if (const auto peak = peakOf (audio); peak > 1e-8f)
    {
        const float threshold = 0.008f * peak;
        auto loud = [threshold] (float v) { return std::abs (v) > threshold; };
        const auto first = std::find_if (audio.begin(), audio.end(), loud);
        const auto last = std::find_if (audio.rbegin(), audio.rend(), loud).base();
        audio = std::vector<float> (first, last);
    }

    if (const auto peak = peakOf (audio); peak > 1e-8f)
    {
        const float threshold = 0.05f * peak;
        int64_t j = static_cast<int64_t> (audio.size()) - 1;
        while (j >= 0 && ! (std::abs (audio[static_cast<size_t> (j)]) > threshold))
            --j;
        audio.resize (static_cast<size_t> (std::min<int64_t> (j + timing.tailPad, static_cast<int64_t> (audio.size()))));
    }

    applyLinearFadeOut (audio, timing.shortFade);
}
} // namespace WavRendererDetail

namespace
{
// Why a timeline or a library cannot be rendered (empty when they can).
bool canRender (const ProjectTimeline& timeline, const SpeechAssetLibrary& library, UiMessage& errorText)
{
    errorText = {};
    if (timeline.totalSamples <= 0 || ! (timeline.sampleRate > 0.0))
    {
        errorText = UiMessage::Kind::invalidTimeline;
        return false;
    }
    if (timeline.totalSamples > ProjectTimeline::maxTotalSamples)
    {
        errorText = UiMessage::Kind::projectTooLong;
        return false;
    }
    if (! library.isReady())
    {
        errorText = UiMessage::Kind::libraryNotReady;
        return false;
    }
    return true;
}
} // namespace

bool renderWavFromCues (const juce::File& outputFile, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                        SpeechAssetLibrary& library, UiMessage& errorText, const std::function<bool()>& shouldCancel, AnnouncementLanguage language,
                        std::vector<size_t>* yieldedCues, std::vector<size_t>* earlyCues, const ClickTrack::Options& click)
{
    auto collectInto = [] (std::vector<size_t>* list) -> WavRendererDetail::YieldObserver
    {
        if (list == nullptr)
            return {};
        list->clear();
        return [list] (size_t cue) { list->push_back (cue); };
    };
    return WavRendererDetail::renderObserved (outputFile, timeline, cues, library, errorText, shouldCancel, language, {}, collectInto (yieldedCues),
                                              collectInto (earlyCues), click);
}

bool WavRendererDetail::placeCues (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library,
                                   AnnouncementLanguage language, const std::function<bool()>& shouldCancel, UiMessage& errorText,
                                   const YieldObserver& yielded, const PlacedWordSink& sink, const YieldObserver& beganEarly)
{
    auto cancelled = [&shouldCancel] { return shouldCancel && shouldCancel(); };
    errorText = {};
    if (! canRender (timeline, library, errorText))
        return false;
    const auto totalSamples = timeline.totalSamples;
    const double rate = timeline.sampleRate;
    const bool english = language == AnnouncementLanguage::English;
    const CuePlacement::Timing timing (rate);

    // Bar starts for every bar the cues use (and the one after), in one pass.
    int32_t lowBar = 0, highBar = 0;
    if (! cues.empty())
    {
        const auto [lo, hi] =
            std::minmax_element (cues.begin(), cues.end(), [] (const GeneratedCue& a, const GeneratedCue& b) { return a.bar < b.bar; });
        lowBar = lo->bar;
        highBar = hi->bar;
    }
    const auto barStarts = timeline.barStartSamples (
        lowBar, static_cast<int32_t> (std::min<int64_t> (static_cast<int64_t> (highBar) + 1, std::numeric_limits<int32_t>::max())));
    auto barStart = [&] (int64_t bar) { return barStarts[static_cast<size_t> (bar - lowBar)]; };
    const SignatureAtBar signatureAt (timeline.timeSigChanges);

    // Every word's samples as the voice speaks them (trimmed and faded), and its lengths at
    // each speed the voice has it (the first always; the faster ones where the voice has
    // them), each key worked out once.
    auto wordAudio = [&] (const juce::String& key) { return atomOrNumberWords (library, key, rate); };
    std::map<juce::String, std::vector<int64_t>> lengthsByKey;
    auto lengthsOf = [&] (const juce::String& key) -> const std::vector<int64_t>*
    {
        if (const auto known = lengthsByKey.find (key); known != lengthsByKey.end())
            return &known->second;
        auto audio = wordAudio (key);
        if (! audio || audio->empty())
            return nullptr;
        prepareAtomAudio (*audio, rate);
        std::vector<int64_t> lengths { static_cast<int64_t> (audio->size()) };
        if (english)
            for (const auto* suffix : fasterSpeedSuffixes)
            {
                if (! library.hasAtom (key + suffix))
                    break;
                auto faster = wordAudio (key + suffix);
                if (! faster || faster->empty())
                    break;
                prepareAtomAudio (*faster, rate);
                lengths.push_back (static_cast<int64_t> (faster->size()));
            }
        return &lengthsByKey.emplace (key, std::move (lengths)).first->second;
    };
    auto failWith = [&] (const GeneratedCue& cue)
    {
        errorText = ! library.getLastErrorMessage().isEmpty() ? library.getLastErrorMessage()
                                                              : UiMessage (UiMessage::Kind::cueSynthesisFailed, cue.spokenText);
        return false;
    };

    // One bar's words to place: its own cues in their order, then the warnings of the next
    // bar begun in it, which must have ended by `carriedUntil`.
    struct Group
    {
        std::vector<const GeneratedCue*> own, carried, counts;
    };
    auto isWarning = [] (const GeneratedCue* c) { return c->kind == CueKind::TimeSigPreview || c->kind == CueKind::TempoPreview; };
    auto isCallInsideBar = [] (const GeneratedCue* c) { return c->kind == CueKind::Call && c->endsBefore > 0; };

    // A group's layout between two samples. English cues yield in the order a musician
    // would give them up: the section, then the bar number (only to a warning or a call),
    // then the calls, then the warnings begun early, then the bar's own tempo
    // warning, and its signature warning last. A call kept silent takes no place at all; a
    // call inside a bar is said whole, as late as it still ends before its marker.
    auto layoutOf = [&] (const std::vector<const GeneratedCue*>& cuesInBar, size_t carriedFrom, int64_t start, int64_t next, int64_t carriedUntil,
                         TimeSignature signature, CuePlacement::Bar& layout, std::vector<juce::String>& keys)
    {
        layout = {};
        keys.clear();
        layout.start = start;
        layout.next = next;
        layout.projectEnd = totalSamples;
        layout.signature = signature;
        layout.english = english;
        layout.speeds = english ? 1 + std::size (fasterSpeedSuffixes) : 1;
        bool numberMayYield = false; // an audible warning or call in the group
        for (size_t cueIndex = 0; cueIndex < cuesInBar.size(); ++cueIndex)
        {
            const auto* cue = cuesInBar[cueIndex];
            if (cancelled())
                return false;
            numberMayYield = numberMayYield || ((isWarning (cue) || cue->kind == CueKind::Call) && cue->audible);
            if (cue->kind == CueKind::Call && ! cue->audible)
                continue;
            const bool follows = cue->kind == CueKind::Section || cue->kind == CueKind::Call;
            for (const auto& key : cue->atomKeys)
            {
                CuePlacement::Word word;
                word.cue = cueIndex;
                word.follows = follows;
                const bool carried = cueIndex >= carriedFrom;
                word.until = cue->endsBefore > 0 ? (carried ? std::min (cue->endsBefore, carriedUntil) : cue->endsBefore)
                             : carried           ? carriedUntil
                                                 : 0;
                word.silent = ! cue->audible;
                word.whole = isWarning (cue) || isCallInsideBar (cue);
                word.late = isCallInsideBar (cue);
                if (cue->audible)
                {
                    const auto* lengths = lengthsOf (key);
                    if (lengths == nullptr)
                        return failWith (*cue);
                    word.length = lengths->front();
                    word.fasterLengths.assign (lengths->begin() + 1, lengths->end());
                }
                layout.words.push_back (std::move (word));
                keys.push_back (cue->audible ? key : juce::String());
            }
        }
        if (english)
        {
            auto add = [&] (auto&& which, size_t from, size_t to)
            {
                for (size_t i = to; i-- > from;) // the lower priority (later in the group) first
                    if (which (cuesInBar[i]))
                        layout.yieldOrder.push_back (i);
            };
            const auto own = std::min (carriedFrom, cuesInBar.size());
            add ([] (const GeneratedCue* c) { return c->kind == CueKind::Section; }, 0, own);
            if (numberMayYield)
                add ([] (const GeneratedCue* c) { return c->kind == CueKind::BarNumber; }, 0, own);
            add ([] (const GeneratedCue* c) { return c->kind == CueKind::Call; }, 0, cuesInBar.size());
            add (isWarning, own, cuesInBar.size());
            add (isWarning, 0, own);
        }
        return true;
    };

    // Places a group's words between two samples and hands them to the sink; `spokenUntil`
    // moves to where the last word placed ends.
    auto placeGroup = [&] (const Group& group, int64_t start, int64_t next, int64_t carriedUntil, TimeSignature signature, int64_t& spokenUntil)
    {
        std::vector<const GeneratedCue*> cuesInBar (group.own);
        cuesInBar.insert (cuesInBar.end(), group.carried.begin(), group.carried.end());
        if (cuesInBar.empty())
            return true;
        CuePlacement::Bar layout;
        std::vector<juce::String> keys;
        if (! layoutOf (cuesInBar, group.own.size(), start, next, carriedUntil, signature, layout, keys))
            return false;
        if (cancelled())
            return false;
        layout.shortenWholeLast = true; // where the words are placed for good

        const auto placed = CuePlacement::placeBar (layout, timing);
        if (yielded)
            for (const auto cueIndex : placed.yieldedCues)
                yielded (static_cast<size_t> (cuesInBar[cueIndex] - cues.data()));
        if (beganEarly)
            for (size_t cueIndex = group.own.size(); cueIndex < cuesInBar.size(); ++cueIndex)
                if (std::find (placed.yieldedCues.begin(), placed.yieldedCues.end(), cueIndex) == placed.yieldedCues.end()
                    && cuesInBar[cueIndex]->audible)
                    beganEarly (static_cast<size_t> (cuesInBar[cueIndex] - cues.data()));
        for (const auto& placement : placed.placements)
        {
            const auto* cue = cuesInBar[layout.words[placement.word].cue];
            const auto key = placed.speed == 0 ? keys[placement.word] : keys[placement.word] + fasterSpeedSuffixes[placed.speed - 1];
            auto audio = wordAudio (key);
            if (! audio || audio->empty())
                return failWith (*cue);
            prepareAtomAudio (*audio, rate);
            if (! sink (cue->bar, key, *audio, placement))
                return false;
            spokenUntil = std::max (spokenUntil, placement.start + placement.count);
        }
        return true;
    };

    // The cues of each bar together, bars in order, each bar's in their priority order; a
    // count-in bar's beats apart from its other words.
    std::map<int32_t, Group> groups;
    {
        std::vector<const GeneratedCue*> ordered;
        ordered.reserve (cues.size());
        for (const auto& c : cues)
            ordered.push_back (&c);
        std::stable_sort (
            ordered.begin(), ordered.end(),
            [] (const GeneratedCue* a, const GeneratedCue* b)
            { return std::tie (a->bar, a->priority, a->kind, a->samplePosition) < std::tie (b->bar, b->priority, b->kind, b->samplePosition); });
        for (const auto* c : ordered)
            (c->kind == CueKind::CountIn ? groups[c->bar].counts : groups[c->bar].own).push_back (c);
    }
    auto barEndOf = [&] (int64_t bar) { return bar < timeline.totalBars ? barStart (bar + 1) : totalSamples; };

    // Moves a bar's warnings (or calls inside it) to the words begun in the bar before it:
    // the calls first, as they must end before their markers, then by priority.
    auto beginInBarBefore = [&groups] (int32_t bar, Group& group, const std::vector<const GeneratedCue*>& early)
    {
        for (const auto* warning : early)
            group.own.erase (std::find (group.own.begin(), group.own.end(), warning));
        auto& earlier = groups[bar - 1].carried;
        earlier.insert (earlier.end(), early.begin(), early.end());
        std::sort (earlier.begin(), earlier.end(),
                   [] (const GeneratedCue* a, const GeneratedCue* b)
                   { return std::make_pair (a->endsBefore <= 0, a->priority) < std::make_pair (b->endsBefore <= 0, b->priority); });
    };

    // A bar counted from its bar line (a count into a section) has no room for its warnings
    // or a call inside it: they are begun in the bar before, said whole, and end before the
    // first count.
    for (auto& [bar, group] : groups)
    {
        if (group.counts.empty() || group.counts.front()->samplePosition > barStart (bar))
            continue;
        std::vector<const GeneratedCue*> early;
        for (const auto* cue : group.own)
            if ((isWarning (cue) || isCallInsideBar (cue)) && cue->audible)
                early.push_back (cue);
        if (early.empty() || bar - 1 < lowBar)
            continue;
        if (const auto before = groups.find (bar - 1); before != groups.end() && ! before->second.counts.empty())
            continue;
        beginInBarBefore (bar, group, early);
    }
    // Where the words begun in a bar for the next one must have ended: the next bar's line,
    // or its first count.
    auto carriedUntilOf = [&] (int32_t bar)
    {
        if (const auto next = groups.find (bar + 1); next != groups.end() && ! next->second.counts.empty())
            return std::min (barEndOf (static_cast<int64_t> (bar) + 1), next->second.counts.front()->samplePosition);
        return barEndOf (static_cast<int64_t> (bar) + 1);
    };

    // Where the words of a bar's group end when placed on their own (its bar start when
    // nothing sounds): how far warnings begun in it reach into the next bar.
    auto spokenEndOf = [&] (int32_t bar, const Group& group, int64_t& end)
    {
        std::vector<const GeneratedCue*> cuesInBar (group.own);
        cuesInBar.insert (cuesInBar.end(), group.carried.begin(), group.carried.end());
        CuePlacement::Bar layout;
        std::vector<juce::String> keys;
        const auto carriedUntil = group.carried.empty() ? 0 : carriedUntilOf (bar);
        if (! layoutOf (cuesInBar, group.own.size(), barStart (bar), barEndOf (bar), carriedUntil, signatureAt.at (bar), layout, keys))
            return false;
        end = barStart (bar);
        for (const auto& placement : CuePlacement::placeBar (layout, timing).placements)
            end = std::max (end, placement.start + placement.count);
        return true;
    };

    // A warning that does not fit in its bar even said faster and with the bar number given
    // way begins a bar earlier, said whole, and ends before the bar line of the change; a
    // call inside a bar that does not fit before its marker begins in the bar before, and
    // ends before its marker (in both languages). Bars are looked at from the last, so a bar
    // knows what the next one hands it before its own words are placed; a bar whose own
    // words then begin late (after words that reach into it) is looked at again from there.
    auto movesEarly = [&] (const GeneratedCue* c) { return c->audible && ((english && isWarning (c)) || isCallInsideBar (c)); };
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    {
        const auto bar = it->first;
        auto& group = it->second;
        if (cancelled())
            return false;
        if (const auto before = groups.find (bar - 1); bar - 1 < lowBar || (before != groups.end() && ! before->second.counts.empty()))
            continue;
        if (! group.counts.empty())
            continue;
        while (std::any_of (group.own.begin(), group.own.end(), movesEarly))
        {
            int64_t begin = barStart (bar);
            if (const auto before = groups.find (bar - 1); before != groups.end() && ! before->second.carried.empty())
                if (! spokenEndOf (bar - 1, before->second, begin))
                    return false;
            begin = std::max (begin, barStart (bar));
            CuePlacement::Bar layout;
            std::vector<juce::String> keys;
            if (! layoutOf (group.own, group.own.size(), begin, barEndOf (bar), 0, signatureAt.at (bar), layout, keys))
                return false;
            std::vector<const GeneratedCue*> early;
            for (const auto cueIndex : CuePlacement::placeBar (layout, timing).yieldedCues)
                if (movesEarly (group.own[cueIndex]))
                    early.push_back (group.own[cueIndex]);
            if (early.empty())
                break;
            beginInBarBefore (bar, group, early);
        }
    }

    int64_t previousEnd = 0;
    for (const auto& [bar, group] : groups)
    {
        if (cancelled())
            return false;
        const auto barBegin = barStart (bar);
        const auto barEnd = barEndOf (bar);
        // The bar's words begin once a warning begun in the bar before has ended; in a
        // count-in bar they must end before its first count.
        const auto begin = std::max (barBegin, previousEnd);
        const auto firstCount = group.counts.empty() ? barEnd : std::max (begin, group.counts.front()->samplePosition);
        int64_t spokenUntil = begin;
        const auto carriedUntil = group.carried.empty() ? 0 : carriedUntilOf (bar);
        if (! placeGroup (group, begin, firstCount, carriedUntil, signatureAt.at (bar), spokenUntil))
            return false;

        // Each count word sounds from its beat to the next (cut with a fade): every beat of
        // the count-in is counted.
        for (size_t i = 0; i < group.counts.size(); ++i)
        {
            const auto* count = group.counts[i];
            if (count->samplePosition < 0 || count->samplePosition >= totalSamples)
                continue; // outside the project: nothing of it could sound
            const auto next = i + 1 < group.counts.size() ? group.counts[i + 1]->samplePosition : barEnd;
            if (! placeGroup ({ { count }, {}, {} }, count->samplePosition, std::max (next, count->samplePosition + 1), 0, TimeSignature {},
                              spokenUntil))
                return false;
        }
        previousEnd = spokenUntil;
    }
    return true;
}

bool WavRendererDetail::existsAsOtherThanFile (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status (file.getFullPathName().toStdString(), error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return false;
    if (status.type() == std::filesystem::file_type::symlink)
    {
        const auto target = std::filesystem::status (file.getFullPathName().toStdString(), error);
        return ! error && target.type() != std::filesystem::file_type::not_found && target.type() != std::filesystem::file_type::regular;
    }
    return status.type() != std::filesystem::file_type::regular && status.type() != std::filesystem::file_type::directory;
}

juce::File WavRendererDetail::createPartFileBeside (const juce::File& outputFile)
{
    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate =
            outputFile.getSiblingFile ("." + outputFile.getFileName() + "." + juce::String::toHexString (random.nextInt64()) + ".part");
        // "x": created here or not at all, never an existing file taken over.
        if (auto* created = std::fopen (candidate.getFullPathName().toRawUTF8(), "wbx"))
        {
            std::fclose (created);
            return candidate;
        }
        if (! candidate.getParentDirectory().isDirectory())
            break;
    }
    return {};
}

namespace
{
// Writes a mono 16-bit WAV of `totalSamples` at `rate` through `fill` (which mixes into the
// stream in order; what it leaves unwritten is silence). A previous file is replaced only
// by a finished one, never a folder, a device, a pipe or a socket: the file is written
// beside it under a name of its own, made for this render alone, and moved into place at
// the end. Nothing else is ever deleted.
bool writeProjectWav (const juce::File& outputFile, double rate, int64_t totalSamples, UiMessage& errorText,
                      const std::function<bool()>& shouldCancel, const std::function<bool (StreamingMix&)>& fill)
{
    auto cancelled = [&shouldCancel] { return shouldCancel && shouldCancel(); };
    if (outputFile.isDirectory())
    {
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    if (WavRendererDetail::existsAsOtherThanFile (outputFile))
    {
        errorText = UiMessage::Kind::outputNotAFile;
        return false;
    }
    const auto partFile = WavRendererDetail::createPartFileBeside (outputFile);
    if (partFile == juce::File())
    {
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    auto stream = std::make_unique<juce::FileOutputStream> (partFile, outputBufferBytes);
    if (! stream->openedOk())
    {
        stream.reset();
        partFile.deleteFile();
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        partFile.deleteFile();
        errorText = UiMessage::Kind::cannotCreateWriter;
        return false;
    }
    stream.release(); // the writer owns it now
    StreamingMix mix (*writer);
    auto abandon = [&writer, &partFile]
    {
        writer.reset();
        partFile.deleteFile();
        return false;
    };

    if (! fill (mix))
        return abandon();
    if (cancelled())
        return abandon();
    if (! mix.flushTo (totalSamples))
    {
        errorText = UiMessage::Kind::cannotCreateOutput;
        return abandon();
    }
    writer.reset(); // completes the header
    if (cancelled())
    {
        partFile.deleteFile();
        return false;
    }
    if (WavRendererDetail::existsAsOtherThanFile (outputFile))
    {
        partFile.deleteFile();
        errorText = UiMessage::Kind::outputNotAFile;
        return false;
    }
    if (outputFile.existsAsFile())
        outputFile.deleteFile();
    if (outputFile.isDirectory() || ! partFile.moveFileTo (outputFile))
    {
        partFile.deleteFile();
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    return outputFile.existsAsFile();
}

// The click's ticks as placements among the words': each handed over before the first word
// that starts after it, at the click's gain, 6 dB lower where it meets a word.
class ClickPlacer
{
public:
    ClickPlacer (const ProjectTimeline& timeline, const ClickTrack::Options& options, float gainIn)
        : walk (timeline, options),
          end (timeline.totalSamples),
          gain (gainIn)
    {
        for (const auto kind : { ClickTrack::TickKind::accent, ClickTrack::TickKind::beat, ClickTrack::TickKind::subdivision })
            sounds.push_back (ClickTrack::tickSound (timeline.sampleRate, kind, options));
        more = walk.next (tick);
    }

    // Hands over every tick that starts before `position`, where the next word starts (or
    // the end: no word there); the words before it sound until `wordsEnd`.
    bool placeBefore (int64_t position, int64_t wordsEnd, bool wordAtPosition, const WavRendererDetail::PlacedWordSink& sink)
    {
        static const juce::String keys[] = { "click/accent", "click/beat", "click/subdivision" };
        while (more && tick.sample < position)
        {
            const auto kind = static_cast<size_t> (tick.kind);
            CuePlacement::Placement placement;
            placement.start = tick.sample;
            placement.count = std::min<int64_t> (static_cast<int64_t> (sounds[kind].size()), end - tick.sample);
            const bool underAWord = tick.sample < wordsEnd || (wordAtPosition && tick.sample + placement.count > position);
            placement.gain = underAWord ? gain * duckedByWords : gain;
            auto samples = sounds[kind];
            if (! sink (tick.bar, keys[kind], samples, placement))
                return false;
            more = walk.next (tick);
        }
        return true;
    }

    static constexpr float duckedByWords = 0.5f; // -6 dB

private:
    ClickTrack::TickWalk walk;
    ClickTrack::Tick tick;
    bool more = false;
    int64_t end = 0;
    float gain = 1.0f;
    std::vector<std::vector<float>> sounds; // by TickKind
};
} // namespace

bool WavRendererDetail::placeCuesWithClick (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library,
                                            AnnouncementLanguage language, const std::function<bool()>& shouldCancel, UiMessage& errorText,
                                            const YieldObserver& yielded, const PlacedWordSink& sink, const YieldObserver& beganEarly,
                                            const ClickTrack::Options& click)
{
    if (! (click.enabled && click.mixedIntoCues))
        return placeCues (timeline, cues, library, language, shouldCancel, errorText, yielded, sink, beganEarly);
    if (! click.isValid())
    {
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    ClickPlacer ticks (timeline, click, clickGainUnderWords (click));
    int64_t wordsEnd = 0;
    const bool placed = placeCues (
        timeline, cues, library, language, shouldCancel, errorText, yielded,
        [&] (int32_t bar, const juce::String& key, std::vector<float>& audio, const CuePlacement::Placement& placement)
        {
            if (! ticks.placeBefore (placement.start, wordsEnd, true, sink) || ! sink (bar, key, audio, placement))
                return false;
            wordsEnd = std::max (wordsEnd, placement.start + placement.count);
            return true;
        },
        beganEarly);
    return placed && ticks.placeBefore (timeline.totalSamples, wordsEnd, false, sink);
}

bool WavRendererDetail::renderObserved (const juce::File& outputFile, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                                        SpeechAssetLibrary& library, UiMessage& errorText, const std::function<bool()>& shouldCancel,
                                        AnnouncementLanguage language, const PlacementObserver& observer, const YieldObserver& yielded,
                                        const YieldObserver& beganEarly, const ClickTrack::Options& click)
{
    errorText = {};
    if (! canRender (timeline, library, errorText))
        return false;
    return writeProjectWav (outputFile, timeline.sampleRate, timeline.totalSamples, errorText, shouldCancel,
                            [&] (StreamingMix& mix)
                            {
                                return placeCuesWithClick (
                                    timeline, cues, library, language, shouldCancel, errorText, yielded,
                                    [&] (int32_t bar, const juce::String&, std::vector<float>& audio, const CuePlacement::Placement& placement)
                                    {
                                        CuePlacement::applyShaping (audio, placement.shaping);
                                        if (observer)
                                            observer (bar, placement.start, placement.count);
                                        if (! mix.flushTo (placement.start))
                                            return false;
                                        mix.mix (placement.start, audio, placement.count, placement.gain);
                                        return true;
                                    },
                                    beganEarly, click);
                            });
}

bool WavRendererDetail::placeClick (const ProjectTimeline& timeline, const ClickTrack::Options& click, const PlacedWordSink& sink)
{
    ClickPlacer ticks (timeline, click, 1.0f);
    return ticks.placeBefore (timeline.totalSamples, 0, false, sink);
}

float WavRendererDetail::clickGainUnderWords (const ClickTrack::Options& click)
{
    // A word peaks at mixGain x -1 dBFS; a tick ducked under it may take what is left below
    // -0.2 dBFS, whatever level was asked for (the accent is the loudest tick).
    const float room = 0.977f - CuePlacement::mixGain * static_cast<float> (ClickTrack::ceiling);
    const float ducked = static_cast<float> (ClickTrack::tickPeak (ClickTrack::TickKind::accent, click)) * ClickPlacer::duckedByWords;
    return ducked > room && ducked > 0.0f ? room / ducked : 1.0f;
}

bool renderClickWav (const juce::File& outputFile, const ProjectTimeline& timeline, const ClickTrack::Options& options, UiMessage& errorText,
                     const std::function<bool()>& shouldCancel)
{
    errorText = {};
    if (! timeline.isValid() || timeline.totalSamples > ProjectTimeline::maxTotalSamples
        || ! ProjectTimeline::isSupportedSampleRate (timeline.sampleRate) || ! options.isValid())
    {
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    return writeProjectWav (outputFile, timeline.sampleRate, timeline.totalSamples, errorText, shouldCancel,
                            [&] (StreamingMix& mix)
                            {
                                return WavRendererDetail::placeClick (
                                    timeline, options,
                                    [&mix] (int32_t, const juce::String&, std::vector<float>& audio, const CuePlacement::Placement& placement)
                                    {
                                        if (! mix.flushTo (placement.start))
                                            return false;
                                        mix.mix (placement.start, audio, placement.count, placement.gain);
                                        return true;
                                    });
                            });
}

} // namespace tollbell
