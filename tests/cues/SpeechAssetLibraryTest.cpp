/*
 * Tests SpeechAssetLibrary over small in-memory packs built with makePack, wavBytes and readerFor,
 * and once over the shipped speech.pak. The library is built on a reader, load selects one voice's
 * pack from it, and only after that does getAtom decode, downmix to mono and resample an atom by
 * its key. getLastError reports the latest failure from either step. The error texts are compared
 * in English, so each test that checks them holds an EnglishUi. The catalog test switches the UI
 * language preference to Chinese and then sets it back to System.
 */
#include "cues/SpeechAssetLibrary.h"
#include "support/SpeechPackFixtures.h"
#include "support/UserPreferences.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

TEST (SpeechAssetLibrary, LoadsAVoiceAndResamplesItsAtoms)
{
    // Both entries use the same key. The expected lengths below come from the 4800-sample burst,
    // which shows the first entry wins.
    const auto reader = readerFor ({ makePack (malePackId,
                                               {
                                                   { "atom/en/concise/1", "voices/a/one.wav", wavBytes ({ burst (4800) }) },
                                                   { "atom/en/concise/1", "other.wav", wavBytes ({ burst (10) }) }, // duplicate key: the first wins
                                               },
                                               0.0) });

    SpeechAssetLibrary library (reader);
    ASSERT_TRUE (library.load (SpeechVoicePack::Male)) << library.getLastError();
    EXPECT_TRUE (library.isReady());
    EXPECT_EQ (library.getSampleRate(), 48000.0); // no "sampleRate" in the manifest
    EXPECT_EQ (library.getPackId(), malePackId);

    struct Case
    {
        double rate;
        size_t length;
    };
    // The length scales by rate / 48000. For example, 4800 × 44100 / 48000 = 4410, and 96000
    // doubles it to 9600. At 48000.4 the scaled length would be 4800.04, and 4800 is expected.
    for (const auto& c : { Case { 44100.0, 4410 }, Case { 48000.0, 4800 }, Case { 48000.4, 4800 }, Case { 96000.0, 9600 } })
    {
        const auto atom = library.getAtom ("atom/en/concise/1", c.rate);
        ASSERT_TRUE (atom.has_value()) << library.getLastError();
        EXPECT_EQ (atom->size(), c.length) << c.rate;
    }

    // Unresampled audio is the file's samples; a second fetch comes from the cache unchanged.
    const auto first = library.getAtom ("atom/en/concise/1", 48000.0);
    // The first sample is expected to be 0.5 within 1e-4.
    EXPECT_NEAR ((*first)[0], 0.5f, 1e-4f);
    // EXPECT_EQ compares the contents of the optionals, so this checks for equal samples, not that
    // the same storage came back.
    EXPECT_EQ (library.getAtom ("atom/en/concise/1", 48000.0), first);
}

TEST (SpeechAssetLibrary, StereoAtomsAreAveraged)
{
    // Two channels of 8 samples, at 0.5 and at 0.1, should average to 0.3 in each mono sample;
    // index 3 is the one sampled.
    const auto reader =
        readerFor ({ makePack (malePackId, { { "k", "s.wav", wavBytes ({ std::vector<float> (8, 0.5f), std::vector<float> (8, 0.1f) }) } }) });
    SpeechAssetLibrary library (reader);
    ASSERT_TRUE (library.load (SpeechVoicePack::Male));
    const auto atom = library.getAtom ("k", 48000.0);
    ASSERT_TRUE (atom.has_value());
    EXPECT_NEAR ((*atom)[3], 0.3f, 1e-3f);
}

TEST (SpeechAssetLibrary, LoadFailuresSayWhy)
{
    EnglishUi english;
    struct Case
    {
        const char* name;
        std::vector<SpeechPackWriter::Pack> packs;
        SpeechVoicePack voice;
        const char* error;
    };
    // Builds a pack that has only a manifest whose "entries" holds the given value and no audio
    // files, so load fails while reading the manifest.
    auto withEntries = [] (const juce::String& id, const juce::var& entries)
    {
        SpeechPackWriter::Pack p;
        p.name = id;
        auto* m = new juce::DynamicObject();
        m->setProperty ("entries", entries);
        p.manifest = juce::var (m);
        return p;
    };
    // An entry with empty bytes reports its file as missing under the pack's folder. Asking a
    // male-only reader for the female voice names the absent pack. Both an empty list and a
    // non-list give "manifest is empty". A list with no object entries gives "no audio entries".
    const Case cases[] = {
        { "missing atom file",
          { makePack (malePackId, { { "a", "two.wav", wavBytes ({ burst (8) }) }, { "b", "one.wav", {} } }) },
          SpeechVoicePack::Male,
          "Missing speech file: cosyvoice_male_prompt_batch/one.wav" },
        { "female not in the file",
          { makePack (malePackId, { { "a", "a.wav", wavBytes ({ burst (8) }) } }) },
          SpeechVoicePack::Female,
          "Release speech.pak does not include \"cosyvoice_female_prompt_batch\"; please rebuild speech.pak." },
        { "empty entries", { withEntries (malePackId, juce::Array<juce::var>()) }, SpeechVoicePack::Male, "Speech manifest is empty" },
        { "entries not a list", { withEntries (malePackId, 5) }, SpeechVoicePack::Male, "Speech manifest is empty" },
        { "no usable entry",
          { withEntries (malePackId, juce::Array<juce::var> { 1, "x" }) },
          SpeechVoicePack::Male,
          "Speech manifest contains no audio entries" },
    };
    for (const auto& c : cases)
    {
        const auto reader = readerFor (c.packs);
        SpeechAssetLibrary library (reader);
        EXPECT_FALSE (library.load (c.voice)) << c.name;
        // A failed load must not leave the library marked ready.
        EXPECT_FALSE (library.isReady());
        EXPECT_EQ (library.getLastError(), c.error) << c.name;
    }
}

TEST (SpeechAssetLibrary, AtomFailuresSayWhy)
{
    EnglishUi english;
    // The 20 bytes are plain text, so no audio reader accepts them.
    juce::MemoryBlock notAudio ("definitely not audio", 20);
    const auto reader = readerFor ({ makePack (malePackId, { { "good", "good.wav", wavBytes ({ burst (8) }) }, { "bad", "bad.bin", notAudio } }) });

    SpeechAssetLibrary library (reader);
    // getAtom before load fails without touching the pack.
    EXPECT_FALSE (library.getAtom ("good", 48000.0).has_value());
    EXPECT_EQ (library.getLastError(), "Speech library not loaded");

    ASSERT_TRUE (library.load (SpeechVoicePack::Male));
    EXPECT_FALSE (library.getAtom ("atom/en/concise/7", 48000.0).has_value());
    EXPECT_EQ (library.getLastError(), "Missing speech asset: atom/en/concise/7");
    // A file that cannot be decoded gives an error naming that file, not the key.
    EXPECT_FALSE (library.getAtom ("bad", 48000.0).has_value());
    EXPECT_EQ (library.getLastError(), "Cannot read: bad.bin");

    // A success clears the error of the failure before it.
    EXPECT_TRUE (library.getAtom ("good", 48000.0).has_value());
    EXPECT_TRUE (library.getLastError().isEmpty());
}

TEST (SpeechAssetLibrary, OnlyTheAtomShapeTheVoiceScriptWritesIsDecodedAndNeverBeyondItsBytes)
{
    EnglishUi english;
    auto hex = [] (const char* text)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (text);
        return block;
    };
    // A 52-byte WAV atom declaring 0x7ffffffe data bytes: only the 4 samples present.
    const auto liar = hex ("524946462c00000057415645666d7420100000000100010080bb0000007701000200100064617461feffff7f0040004000400040");
    // A 38-byte AIFF atom with 0xC000 bits per sample (a reader that trusts it never ends).
    const auto aiff = hex ("464f524d0000001e41494646434f4d4d00000012000100000010c000400ebb80000000000000");
    // 24-bit and 8-bit PCM, a format the voice script never writes.
    juce::MemoryBlock wide;
    {
        // The buffer is cleared, so the WAV holds 16 silent samples written at 24 bits. The
        // unique_ptr owns the stream, and the braces end the writer before `wide` is read, so the
        // writer has finished with `wide` by then.
        juce::AudioBuffer<float> buffer (1, 16);
        buffer.clear();
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (wide, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, 16);
    }

    const auto reader =
        readerFor ({ makePack (malePackId, { { "liar", "liar.wav", liar }, { "aiff", "aiff.aif", aiff }, { "wide", "wide.wav", wide } }) });
    SpeechAssetLibrary library (reader);
    ASSERT_TRUE (library.load (SpeechVoicePack::Male));

    const auto atom = library.getAtom ("liar", 48000.0);
    ASSERT_TRUE (atom.has_value());
    // Only the 4 samples actually present come back, not the count the header claims.
    EXPECT_EQ (atom->size(), 4u);
    EXPECT_NEAR ((*atom)[0], 0.5f, 1e-6f);
    // The AIFF atom is refused with "Cannot read", the same error as any undecodable file.
    EXPECT_FALSE (library.getAtom ("aiff", 48000.0).has_value());
    EXPECT_EQ (library.getLastError(), "Cannot read: aiff.aif");
    // The 24-bit WAV is rejected too; its error text is not checked here.
    EXPECT_FALSE (library.getAtom ("wide", 48000.0).has_value());
}

TEST (SpeechAssetLibrary, CatalogListsBothVoicesWithTheirState)
{
    // This reader points at a file that does not exist, so no pack is installed.
    const auto none = SpeechPackReader::readFrom (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("no.pak"));
    {
        EnglishUi english;
        // The catalog still lists both voices, with their labels and pack ids, and marks each one
        // as not installed.
        const auto catalog = SpeechAssetLibrary::buildVoicePackCatalog (none);
        ASSERT_EQ (catalog.size(), 2u);
        EXPECT_EQ (catalog[0].label, juce::String (juce::CharPointer_UTF8 ("Male — Marlow")));
        EXPECT_EQ (catalog[1].label, "Female");
        EXPECT_EQ (catalog[0].packId, malePackId);
        EXPECT_FALSE (catalog[0].installed);
        EXPECT_FALSE (catalog[1].installed);
    }
    // Labels follow the UI language preference, which is set back to System afterwards so that
    // later tests do not see Chinese.
    UserPreferences::instance().uiLanguage = UiLanguagePreference::Chinese;
    const auto chinese = SpeechAssetLibrary::buildVoicePackCatalog (none);
    EXPECT_EQ (chinese[0].label, juce::String (juce::CharPointer_UTF8 ("男声-Marlow")));
    EXPECT_EQ (chinese[1].label, juce::String (juce::CharPointer_UTF8 ("女声-Female")));
    UserPreferences::instance().uiLanguage = UiLanguagePreference::System;

    const auto maleOnly = readerFor ({ makePack (malePackId, { { "a", "a.wav", wavBytes ({ burst (8) }) } }) });
    // Called with a reader, isVoicePackInstalled checks only that reader's packs.
    EXPECT_TRUE (SpeechAssetLibrary::isVoicePackInstalled (SpeechVoicePack::Male, maleOnly));
    EXPECT_FALSE (SpeechAssetLibrary::isVoicePackInstalled (SpeechVoicePack::Female, maleOnly));

    // The shipped speech.pak has both.
    EXPECT_TRUE (SpeechAssetLibrary::isVoicePackInstalled (SpeechVoicePack::Male));
    EXPECT_TRUE (SpeechAssetLibrary::isVoicePackInstalled (SpeechVoicePack::Female));
}
