#include "cues/SpeechPackReader.h"

#include "cues/SpeechPackFormat.h"
#include "support/BoundedJson.h"
#include "support/OutsideText.h"

#include <algorithm>
#include <array>

namespace tollbell
{

namespace
{
UiMessage corruptMessage() { return UiMessage::Kind::speechPackCorrupt; }

// A payload as it is stored in the file: `length` bytes from where the file stands now,
// unscrambled as they are read, so neither the scrambled nor the inflated text is ever
// held whole.
class PayloadInputStream : public juce::InputStream
{
public:
    PayloadInputStream (juce::InputStream& s, juce::int64 length)
        : source (s),
          start (s.getPosition()),
          total (length)
    {
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, total, newPosition);
        return source.setPosition (start + position);
    }
    int read (void* destination, int maxBytes) override
    {
        const auto wanted = static_cast<int> (std::min<juce::int64> (maxBytes, total - position));
        const int got = wanted > 0 ? source.read (destination, wanted) : 0;
        if (got <= 0)
            return 0;
        auto* bytes = static_cast<uint8_t*> (destination);
        for (int i = 0; i < got; ++i)
            bytes[i] ^= SpeechPackFormat::payloadKey[static_cast<size_t> (position + i) % SpeechPackFormat::payloadKey.size()];
        position += got;
        return got;
    }

private:
    juce::InputStream& source;
    const juce::int64 start, total;
    juce::int64 position = 0;
};

int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An atom's WAV bytes from their hex text; what is not a hex digit (spaces, line breaks
// between the pairs) is passed over, and a last digit without its pair is dropped.
juce::MemoryBlock bytesFromHex (std::string_view hex)
{
    juce::MemoryBlock bytes (hex.size() / 2);
    auto* out = static_cast<uint8_t*> (bytes.getData());
    size_t written = 0;
    int high = -1;
    for (const char c : hex)
    {
        const int digit = hexDigit (c);
        if (digit < 0)
            continue;
        if (high < 0)
            high = digit;
        else
        {
            out[written++] = static_cast<uint8_t> ((high << 4) | digit);
            high = -1;
        }
    }
    bytes.setSize (written);
    return bytes;
}

uint32_t littleEndian32 (const uint8_t* bytes)
{
    return static_cast<uint32_t> (bytes[0]) | (static_cast<uint32_t> (bytes[1]) << 8) | (static_cast<uint32_t> (bytes[2]) << 16)
           | (static_cast<uint32_t> (bytes[3]) << 24);
}

// A stream read through, with the CRC-32 (gzip's) and the count of the bytes it handed out.
class CheckedInputStream : public juce::InputStream
{
public:
    explicit CheckedInputStream (juce::InputStream& s)
        : source (s)
    {
    }

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return total; }
    bool setPosition (juce::int64) override { return false; }
    int read (void* destination, int maxBytes) override
    {
        const int got = source.read (destination, maxBytes);
        const auto* bytes = static_cast<const uint8_t*> (destination);
        for (int i = 0; i < got; ++i)
            state = table()[(state ^ bytes[i]) & 0xffu] ^ (state >> 8);
        total += std::max (got, 0);
        return got;
    }

    uint32_t crc() const noexcept { return state ^ 0xffffffffu; }
    juce::int64 count() const noexcept { return total; }

private:
    static const std::array<uint32_t, 256>& table()
    {
        static const auto entries = []
        {
            std::array<uint32_t, 256> t {};
            for (uint32_t n = 0; n < 256; ++n)
            {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();
        return entries;
    }

    juce::InputStream& source;
    uint32_t state = 0xffffffffu;
    juce::int64 total = 0;
};

std::optional<uint32_t> readLE (juce::InputStream& in, int bytes)
{
    uint8_t raw[4] {};
    if (in.read (raw, bytes) != bytes)
        return std::nullopt;
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | raw[i];
    return value;
}
} // namespace

juce::File SpeechPackReader::resolvePackFile()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    if (executable == juce::File())
        return {};
    // Beside the binary's folder (a VST3 bundle's Contents/Resources, the Standalone's and
    // the tools' build folders); an LV2 bundle, whose binary sits at its top, keeps it in
    // Resources/ beside the binary.
    const auto besideFolder = executable.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile ("speech.pak");
    const auto inBundle = executable.getParentDirectory().getChildFile ("Resources").getChildFile ("speech.pak");
    return ! besideFolder.existsAsFile() && inBundle.existsAsFile() ? inBundle : besideFolder;
}

const SpeechPackReader& SpeechPackReader::shared()
{
    static const SpeechPackReader reader = readFrom (resolvePackFile());
    return reader;
}

SpeechPackReader SpeechPackReader::readFrom (const juce::File& file)
{
    SpeechPackReader reader;
    reader.packFile = file;
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        reader.read();
    return reader;
}

void SpeechPackReader::read()
{
    packs.clear();
    damaged.clear();
    lastError = {};

    if (! packFile.existsAsFile())
    {
        lastError = { UiMessage::Kind::speechPakNotFound, packFile.getFullPathName() };
        return;
    }

    juce::FileInputStream in (packFile);
    if (! in.openedOk())
    {
        lastError = UiMessage::Kind::speechPackUnreadable;
        return;
    }

    const auto size = in.getTotalLength();
    char magic[4] {};
    const bool headerRead = in.read (magic, 4) == 4;
    const auto version = readLE (in, 2);
    const auto count = readLE (in, 2);
    if (! headerRead || std::memcmp (magic, SpeechPackFormat::magic, 4) != 0 || version != SpeechPackFormat::version || ! count)
    {
        lastError = corruptMessage();
        return;
    }

    for (uint32_t i = 0; i < *count; ++i)
    {
        const auto nameLength = readLE (in, 2);
        if (! nameLength || in.getPosition() + *nameLength + 4 > size)
        {
            lastError = corruptMessage();
            return;
        }
        juce::MemoryBlock nameBytes;
        in.readIntoMemoryBlock (nameBytes, static_cast<ssize_t> (*nameLength));
        const auto payloadLength = readLE (in, 4);
        const auto payloadStart = in.getPosition();
        if (nameBytes.getSize() != *nameLength || ! payloadLength || payloadStart + *payloadLength > size)
        {
            lastError = corruptMessage();
            return;
        }
        const auto name = textFromOutside (nameBytes.getData(), nameBytes.getSize());

        // A pack that does not read is damaged on its own: the next one starts where its
        // length says, so one damaged voice leaves the others usable.
        if (auto problem = readPack (in, *payloadLength, name); ! problem.isEmpty())
        {
            damaged[name.toStdString()] = problem;
            lastError = problem;
        }
        in.setPosition (payloadStart + *payloadLength);
    }

    // A count that leaves bytes over is as damaged as one that runs past the end.
    if (in.getPosition() != size)
        lastError = corruptMessage();
}

UiMessage SpeechPackReader::readPack (juce::InputStream& in, juce::int64 payloadLength, const juce::String& name)
{
    // The atoms are decoded from their hex text as the parser reads it; the rest of the
    // payload (the manifest) becomes a value.
    PackData pack;
    const auto takeAtom = [&pack] (std::string_view objectName, std::string_view atomName, std::string_view hex)
    {
        if (objectName != "atoms")
            return false;
        if (auto atom = bytesFromHex (hex); ! atom.isEmpty())
            pack.atoms[std::string (atomName)] = std::move (atom);
        return true;
    };
    PayloadInputStream payload (in, payloadLength);
    juce::GZIPDecompressorInputStream gunzip (&payload, false, juce::GZIPDecompressorInputStream::gzipFormat);
    CheckedInputStream inflated (gunzip);
    const auto parsed = parseBoundedJson (inflated, JsonLimits::speechPackPayload, takeAtom);
    if (parsed.getDynamicObject() == nullptr)
        return { UiMessage::Kind::speechPakDecodeFailed, name };

    // The text must end with the compressed stream, and the stream's own checksum and length
    // (its last eight bytes) must match what was inflated: a changed byte anywhere is found,
    // even where the text still parses.
    char rest[256];
    while (inflated.count() <= static_cast<juce::int64> (JsonLimits::speechPackPayload.maxBytes))
    {
        const auto got = inflated.read (rest, sizeof (rest));
        if (got <= 0)
            break;
        if (std::any_of (rest, rest + got, [] (char c) { return c != ' ' && c != '\n' && c != '\r' && c != '\t'; }))
            return { UiMessage::Kind::speechPakDecodeFailed, name };
    }
    uint8_t trailer[8] {};
    if (payloadLength < 8 || ! payload.setPosition (payloadLength - 8) || payload.read (trailer, 8) != 8 || littleEndian32 (trailer) != inflated.crc()
        || littleEndian32 (trailer + 4) != static_cast<uint32_t> (inflated.count()))
        return { UiMessage::Kind::speechPakDecodeFailed, name };

    const auto manifest = parsed.getProperty ("manifest", {});
    if (manifest.getDynamicObject() == nullptr || parsed.getProperty ("atoms", {}).getDynamicObject() == nullptr)
        return { UiMessage::Kind::speechPakMissingData, name };

    pack.manifest = manifest;
    packs[name.toStdString()] = std::move (pack);
    return {};
}

bool SpeechPackReader::hasPack (const juce::String& packName) const { return packs.find (packName.toStdString()) != packs.end(); }

UiMessage SpeechPackReader::problemWith (const juce::String& packName) const
{
    if (hasPack (packName))
        return {};
    if (const auto found = damaged.find (packName.toStdString()); found != damaged.end())
        return found->second;
    if (lastError.kind == UiMessage::Kind::speechPackCorrupt || lastError.kind == UiMessage::Kind::speechPackUnreadable)
        return lastError; // the file broke before this pack could be found
    return {};
}

std::optional<juce::MemoryBlock> SpeechPackReader::getAtomWavBytes (const juce::String& packName, const juce::String& atomFile) const
{
    const auto pack = packs.find (packName.toStdString());
    if (pack == packs.end())
        return std::nullopt;
    const auto atom = pack->second.atoms.find (atomFile.toStdString());
    if (atom == pack->second.atoms.end())
        return std::nullopt;
    return atom->second;
}

std::optional<juce::var> SpeechPackReader::getManifest (const juce::String& packName) const
{
    const auto pack = packs.find (packName.toStdString());
    if (pack == packs.end())
        return std::nullopt;
    return pack->second.manifest;
}

bool ensurePackLoaded (const SpeechPackReader& reader, UiMessage& error)
{
    const auto& file = reader.getPackFile();
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        error = { UiMessage::Kind::speechManifestNotFound, file.getFullPathName() };
        return false;
    }
    if (! reader.hasPack (malePackId))
    {
        error = ! reader.getLastErrorMessage().isEmpty() ? reader.getLastErrorMessage() : UiMessage (UiMessage::Kind::manifestInvalid);
        return false;
    }
    return true;
}

bool ensurePackLoaded (UiMessage& error) { return ensurePackLoaded (SpeechPackReader::shared(), error); }

} // namespace tollbell
