#include "cues/WavRenderer.h"

#include "cues/CuePlacement.h"
#include "locale/UiLocale.h"
#include "locale/UiMessage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace tollbell
{

namespace
{
constexpr int outputBufferBytes = 32768;

// The keys that say a signature number a voice has no atom of (a pack holds 1 to 32 and
// 64): English digit by digit ("three three" for 33); Chinese as a number word below 100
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
                        std::vector<size_t>* yieldedCues)
{
    WavRendererDetail::YieldObserver collect;
    if (yieldedCues != nullptr)
    {
        yieldedCues->clear();
        collect = [yieldedCues] (size_t cue) { yieldedCues->push_back (cue); };
    }
    return WavRendererDetail::renderObserved (outputFile, timeline, cues, library, errorText, shouldCancel, language, {}, collect);
}

bool WavRendererDetail::placeCues (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library,
                                   AnnouncementLanguage language, const std::function<bool()>& shouldCancel, UiMessage& errorText,
                                   const YieldObserver& yielded, const PlacedWordSink& sink)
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

    // Places a group of cues between two samples and hands their words to the sink;
    // `spokenUntil` moves to where the last word placed ends.
    auto placeGroup = [&] (const std::vector<const GeneratedCue*>& group, int64_t start, int64_t next, TimeSignature signature, int64_t& spokenUntil)
    {
        if (group.empty())
            return true;
        CuePlacement::Bar layout;
        layout.start = start;
        layout.next = next;
        layout.projectEnd = totalSamples;
        layout.signature = signature;
        layout.english = english;
        std::vector<std::vector<float>> words;
        std::vector<juce::String> keys;

        for (size_t cueIndex = 0; cueIndex < group.size(); ++cueIndex)
        {
            const auto* cue = group[cueIndex];
            if (cancelled())
                return false;
            layout.mayYield.push_back (cue->kind != CueKind::BarNumber && cue->kind != CueKind::CountIn);
            const bool follows = cue->kind == CueKind::Section;

            for (const auto& key : cue->atomKeys)
            {
                if (! cue->audible)
                {
                    layout.words.push_back ({ 0, true, cueIndex, follows });
                    words.emplace_back();
                    keys.emplace_back();
                    continue;
                }
                if (cancelled())
                    return false;

                auto audio = atomOrNumberWords (library, key, rate);
                if (! audio || audio->empty())
                {
                    errorText = ! library.getLastErrorMessage().isEmpty() ? library.getLastErrorMessage()
                                                                          : UiMessage (UiMessage::Kind::cueSynthesisFailed, cue->spokenText);
                    return false;
                }
                prepareAtomAudio (*audio, rate);
                layout.words.push_back ({ static_cast<int64_t> (audio->size()), false, cueIndex, follows });
                words.push_back (std::move (*audio));
                keys.push_back (key);
            }
        }

        if (cancelled())
            return false;

        const auto placed = CuePlacement::placeBar (layout, timing);
        if (yielded)
            for (const auto cueIndex : placed.yieldedCues)
                yielded (static_cast<size_t> (group[cueIndex] - cues.data()));
        for (const auto& placement : placed.placements)
        {
            if (! sink (group[layout.words[placement.word].cue]->bar, keys[placement.word], words[placement.word], placement))
                return false;
            spokenUntil = std::max (spokenUntil, placement.start + placement.count);
        }
        return true;
    };

    // The cues of each bar together, bars in order (the generator's order already).
    std::vector<const GeneratedCue*> ordered;
    ordered.reserve (cues.size());
    for (const auto& c : cues)
        ordered.push_back (&c);
    std::stable_sort (ordered.begin(), ordered.end(), [] (const GeneratedCue* a, const GeneratedCue* b) { return a->bar < b->bar; });

    for (size_t groupBegin = 0; groupBegin < ordered.size();)
    {
        if (cancelled())
            return false;

        const int32_t bar = ordered[groupBegin]->bar;
        size_t groupEnd = groupBegin;
        while (groupEnd < ordered.size() && ordered[groupEnd]->bar == bar)
            ++groupEnd;

        std::vector<const GeneratedCue*> group (ordered.begin() + static_cast<std::ptrdiff_t> (groupBegin),
                                                ordered.begin() + static_cast<std::ptrdiff_t> (groupEnd));
        std::stable_sort (group.begin(), group.end(),
                          [] (const GeneratedCue* a, const GeneratedCue* b)
                          { return std::tie (a->priority, a->kind, a->samplePosition) < std::tie (b->priority, b->kind, b->samplePosition); });
        groupBegin = groupEnd;

        // A count-in bar's beats are spoken apart from its other words, each on its beat.
        const auto countStart = std::find_if (group.begin(), group.end(), [] (const GeneratedCue* c) { return c->kind == CueKind::CountIn; });
        std::vector<const GeneratedCue*> counts (countStart, group.end());
        group.erase (countStart, group.end());

        const auto barBegin = barStart (bar);
        const auto barEnd = bar < timeline.totalBars ? barStart (static_cast<int64_t> (bar) + 1) : totalSamples;
        int64_t spokenUntil = barBegin;
        const bool placedBar = placeGroup (group, barBegin, barEnd, timeline.timeSignatureAtBar (bar), spokenUntil);
        if (! placedBar)
            return false;

        // Each count word sounds from its beat to the next (cut with a fade), and gives way
        // when the bar's other words (its section, a preview) still sound on its beat.
        for (size_t i = 0; i < counts.size(); ++i)
        {
            const auto* count = counts[i];
            if (count->samplePosition < spokenUntil)
            {
                if (yielded && count->audible)
                    yielded (static_cast<size_t> (count - cues.data()));
                continue;
            }
            const auto next = i + 1 < counts.size() ? counts[i + 1]->samplePosition : barEnd;
            if (! placeGroup ({ count }, count->samplePosition, std::max (next, count->samplePosition + 1), TimeSignature {}, spokenUntil))
                return false;
        }
    }
    return true;
}

bool WavRendererDetail::renderObserved (const juce::File& outputFile, const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues,
                                        SpeechAssetLibrary& library, UiMessage& errorText, const std::function<bool()>& shouldCancel,
                                        AnnouncementLanguage language, const PlacementObserver& observer, const YieldObserver& yielded)
{
    auto cancelled = [&shouldCancel] { return shouldCancel && shouldCancel(); };
    errorText = {};
    if (! canRender (timeline, library, errorText))
        return false;
    const auto totalSamples = timeline.totalSamples;
    const double rate = timeline.sampleRate;

    // A previous render is replaced only by a finished one, never a folder: the file is
    // written beside it under another name and moved into place at the end.
    if (outputFile.isDirectory())
    {
        errorText = UiMessage::Kind::cannotCreateOutput;
        return false;
    }
    const auto partFile = outputFile.getSiblingFile (outputFile.getFileName() + ".part");
    partFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (partFile, outputBufferBytes);
    if (! stream->openedOk())
    {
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

    const bool placed = placeCues (timeline, cues, library, language, shouldCancel, errorText, yielded,
                                   [&] (int32_t bar, const juce::String&, std::vector<float>& audio, const CuePlacement::Placement& placement)
                                   {
                                       CuePlacement::applyShaping (audio, placement.shaping);
                                       if (observer)
                                           observer (bar, placement.start, placement.count);
                                       if (! mix.flushTo (placement.start))
                                           return false;
                                       mix.mix (placement.start, audio, placement.count, CuePlacement::mixGain);
                                       return true;
                                   });
    if (! placed)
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

} // namespace tollbell
