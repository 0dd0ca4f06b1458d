/*
 * Tests SpeechPackReader against containers built with SpeechPackWriter and written to disk by the
 * fixtures, covering intact packs, damaged headers, truncation, bad payloads and single flipped
 * bits. Each case checks four things: which packs are present, the reader's last error, the
 * per-pack problem, and what ensurePackLoaded reports. The results also feed SpeechAssetLibrary
 * and its voice catalog. A final check confirms that the shipped speech.pak holds every atom key
 * that generateCues can produce in either reading mode and language.
 */
#include "cues/SpeechPackReader.h"
#include "cues/CueGenerator.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/SpeechPackFormat.h"
#include "support/SpeechPackFixtures.h"
#include "support/TimelineFixtures.h"
#include "support/UserPreferences.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

#include <set>

using namespace tollbell;
using namespace tollbell::test;

namespace
{

// One atom under the key "atom/en/concise/1", stored as one.wav, a 100-sample burst; only the pack
// name varies.
SpeechPackWriter::Pack smallPack (const juce::String& name)
{
    return makePack (name, { { "atom/en/concise/1", "one.wav", wavBytes ({ burst (100) }) } });
}

// Container-level damage must produce exactly this English text, so the tests that compare it set
// an English UI first.
const char* corrupt = "Speech pack file is corrupt or version incompatible.";
} // namespace

TEST (SpeechPackReader, ReadsPacksAndTheirAtoms)
{
    const auto atom = wavBytes ({ burst (64) });
    const auto reader = readerFor ({ makePack (malePackId, { { "k", "one.wav", atom } }), smallPack (femalePackId) });

    EXPECT_TRUE (reader.getLastError().isEmpty());
    EXPECT_TRUE (reader.hasPack (malePackId));
    EXPECT_TRUE (reader.hasPack (femalePackId));
    EXPECT_FALSE (reader.hasPack ("other"));
    // A missing file name and an unknown pack both come back empty rather than as an error.
    EXPECT_EQ (reader.getAtomWavBytes (malePackId, "one.wav").value_or (juce::MemoryBlock()), atom);
    EXPECT_FALSE (reader.getAtomWavBytes (malePackId, "two.wav").has_value());
    EXPECT_FALSE (reader.getAtomWavBytes ("other", "one.wav").has_value());
    ASSERT_TRUE (reader.getManifest (malePackId).has_value());
    // The manifest written by makePack reports its sample rate as a double, which turns into this
    // string.
    EXPECT_EQ (reader.getManifest (malePackId)->getProperty ("sampleRate", 0).toString(), "48000.0");

    UiMessage error;
    EXPECT_TRUE (ensurePackLoaded (reader, error)) << error;
}

TEST (SpeechPackReader, DamagedContainersAreReported)
{
    // Holds the UI language at English for the scope, so the translated messages compare verbatim.
    EnglishUi english;
    const auto good = SpeechPackWriter::buildSpeechPack ({ smallPack (malePackId) });

    // Each variant starts from a copy of one good container and damages it a single way.
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    // A well-formed container whose only difference is the version argument 2, so the version
    // check alone must reject it.
    const auto versionTwo = SpeechPackWriter::buildContainer (
        { { malePackId, SpeechPackWriter::encodePayload (SpeechPackWriter::packJson (smallPack (malePackId))) } }, 2);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "seven bytes", juce::MemoryBlock (good.getData(), 7) },
        { "wrong magic", wrongMagic },
        { "version 2", versionTwo },
        { "entry header cut", juce::MemoryBlock (good.getData(), 9) },
        { "payload cut", juce::MemoryBlock (good.getData(), good.getSize() - 1) },
    };
    // Every case must fail as a whole: no male pack, the corrupt message, and the same text from
    // ensurePackLoaded.
    for (const auto& c : cases)
    {
        const auto reader = SpeechPackReader::readFrom (writePackFile (c.bytes));
        EXPECT_EQ (reader.getLastError(), corrupt) << c.name;
        EXPECT_FALSE (reader.hasPack (malePackId)) << c.name;
        UiMessage error;
        EXPECT_FALSE (ensurePackLoaded (reader, error));
        EXPECT_EQ (error.text(), corrupt) << c.name;
    }
}

TEST (SpeechPackReader, ATruncatedSecondEntryKeepsTheFirstPack)
{
    EnglishUi english;
    const auto first = SpeechPackWriter::encodePayload (SpeechPackWriter::packJson (smallPack (malePackId)));
    auto bytes = SpeechPackWriter::buildContainer ({ { malePackId, first }, { femalePackId, first } });
    // Cuts the last 10 bytes, which lie in the second entry's payload, so the first entry is still
    // whole.
    bytes.setSize (bytes.getSize() - 10);

    const auto reader = SpeechPackReader::readFrom (writePackFile (bytes));
    EXPECT_TRUE (reader.hasPack (malePackId));
    EXPECT_FALSE (reader.hasPack (femalePackId));
    EXPECT_EQ (reader.getLastError(), corrupt);
}

// A pack whose payload does not read is damaged on its own: the next pack starts where the
// length says, so the voice beside it stays usable, and the damaged one is named.
TEST (SpeechPackReader, AnUndecodablePayloadDamagesOnlyItsOwnPack)
{
    EnglishUi english;
    struct Case
    {
        const char* name;
        juce::MemoryBlock payload;
        const char* error;
    };
    // Exactly the 21 characters of the literal, with no terminator.
    const auto notGzip = []
    {
        juce::MemoryBlock b ("this is not gzip data", 21);
        return b;
    }();
    // The first four cases fail while decoding; the last two decode but lack a usable manifest
    // object or atoms map, and get the other message.
    const Case cases[] = {
        { "not gzip", notGzip, "Speech pack decode failed: broken" },
        { "gzip of text", SpeechPackWriter::encodePayload (juce::String ("hello")), "Speech pack decode failed: broken" },
        { "json array", SpeechPackWriter::encodePayload (juce::String ("[1, 2]")), "Speech pack decode failed: broken" },
        { "json, then more", SpeechPackWriter::encodePayload (juce::String (R"({"manifest": {}, "atoms": {}} {"more": 1})")),
          "Speech pack decode failed: broken" },
        { "no atoms", SpeechPackWriter::encodePayload (juce::String (R"({"manifest": {}})")), "Speech pack missing manifest or audio data: broken" },
        { "manifest not an object", SpeechPackWriter::encodePayload (juce::String (R"({"manifest": 3, "atoms": {}})")),
          "Speech pack missing manifest or audio data: broken" },
    };
    // The good female pack sits after the broken one, so it is reachable only if the reader skips
    // past the broken entry by its stated length.
    const auto good = SpeechPackWriter::encodePayload (SpeechPackWriter::packJson (smallPack (femalePackId)));
    for (const auto& c : cases)
    {
        const auto reader =
            SpeechPackReader::readFrom (writePackFile (SpeechPackWriter::buildContainer ({ { "broken", c.payload }, { femalePackId, good } })));
        EXPECT_EQ (reader.getLastError(), c.error) << c.name;
        EXPECT_EQ (reader.problemWith ("broken").text(), c.error) << c.name;
        EXPECT_TRUE (reader.hasPack (femalePackId)) << c.name;
        EXPECT_TRUE (reader.problemWith (femalePackId).isEmpty()) << c.name;
    }
}

// One bit changed anywhere in the female pack: the female voice reads exactly as written or
// is named damaged (never "not in this release"), and the male voice is untouched. A count
// that says fewer or more packs than the file holds is damage too.
TEST (SpeechPackReader, OneChangedBitIsFoundAndTakesNoOtherVoiceWithIt)
{
    EnglishUi english;
    const auto male = SpeechPackWriter::encodePayload (SpeechPackWriter::packJson (smallPack (malePackId)));
    const auto female = SpeechPackWriter::encodePayload (SpeechPackWriter::packJson (smallPack (femalePackId)));
    const auto whole = SpeechPackWriter::buildContainer ({ { malePackId, male }, { femalePackId, female } });
    // The female payload is the last thing in the container, so this offset marks where it starts
    // and the loop flips bits only inside it.
    const auto femaleStart = whole.getSize() - female.getSize();
    const auto intact = readerFor ({ smallPack (malePackId), smallPack (femalePackId) });
    const auto atomOf = [] (const SpeechPackReader& r) { return r.getAtomWavBytes (femalePackId, "one.wav").value_or (juce::MemoryBlock()); };

    int damaged = 0;
    // Three bits per byte (lowest, middle, highest), each on a fresh copy of the whole container.
    for (size_t at = femaleStart; at < whole.getSize(); ++at)
        for (const uint8_t bit : { uint8_t (0x01), uint8_t (0x10), uint8_t (0x80) })
        {
            auto bytes = whole;
            static_cast<uint8_t*> (bytes.getData())[at] ^= bit;
            const auto reader = SpeechPackReader::readFrom (writePackFile (bytes));
            ASSERT_TRUE (reader.hasPack (malePackId)) << at;
            if (reader.hasPack (femalePackId))
            {
                // If a damaged file still yields a female pack, its atom must equal the intact
                // one; a changed atom accepted as valid fails here.
                EXPECT_TRUE (atomOf (reader) == atomOf (intact)) << "a changed byte at " << at << " was read as the voice";
                continue;
            }
            ++damaged;
            EXPECT_EQ (reader.problemWith (femalePackId).text(), "Speech pack decode failed: " + juce::String (femalePackId)) << at;
            const auto catalog = SpeechAssetLibrary::buildVoicePackCatalog (reader);
            // The catalog lists the male voice first and the female second; only the female one
            // may be marked damaged.
            EXPECT_TRUE (catalog[0].installed && ! catalog[0].damaged);
            EXPECT_TRUE (! catalog[1].installed && catalog[1].damaged) << at;
            SpeechAssetLibrary library (reader);
            EXPECT_FALSE (library.load (SpeechVoicePack::Female));
            EXPECT_TRUE (library.getLastError().startsWith ("Speech pack decode failed")) << library.getLastError();
        }
    // At least one flip must have been caught as damage, or the loop proved nothing about
    // detection.
    EXPECT_GT (damaged, 0);

    // Overwrites byte 6 with the low byte of count and appends extra filler bytes, leaving both
    // payloads intact.
    auto withCount = [&] (uint16_t count, size_t extra)
    {
        auto bytes = whole;
        static_cast<uint8_t*> (bytes.getData())[6] = static_cast<uint8_t> (count);
        bytes.append (std::string (extra, 'x').data(), extra);
        return SpeechPackReader::readFrom (writePackFile (bytes));
    };
    // A count of one leaves unread bytes, a count of three runs out of entries, and seven extra
    // bytes trail the stated entries; all three report corrupt, and the male pack still reads.
    for (const auto& [name, reader] : { std::pair { "a count of one", withCount (1, 0) }, std::pair { "a count of three", withCount (2 + 1, 0) },
                                        std::pair { "trailing bytes", withCount (2, 7) } })
    {
        EXPECT_EQ (reader.getLastError(), corrupt) << name;
        EXPECT_TRUE (reader.hasPack (malePackId)) << name;
    }
}

TEST (SpeechPackReader, MissingEmptyOrFemaleOnlyFilesAreUnusable)
{
    EnglishUi english;
    const auto missingPath = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("nowhere/speech.pak");
    const auto missing = SpeechPackReader::readFrom (missingPath);
    // A missing file is not a reader error; only ensurePackLoaded reports it, naming the full
    // path.
    EXPECT_TRUE (missing.getLastError().isEmpty());
    UiMessage error;
    EXPECT_FALSE (ensurePackLoaded (missing, error));
    EXPECT_EQ (error.text(), "Speech manifest not found: " + missingPath.getFullPathName());

    // A container with no entries reads without error but is not usable.
    const auto empty = SpeechPackReader::readFrom (writePackFile (SpeechPackWriter::buildContainer ({})));
    EXPECT_TRUE (empty.getLastError().isEmpty());
    EXPECT_FALSE (ensurePackLoaded (empty, error));
    EXPECT_EQ (error.text(), "Speech manifest format is invalid");

    // A file holding only the female pack fails the same way as an empty one.
    const auto femaleOnly = readerFor ({ smallPack (femalePackId) });
    EXPECT_TRUE (femaleOnly.hasPack (femalePackId));
    EXPECT_FALSE (ensurePackLoaded (femaleOnly, error));
    EXPECT_EQ (error.text(), "Speech manifest format is invalid");
}

TEST (SpeechPackReader, HexWithSeparatorsAndRepeatedPackNames)
{
    const auto atom = wavBytes ({ burst (10) });
    // The separator argument 1 puts one space between the hex pairs.
    auto hex = juce::String::toHexString (atom.getData(), static_cast<int> (atom.getSize()), 1); // "52 49 46 ..."
    // The reader must skip this whitespace inside the hex text as well as the spaces.
    hex = hex.toUpperCase().replace (" 00 ", "\\n00 "); // an escaped line break: JSON has no raw one in a string
    const juce::String json = R"({"manifest": {"entries": []}, "atoms": {"a.wav": ")" + hex + R"(", "empty.wav": ""}})";
    const auto later = SpeechPackWriter::encodePayload (json);
    const auto earlier = SpeechPackWriter::encodePayload (SpeechPackWriter::packJson (smallPack (malePackId)));

    // Two entries share a pack id; the later one must replace the earlier one outright, with no
    // merge of atoms.
    const auto reader =
        SpeechPackReader::readFrom (writePackFile (SpeechPackWriter::buildContainer ({ { malePackId, earlier }, { malePackId, later } })));
    EXPECT_EQ (reader.getAtomWavBytes (malePackId, "a.wav").value_or (juce::MemoryBlock()), atom);
    EXPECT_FALSE (reader.getAtomWavBytes (malePackId, "one.wav").has_value()); // the later pack replaced it
    // An empty hex string gives no atom rather than a zero-length one.
    EXPECT_FALSE (reader.getAtomWavBytes (malePackId, "empty.wav").has_value());
}

TEST (SpeechPackReader, WriterIsDeterministic)
{
    const std::vector<SpeechPackWriter::Pack> packs { smallPack (malePackId), smallPack (femalePackId) };
    // Two builds from the same packs must match byte for byte.
    EXPECT_EQ (SpeechPackWriter::buildSpeechPack (packs), SpeechPackWriter::buildSpeechPack (packs));
}

TEST (SpeechPackReader, TheShippedPackHasEveryAtomCuesCanAskFor)
{
    // The process-wide reader of the shipped pack, not a fixture.
    const auto& reader = SpeechPackReader::shared();
    EXPECT_EQ (SpeechPackReader::resolvePackFile().getFileName(), "speech.pak");
    UiMessage error;
    ASSERT_TRUE (ensurePackLoaded (reader, error)) << error;

    // Every key of every reading, language and preview kind, over a song that uses all
    // digits, every signature number and both tempo directions.
    auto t = steadyTimeline (120);
    t.tempoChanges.push_back ({ 20, 1.0, 160, 0 });
    t.tempoChanges.push_back ({ 40, 1.0, 90, 0 });
    int32_t bar = 50;
    // Each numerator has denominator 4, except 64, which is paired with 64; the lines after cover
    // the other denominators.
    for (int n : { 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 64 })
        t.timeSigChanges.push_back ({ bar++, n, n == 64 ? 64 : 4 });
    t.timeSigChanges.push_back ({ bar++, 4, 8 });
    t.timeSigChanges.push_back ({ bar++, 4, 16 });
    t.timeSigChanges.push_back ({ bar++, 4, 32 });
    t.timeSigChanges.push_back ({ bar++, 4, 2 });
    t.timeSigChanges.push_back ({ bar++, 4, 1 });

    // The union of atom keys over both reading modes and both languages.
    std::set<juce::String> keys;
    for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
        for (auto language : { AnnouncementLanguage::English, AnnouncementLanguage::Chinese })
            for (const auto& cue : generateCues (t, mode, {}, {}, language))
                for (const auto& key : cue.atomKeys)
                    keys.insert (key);
    // Guards against a generator that yields too few keys, which would make the coverage check
    // hollow.
    EXPECT_GE (keys.size(), 100u);

    for (const auto* pack : { malePackId, femalePackId })
    {
        const auto manifest = reader.getManifest (pack);
        ASSERT_TRUE (manifest.has_value()) << pack;
        std::set<juce::String> present;
        // Every file listed in each manifest entry must be present as audio in the same pack.
        for (const auto& entry : *manifest->getProperty ("entries", {}).getArray())
        {
            present.insert (entry.getProperty ("key", {}).toString());
            EXPECT_TRUE (reader.getAtomWavBytes (pack, entry.getProperty ("file", {}).toString()).has_value());
        }
        // Each requested key must be listed in both voices' manifests.
        for (const auto& key : keys)
            EXPECT_EQ (present.count (key), 1u) << pack << " lacks " << key;
    }
}

TEST (SpeechPackReader, AnInflatingOrDeeplyNestedPayloadIsRefusedAsCorrupt)
{
    EnglishUi english;
    // 300 MiB of JSON whitespace from a payload of a few hundred kilobytes.
    juce::MemoryBlock bomb;
    {
        // The false argument writes into bomb from its start rather than appending.
        juce::MemoryOutputStream out (bomb, false);
        // The inner scope ends the gzip stream, so it is flushed and complete before bomb is used.
        juce::GZIPCompressorOutputStream gzip (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write ("{\"manifest\": ", 13);
        const std::vector<char> spaces (1 << 20, ' ');
        for (int i = 0; i < 300; ++i)
            gzip.write (spaces.data(), spaces.size());
    }
    // The raw gzip bytes get the payload key applied in place, since they bypass encodePayload.
    SpeechPackFormat::applyPayloadKey (static_cast<uint8_t*> (bomb.getData()), bomb.getSize());
    // 100000 unclosed brackets test nesting depth rather than size.
    const auto deep = SpeechPackWriter::encodePayload (juce::String::repeatedString ("[", 100000));

    for (const auto& payload : { bomb, deep })
    {
        const auto reader = SpeechPackReader::readFrom (writePackFile (SpeechPackWriter::buildContainer ({ { malePackId, payload } })));
        EXPECT_FALSE (reader.hasPack (malePackId));
        // Both payloads are refused with some "Speech pack" message, and no male pack is made from
        // them.
        EXPECT_TRUE (reader.getLastError().startsWith ("Speech pack")) << reader.getLastError();
    }
}
