/*
 * Builds the audio preview's compact copy of the cue WAV and reads samples back from it. build and
 * buildClick run the renderer's placement step and pass every placed word to keep. keep stores
 * each distinct key's samples once and appends a Word, its shaping steps and a running maximum
 * end. read and addTo mix the words that overlap a block, shaping each sample as it is read. read
 * also rounds the mix to the WAV's 16-bit values, so matches can compare the track with a written
 * WAV sample for sample.
 */
#include "cues/CueTrack.h"

#include "cues/WavRenderer.h"

#include <algorithm>
#include <limits>
#include <map>

namespace tollbell
{

namespace
{
// A mixed sample as the cue WAV stores it and the preview reads it back: the float scaled
// to a 32-bit integer (clipped at full scale) and its top 16 bits kept, as the WAV writer
// does; then value / 32768.
float asStoredInTheWav (float mixed) noexcept
{
    // Example: 0.5 gives wide 1073741824, top 16 bits 16384, and 16384 / 32768 = 0.5. 1.2 clips to
    // the int32 maximum and returns 32767 / 32768. -1.0 or less gives -32768, exactly -1.0.
    const double sample = mixed;
    int32_t wide = 0;
    if (sample <= -1.0)
        wide = std::numeric_limits<int32_t>::min();
    else if (sample >= 1.0)
        wide = std::numeric_limits<int32_t>::max();
    else
        wide = juce::roundToInt (std::numeric_limits<int32_t>::max() * sample);
    return static_cast<float> (static_cast<int16_t> (wide >> 16)) * (1.0f / 32768.0f);
}
} // namespace

void CueTrack::keep (const juce::String& key, const std::vector<float>& samples, const CuePlacement::Placement& placement,
                     std::map<juce::String, uint32_t>& atomOf)
{
    // The index a new key would get is the atom count before the push. So the first placement of a
    // key stores its samples, and every later placement with that key reuses the same atom.
    auto [known, added] = atomOf.try_emplace (key, static_cast<uint32_t> (atoms.size()));
    if (added)
        atoms.push_back (samples);
    Word word;
    word.start = placement.start;
    word.count = placement.count;
    word.atom = known->second;
    word.gain = placement.gain;
    word.firstStep = static_cast<uint32_t> (steps.size());
    word.stepCount = static_cast<uint32_t> (placement.shaping.size());
    steps.insert (steps.end(), placement.shaping.begin(), placement.shaping.end());
    const auto end = word.start + word.count;
    // reach[i] is the largest end among words 0..i, so it never decreases even when a short word
    // follows a long one. Example: words [0,10), [5,8), [20,30) give reach 10, 10, 30.
    reach.push_back (reach.empty() ? end : std::max (reach.back(), end));
    words.push_back (word);
}

std::shared_ptr<const CueTrack> CueTrack::buildClick (const ProjectTimeline& timeline, const ClickTrack::Options& click)
{
    // An invalid timeline or click, or one longer than the renderer allows, is rejected before
    // anything is allocated.
    if (! timeline.isValid() || timeline.totalSamples > ProjectTimeline::maxTotalSamples || ! click.isValid())
        return nullptr;
    auto track = std::make_shared<CueTrack>();
    track->total = timeline.totalSamples;
    std::map<juce::String, uint32_t> atomOf;
    if (! WavRendererDetail::placeClick (timeline, click,
                                         [&] (int32_t, const juce::String& key, std::vector<float>& samples, const CuePlacement::Placement& placement)
                                         {
                                             track->keep (key, samples, placement, atomOf);
                                             return true;
                                         }))
        return nullptr;
    return track;
}

std::shared_ptr<const CueTrack> CueTrack::build (const ProjectTimeline& timeline, const std::vector<GeneratedCue>& cues, SpeechAssetLibrary& library,
                                                 AnnouncementLanguage language, const std::function<bool()>& shouldCancel,
                                                 const ClickTrack::Options& click)
{
    auto track = std::make_shared<CueTrack>();
    track->total = timeline.totalSamples;
    std::map<juce::String, uint32_t> atomOf;
    UiMessage error;
    // The cue index passed to the callback is ignored here. A failure, a missing word or a cancel
    // all end in nullptr, and the error message is not passed on.
    const bool placed = WavRendererDetail::placeCuesWithClick (
        timeline, cues, library, language, shouldCancel, error, {},
        [&] (int32_t, const juce::String& key, std::vector<float>& samples, const CuePlacement::Placement& placement)
        {
            track->keep (key, samples, placement, atomOf);
            return true;
        },
        {}, click);
    if (! placed)
        return nullptr;
    return track;
}

float CueTrack::shapedSample (const Word& word, int64_t offset) const noexcept
{
    const auto& samples = atoms[word.atom];
    float x = samples[static_cast<size_t> (offset)];
    auto length = static_cast<int64_t> (samples.size());
    for (uint32_t s = 0; s < word.stepCount; ++s)
    {
        const auto& step = steps[word.firstStep + s];
        // A cut step only shortens the length that later fade steps are clamped to; it leaves x as
        // it is.
        if (step.kind == CuePlacement::ShapeStep::Kind::cut)
        {
            length = std::clamp<int64_t> (step.at, 0, length);
            continue;
        }
        // As CuePlacement::applyLinearFadeOutBefore does to the whole word.
        const auto n = std::clamp<int64_t> (step.at, 0, length);
        const auto m = std::min (step.fadeLength, n);
        // The fade covers the m samples before n and reaches zero on the last one. Example: with n
        // = 100 and m = 10, offset 90 is scaled by 0.9 and offset 99 by 0.
        if (offset >= n - m && offset < n)
            x *= 1.0f - static_cast<float> (offset - (n - m) + 1) / static_cast<float> (m);
    }
    return x;
}

void CueTrack::addTo (int64_t from, int count, float* out) const noexcept
{
    const auto to = from + count;
    // Every word before the first one whose reach exceeds from ends at or before from. With reach
    // 10, 10, 30 and from = 12, mixing starts at the third word.
    auto i = static_cast<size_t> (std::upper_bound (reach.begin(), reach.end(), from) - reach.begin());
    for (; i < words.size() && words[i].start < to; ++i)
    {
        const auto& word = words[i];
        // Unlike read, the end is also clamped to total, and the sum stays as mixed floats added
        // onto what out already holds.
        const auto first = std::max (from, word.start), last = std::min ({ to, word.start + word.count, total });
        for (auto at = first; at < last; ++at)
            out[at - from] += word.gain * shapedSample (word, at - word.start);
    }
}

void CueTrack::read (int64_t from, int count, float* out) const noexcept
{
    std::fill (out, out + count, 0.0f);
    const auto to = from + count;
    // The first word that may still sound at `from`: the reaches only grow.
    auto i = static_cast<size_t> (std::upper_bound (reach.begin(), reach.end(), from) - reach.begin());
    for (; i < words.size() && words[i].start < to; ++i)
    {
        const auto& word = words[i];
        const auto first = std::max (from, word.start), last = std::min (to, word.start + word.count);
        for (auto at = first; at < last; ++at)
            out[at - from] += word.gain * shapedSample (word, at - word.start);
    }
    // Each sample is converted to its stored 16-bit value only after all words are summed, so
    // clipping applies to the whole mix as in the WAV. Samples at or past total become 0.
    for (int k = 0; k < count; ++k)
        out[k] = (from + k) < total ? asStoredInTheWav (out[k]) : 0.0f;
}

bool CueTrack::matches (juce::InputStream& wav, const PcmWavLayout& layout) const
{
    if (layout.frameCount != total)
        return false;
    std::vector<float> ours;
    return forEachPcmWavFirstChannelPiece (wav, layout, layout.frameCount,
                                           [&] (int64_t at, const int16_t* samples, int frames)
                                           {
                                               ours.resize (static_cast<size_t> (frames));
                                               read (at, frames, ours.data());
                                               // The comparison is exact, sample by sample. The
                                               // first difference makes the callback return false,
                                               // which stops the read and makes matches false.
                                               for (int f = 0; f < frames; ++f)
                                                   if (ours[static_cast<size_t> (f)] != static_cast<float> (samples[f]) * (1.0f / 32768.0f))
                                                       return false;
                                               return true;
                                           });
}

size_t CueTrack::memoryBytes() const noexcept
{
    // Capacities are counted rather than sizes, so spare room the vectors reserved is included.
    size_t bytes = sizeof (CueTrack) + words.capacity() * sizeof (Word) + reach.capacity() * sizeof (int64_t)
                   + steps.capacity() * sizeof (CuePlacement::ShapeStep) + atoms.capacity() * sizeof (std::vector<float>);
    for (const auto& atom : atoms)
        bytes += atom.capacity() * sizeof (float);
    return bytes;
}

} // namespace tollbell
