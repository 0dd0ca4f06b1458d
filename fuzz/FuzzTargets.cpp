#include "FuzzTargets.h"

#include "cues/CueGenerator.h"
#include "cues/CuePreviewRows.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/SpeechPackReader.h"
#include "cues/SpeechPackWriter.h"
#include "platform/PlatformServices.h"
#include "processor/FeedbackReport.h"
#include "processor/PluginProcessor.h"
#include "style/FallbackTypeface.h"
#include "style/FontFile.h"
#include "support/BoundedJson.h"
#include "support/OutsideText.h"
#include "support/UpdateChecker.h"
#include "support/UserPreferences.h"
#include "timeline/MidiTimelineImporter.h"

#include "CommandLine.h"

#include <cstring>

namespace tollbell::fuzz
{

namespace
{
juce::File scratchFile (const char* name)
{
    // HOME is a temporary folder in the fuzzers and the tests alike.
    static const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz-scratch");
    folder.createDirectory();
    return folder.getChildFile (name);
}

void readEveryAtom (const juce::File& pack)
{
    const auto reader = SpeechPackReader::readFrom (pack);
    for (auto voice : { SpeechVoicePack::Male, SpeechVoicePack::Female })
    {
        SpeechAssetLibrary library (reader);
        if (! library.load (voice))
            continue;
        const auto manifest = reader.getManifest (SpeechAssetLibrary::packIdFor (voice)).value_or (juce::var());
        if (const auto* entries = manifest.getProperty ("entries", {}).getArray())
            for (const auto& entry : *entries)
                for (double rate : { 48000.0, 44100.0 })
                    library.getAtom (entry.getProperty ("key", {}).toString(), rate);
    }
}

void restoreState (const void* data, int size)
{
    {
        TollbellAudioProcessor processor (HostKind::Generic);
        processor.setStateInformation (data, size);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        processor.getAnalysis().buildDebugLogText();
    }
    // Let the completions the restore posted find the processor gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

juce::String numberText (double value)
{
    if (std::isnan (value))
        return "0";
    if (std::isinf (value))
        return value > 0 ? "1e999" : "-1e999";
    char text[40];
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}

void importAndGenerate (const uint8_t* data, size_t size, double sampleRate)
{
    const auto result = MidiTimelineImporter::buildFromData (data, size, sampleRate);
    if (! result.timeline)
        return;
    const auto cues = generateCues (*result.timeline, BarReadingMode::Tactical, {}, {}, AnnouncementLanguage::English);
    buildCuePreviewRows (cues, *result.timeline);
}

// The parts of an input split at zero bytes, each through the outside-text gate.
juce::StringArray zeroSeparatedTexts (const uint8_t* data, size_t size)
{
    juce::StringArray parts;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0)
        {
            parts.add (textFromOutside (data + start, i - start));
            start = i + 1;
        }
    return parts;
}
} // namespace

void midiImport (const uint8_t* data, size_t size) { importAndGenerate (data, size, 48000.0); }

void midiImportAtRate (const uint8_t* data, size_t size)
{
    double rate = 0.0;
    if (size < sizeof (rate))
        return;
    std::memcpy (&rate, data, sizeof (rate));
    importAndGenerate (data + sizeof (rate), size - sizeof (rate), rate);
}

void speechPackContainer (const uint8_t* data, size_t size)
{
    const auto file = scratchFile ("container.pak");
    file.replaceWithData (data, size);
    readEveryAtom (file);
}

void speechPackPayload (const uint8_t* data, size_t size)
{
    const auto payload = SpeechPackWriter::encodePayload (juce::MemoryBlock (data, size));
    const auto file = scratchFile ("payload.pak");
    const auto container = SpeechPackWriter::buildContainer ({ { malePackId, payload }, { femalePackId, payload } });
    file.replaceWithData (container.getData(), container.getSize());
    readEveryAtom (file);
}

void stateRestore (const uint8_t* data, size_t size)
{
    restoreState (data, static_cast<int> (std::min<size_t> (size, std::numeric_limits<int>::max())));
}

void stateFields (const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto next = [&]
    {
        double value = 0.0;
        if (at + sizeof (double) <= size)
            std::memcpy (&value, data + at, sizeof (double));
        at += sizeof (double);
        return numberText (value);
    };

    juce::String json;
    json << "{\"render\": {\"customStartBar\": " << next() << ", \"customEndBar\": " << next() << ", \"barReadingMode\": " << next()
         << "}, \"cueSlotId\": " << next() << ", \"recording\": {\"sampleRate\": " << next() << ", \"totalSamples\": " << next()
         << ", \"analysisStartSample\": " << next() << ", \"analysisStartBar\": " << next() << ", \"totalBars\": " << next()
         << ", \"barEventCount\": " << next() << ", \"recordedAtMs\": " << next() << ", \"tempoChanges\": [{\"bar\": " << next()
         << ", \"beatInBar\": " << next() << ", \"bpm\": " << next() << ", \"announceBpm\": " << next()
         << "}], \"timeSigChanges\": [{\"bar\": " << next() << ", \"num\": " << next() << ", \"den\": " << next() << "}], \"barSampleMap\": [["
         << next() << ", " << next() << "]]}}";
    restoreState (json.toRawUTF8(), static_cast<int> (json.getNumBytesAsUTF8()));
}

void preferences (const uint8_t* data, size_t size)
{
    auto& prefs = UserPreferences::instance();
    prefs.readJsonBytes (data, size);
    prefs.readJsonText ({});
}

void updatePreferences (const uint8_t* data, size_t size)
{
    const auto file = UpdateChecker::prefsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    const UpdateChecker checker;
    checker.isSkipped ("1.5.1");
    file.deleteFile();
}

void releaseReply (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock body (data, size);
    for (int status : { 200, 503 })
        UpdateChecker::resultFromReply (status, body, "1.5.1", "https://releases.example.invalid/v1/release/latest");
}

void reportText (const uint8_t* data, size_t size)
{
    const auto parts = zeroSeparatedTexts (data, size);
    FeedbackContext context;
    const auto report = FeedbackReport::buildReportText (context, parts[0], parts.size() > 1 ? parts[1] : juce::String());
    FeedbackReport::mailAddressFor (parts[0], report, scratchFile ("report.txt"));
}

void commandLine (const uint8_t* data, size_t size)
{
    juce::String problem;
    cli::parseArguments (zeroSeparatedTexts (data, size), problem);
}

void fontFile (const uint8_t* data, size_t size)
{
    const auto faces = FontFile::faceFamilies (data, size);
    FontFile::findFace (data, size, "Noto Sans CJK SC");
    for (size_t i = 0; i < std::min<size_t> (faces.size(), 4); ++i)
    {
        const auto face = FontFile::standaloneFace (data, size, static_cast<int> (i));
        if (face.isEmpty() || ! platform::canOpenFontFace (face.getData(), face.getSize()))
            continue;
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (face.getData(), face.getSize()))
            FallbackTypeface::hasGlyph (*typeface, 0x4E2D);
    }
}

Entry entryNamed (const char* name)
{
    static const std::pair<const char*, Entry> entries[] = {
        { "midi-import", midiImport },
        { "midi-import-at-rate", midiImportAtRate },
        { "speech-pack-container", speechPackContainer },
        { "speech-pack-payload", speechPackPayload },
        { "state-restore", stateRestore },
        { "state-fields", stateFields },
        { "preferences", preferences },
        { "update-preferences", updatePreferences },
        { "release-reply", releaseReply },
        { "report-text", reportText },
        { "command-line", commandLine },
        { "font-file", fontFile },
    };
    for (const auto& [entryName, entry] : entries)
        if (std::strcmp (entryName, name) == 0)
            return entry;
    return nullptr;
}

} // namespace tollbell::fuzz
