/*
 * Parses the header of a 16-bit PCM WAV and reads its samples in fixed-size pieces.
 * readPcmWavLayout walks the RIFF chunks, checks the format chunk, and records where the data
 * starts and how many whole frames the stream really holds. The readers take that layout and seek
 * to dataOffset. They pass pieces of at most 8192 frames through readFrames, which turns the
 * file's little-endian values into the machine's order.
 */
#include "cues/PcmWav.h"

namespace tollbell
{

namespace
{
constexpr int pcmTag = 1;
constexpr int extensibleTag = 0xfffe;
constexpr double minRate = 8000.0;
constexpr double maxRate = 384000.0;
constexpr int readChunkFrames = 8192;

bool readTag (juce::InputStream& stream, const char* expected)
{
    char tag[4] = {};
    return stream.read (tag, 4) == 4 && std::memcmp (tag, expected, 4) == 0;
}
} // namespace

std::optional<PcmWavLayout> readPcmWavLayout (juce::InputStream& stream)
{
    const int64_t total = stream.getTotalLength();
    if (total < 12 || ! readTag (stream, "RIFF"))
        return std::nullopt;
    stream.readInt(); // the RIFF size: the chunks below are checked against the real length
    if (! readTag (stream, "WAVE"))
        return std::nullopt;

    PcmWavLayout layout;
    bool haveFormat = false;
    // Each pass reads an 8-byte chunk header, and chunks other than fmt and data are skipped. The
    // loop ends with no layout when no data chunk follows a valid fmt chunk.
    while (stream.getPosition() + 8 <= total)
    {
        char id[4] = {};
        stream.read (id, 4);
        // The size is read as unsigned, so a size above 2 GiB does not become negative.
        const auto size = static_cast<int64_t> (static_cast<uint32_t> (stream.readInt()));
        const auto body = stream.getPosition();

        if (std::memcmp (id, "fmt ", 4) == 0)
        {
            if (size < 16 || body + size > total)
                return std::nullopt;
            const int tag = static_cast<uint16_t> (stream.readShort());
            layout.channels = static_cast<uint16_t> (stream.readShort());
            layout.sampleRate = static_cast<double> (static_cast<uint32_t> (stream.readInt()));
            stream.readInt(); // bytes per second
            const int blockAlign = static_cast<uint16_t> (stream.readShort());
            const int bits = static_cast<uint16_t> (stream.readShort());
            int subFormat = tag;
            if (tag == extensibleTag)
            {
                // 40 bytes is the 16-byte basic format, the 2-byte extension size, 2 bytes of
                // valid bits, a 4-byte mask and the 16-byte sub-format GUID. The GUID's first two
                // bytes hold the format tag.
                if (size < 40)
                    return std::nullopt;
                stream.readShort();                                     // extension size
                stream.readShort();                                     // valid bits
                stream.readInt();                                       // channel mask
                subFormat = static_cast<uint16_t> (stream.readShort()); // first two bytes of the sub-format GUID
            }
            // Only 16-bit PCM with 1 or 2 channels and 2 bytes per channel per frame passes;
            // stereo, for example, needs blockAlign 4.
            if (subFormat != pcmTag || bits != 16 || layout.channels < 1 || layout.channels > 2 || blockAlign != 2 * layout.channels
                || layout.sampleRate < minRate || layout.sampleRate > maxRate)
                return std::nullopt;
            haveFormat = true;
        }
        else if (std::memcmp (id, "data", 4) == 0)
        {
            // A data chunk that comes before any fmt chunk is rejected, because its frame size
            // would be unknown.
            if (! haveFormat)
                return std::nullopt;
            // Example: stereo data declaring 40000 bytes, with only 30000 bytes left in the
            // stream, gives frameCount 7500 and declaredFrameCount 10000.
            const int64_t present = std::min<int64_t> (size, total - body); // a short last chunk: what is there
            layout.dataOffset = body;
            layout.frameCount = present / (2 * layout.channels);
            layout.declaredFrameCount = size / (2 * layout.channels);
            return layout;
        }

        // Chunks are padded to an even size, so an odd size skips one extra byte.
        const int64_t next = body + size + (size & 1);
        if (next > total || ! stream.setPosition (next))
            return std::nullopt;
    }
    return std::nullopt;
}

namespace
{
// Reads frames [0, count) in small pieces, handing each piece's interleaved samples (in
// the machine's byte order) and its frame count to `take`. False when the stream fails.
template <typename Take>
bool readFrames (juce::InputStream& stream, const PcmWavLayout& layout, int64_t count, Take&& take)
{
    if (! stream.setPosition (layout.dataOffset))
        return false;
    std::vector<int16_t> chunk (static_cast<size_t> (readChunkFrames * layout.channels));
    for (int64_t done = 0; done < count;)
    {
        const auto frames = static_cast<int> (std::min<int64_t> (readChunkFrames, count - done));
        const int bytes = frames * layout.channels * 2;
        // A short read fails the whole call, though pieces already handed over stay handed over.
        if (stream.read (chunk.data(), bytes) != bytes)
            return false;
        for (auto& word : chunk)
            word = static_cast<int16_t> (juce::ByteOrder::swapIfBigEndian (static_cast<uint16_t> (word)));
        // done is the index of the piece's first frame, counted from the start of the data.
        take (done, chunk.data(), frames);
        done += frames;
    }
    return true;
}
} // namespace

std::vector<float> readPcmWavMono (juce::InputStream& stream, const PcmWavLayout& layout, int64_t count, MonoFold fold)
{
    count = std::clamp<int64_t> (count, 0, layout.frameCount);
    std::vector<float> mono (static_cast<size_t> (count));
    // firstChannel folds over one channel, channel 0 of each frame. average sums all channels and
    // divides by their count through scale. Example: stereo samples 16384 and -16384 average to 0.
    const int folded = fold == MonoFold::average ? layout.channels : 1;
    const float scale = 1.0f / (32768.0f * static_cast<float> (folded));
    const bool ok = readFrames (stream, layout, count,
                                [&] (int64_t at, const int16_t* samples, int frames)
                                {
                                    for (int f = 0; f < frames; ++f)
                                    {
                                        float sum = 0.0f;
                                        for (int ch = 0; ch < folded; ++ch)
                                            sum += static_cast<float> (samples[f * layout.channels + ch]);
                                        mono[static_cast<size_t> (at + f)] = sum * scale;
                                    }
                                });
    // A failed read discards the partly filled vector instead of returning it.
    return ok ? mono : std::vector<float>();
}

bool forEachPcmWavFirstChannelPiece (juce::InputStream& stream, const PcmWavLayout& layout, int64_t count,
                                     const std::function<bool (int64_t at, const int16_t* samples, int frames)>& take)
{
    count = std::clamp<int64_t> (count, 0, layout.frameCount);
    std::vector<int16_t> first (static_cast<size_t> (readChunkFrames));
    bool going = true;
    const bool ok = readFrames (stream, layout, count,
                                [&] (int64_t at, const int16_t* samples, int frames)
                                {
                                    // Once take asks to stop, the remaining pieces are still read
                                    // from the stream but no longer handed over.
                                    if (! going)
                                        return;
                                    for (int f = 0; f < frames; ++f)
                                        first[static_cast<size_t> (f)] = samples[f * layout.channels];
                                    going = take (at, first.data(), frames);
                                });
    return ok && going;
}

} // namespace tollbell
