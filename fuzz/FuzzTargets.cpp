/*
 * Fuzz entry points, each of which takes the fuzzer's raw bytes and drives one reader, parser or
 * walk of the plugin with them: MIDI import, speech packs, saved state, preferences, update
 * replies, the feedback report, the command line, font files, host positions, import paths and
 * large timelines. entryNamed maps a target's name to its function. The targets share a few
 * helpers: scratchFile for inputs that must sit on disk, restoreState for the processor's state
 * path, settingsFromByte to pick render settings from one byte, and placeEveryWord with
 * walkEveryBar for what is done with any timeline. Where a rule must hold whatever the input, a
 * target calls std::abort so the fuzzer records the input as a crash.
 */
#include "FuzzTargets.h"

#include "cues/ClickTrack.h"
#include "cues/CueGenerator.h"
#include "cues/CuePreviewRows.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/SpeechPackReader.h"
#include "cues/SpeechPackWriter.h"
#include "cues/WavRenderer.h"
#include "formats/StandaloneSettings.h"
#include "formats/StateStringGate.h"
#include "platform/PlatformServices.h"
#include "processor/FeedbackReport.h"
#include "processor/PluginProcessor.h"
#include "style/FallbackTypeface.h"
#include "style/FontFile.h"
#include "support/BoundedJson.h"
#include "support/OutsideText.h"
#include "support/UpdateChecker.h"
#include "support/UserPreferences.h"
#include "timeline/AnalysisSnapshot.h"
#include "timeline/MidiTimelineImporter.h"

#include "CommandLine.h"

#include <cstring>
#include <limits>
#include <thread>

#include <sys/stat.h>

namespace tollbell::fuzz
{

namespace
{
// The folder is worked out once, but it is created on every call so it comes back if something
// removed it; each name is reused, so every input overwrites the file of the input before it.
juce::File scratchFile (const char* name)
{
    // HOME is a temporary folder in the fuzzers and the tests alike.
    static const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz-scratch");
    folder.createDirectory();
    return folder.getChildFile (name);
}

// The pack is read once; then, for each of the two voices, a library is loaded from that reader
// and asked for every key its manifest lists, at two sample rates. A voice that fails to load is
// skipped, and a manifest with no "entries" array asks for nothing.
void readEveryAtom (const juce::File& pack)
{
    const auto reader = SpeechPackReader::readFrom (pack);
    for (auto voice : { SpeechVoicePack::Male, SpeechVoicePack::Female })
    {
        SpeechAssetLibrary library (reader);
        if (! library.load (voice))
            continue;
        // A missing manifest becomes a void var, whose property lookup gives a void value with no
        // array, so the loop below does not run.
        const auto manifest = reader.getManifest (SpeechAssetLibrary::packIdFor (voice)).value_or (juce::var());
        if (const auto* entries = manifest.getProperty ("entries", {}).getArray())
            for (const auto& entry : *entries)
                for (double rate : { 48000.0, 44100.0 })
                    library.getAtom (entry.getProperty ("key", {}).toString(), rate);
    }
}

// The processor lives in its own block so it is destroyed before the dispatch loop runs; within
// that block the state is restored, saved back and listed as debug text.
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

// JSON number text for any double: NaN becomes 0, and infinities become a literal too large for a
// double. "%.17g" keeps enough digits to read back the same finite value, e.g. 0.1 gives
// "0.10000000000000001".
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

// An import that yields no timeline stops here; otherwise cues are generated in the tactical
// English reading and their preview rows built.
void importAndGenerate (const uint8_t* data, size_t size, double sampleRate)
{
    const auto result = MidiTimelineImporter::buildFromData (data, size, sampleRate);
    if (! result.timeline)
        return;
    const auto cues = generateCues (*result.timeline, BarReadingMode::Tactical, {}, {}, AnnouncementLanguage::English);
    buildCuePreviewRows (cues, *result.timeline);
}

// The walks over a timeline's bars and changes that the host's message thread and the jobs
// make of any timeline: the texts, the cue list, the bar starts and the click's ticks.
void walkEveryBar (const ProjectTimeline& timeline, const RenderSettings& settings)
{
    AnalysisSnapshot snapshot;
    snapshot.timeline = timeline;
    snapshot.buildSummaryText();
    snapshot.buildDebugLogText();
    const auto cues = generateCues (timeline, settings);
    buildCuePreviewRows (cues, timeline, settings.click);
    timeline.barStartSamples (1, timeline.totalBars);
    ClickTrack::Options click = settings.click;
    click.enabled = true;
    // Starting below zero lets a first tick at sample 0 pass; ticks on the same sample are
    // allowed, only going backwards or past the song's end aborts.
    int64_t last = -1;
    ClickTrack::forEachTick (timeline, click,
                             [&] (const ClickTrack::Tick& tick)
                             {
                                 if (tick.sample < last || tick.sample > timeline.totalSamples)
                                     std::abort(); // ticks out of order or outside the song
                                 last = tick.sample;
                                 return true;
                             });
}

// The cues of a timeline placed word by word in the shipped voice (what a render does
// before it mixes), each word's placement checked against the timeline's length.
void placeEveryWord (const ProjectTimeline& timeline, const RenderSettings& settings)
{
    // An invalid timeline gets neither the walks nor the word placement.
    if (! timeline.isValid())
        return;
    // Every walk over bars and changes, whatever the song's size: each must stay linear.
    walkEveryBar (timeline, settings);
    // Placing words is the same code bar after bar; keeping to 32 bars keeps an input well
    // under a second under the sanitizers, so the fuzzer explores instead of waiting.
    if (timeline.totalBars > 32)
        return;
    // Both libraries are static, so they are loaded once per process and shared by every input; if
    // that first load fails, loaded stays false and no later input places any word.
    static SpeechAssetLibrary male (SpeechPackReader::shared()), female (SpeechPackReader::shared());
    static const bool loaded = male.load (SpeechVoicePack::Male) && female.load (SpeechVoicePack::Female);
    if (! loaded)
        return;
    auto& library = settings.voice == SpeechVoicePack::Female ? female : male;
    const auto cues = generateCues (timeline, settings);
    buildCuePreviewRows (cues, timeline, settings.click);
    UiMessage error;
    // Called for each placed word or tick; it aborts on a start outside 0..totalSamples or a gain
    // that is NaN or infinite, and returns true so placement goes on.
    auto inside = [&] (int32_t, const juce::String&, std::vector<float>&, const CuePlacement::Placement& placement)
    {
        if (placement.start < 0 || placement.start > timeline.totalSamples || ! std::isfinite (placement.gain))
            std::abort(); // a word or a tick placed outside the song
        return true;
    };
    // The click under the words when it is so set, else the words and the click of its own.
    WavRendererDetail::placeCuesWithClick (
        timeline, cues, library, settings.language, [] { return false; }, error, {}, inside, {}, settings.click);
    // A click mixed into the cues came with placeCuesWithClick above, so only a click of its own
    // is placed again here.
    if (settings.click.enabled && ! settings.click.mixedIntoCues)
        WavRendererDetail::placeClick (timeline, settings.click, inside);
}

// Bit 0 picks the mode, bit 1 the voice, bits 2 to 4 turn bar and preview announcements off when
// set, bit 5 picks the language, and the top two bits the click. E.g. 0xC5 (bits 0, 2, 6 and 7):
// tactical, male voice, no bar announcements, both previews, English, and click 3, that is
// enabled, not mixed, subdivision 4 and dotted compound.
RenderSettings settingsFromByte (uint8_t byte)
{
    RenderSettings settings;
    settings.mode = (byte & 1) != 0 ? BarReadingMode::Tactical : BarReadingMode::Standard;
    settings.voice = (byte & 2) != 0 ? SpeechVoicePack::Female : SpeechVoicePack::Male;
    settings.bars.announceBars = (byte & 4) == 0;
    settings.previews.announceTempoPreview = (byte & 8) == 0;
    settings.previews.announceTimeSigPreview = (byte & 16) == 0;
    settings.sections.announceSections = true;
    settings.sections.countIn = true;
    settings.language = (byte & 32) != 0 ? AnnouncementLanguage::Chinese : AnnouncementLanguage::English;
    // The click: off, of its own, under the words, or of its own in sixteenths on dotted quarters.
    const int click = byte >> 6;
    settings.click.enabled = click != 0;
    settings.click.mixedIntoCues = click == 2;
    settings.click.subdivision = click == 3 ? 4 : 1;
    settings.click.dottedCompound = click == 3;
    return settings;
}

// The parts of an input split at zero bytes, each through the outside-text gate.
juce::StringArray zeroSeparatedTexts (const uint8_t* data, size_t size)
{
    // The loop runs one past the last byte so the text after the last zero is always added: an
    // empty input gives one empty part, "a\0b" gives two, and a trailing zero gives a trailing
    // empty part. parts[0] therefore always exists.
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

// The first eight bytes are taken as the sample rate, whatever double they make (zero, negative,
// NaN); inputs shorter than that are ignored.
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
    // The input becomes a payload through the writer and goes under both pack ids, so the bytes
    // reach the reader inside a container the writer built instead of as a container of their own.
    const auto payload = SpeechPackWriter::encodePayload (juce::MemoryBlock (data, size));
    const auto file = scratchFile ("payload.pak");
    const auto container = SpeechPackWriter::buildContainer ({ { malePackId, payload }, { femalePackId, payload } });
    file.replaceWithData (container.getData(), container.getSize());
    readEveryAtom (file);
}

void stateRestore (const uint8_t* data, size_t size)
{
    // setStateInformation takes an int size, so longer inputs are cut to the largest int.
    restoreState (data, static_cast<int> (std::min<size_t> (size, std::numeric_limits<int>::max())));
}

void stateFields (const uint8_t* data, size_t size)
{
    // Each call to next takes the following eight bytes as a double, or 0 once they run out; at
    // always moves on, so each field keeps its own place in the input.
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
    // Twenty numbers fill a fixed state layout, so 160 bytes set every field. The next() calls run
    // in the order written because C++17 evaluates the left operand of << before the right.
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
    // The singleton keeps what it read from one input to the next; the empty text read straight
    // after tries empty input on whatever state the bytes left.
    prefs.readJsonBytes (data, size);
    prefs.readJsonText ({});
}

void updatePreferences (const uint8_t* data, size_t size)
{
    // The input stands in the checker's preferences file for a single query and is then deleted,
    // so the next input starts with no such file.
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
    // The same body is read as a success reply and as a failure reply.
    for (int status : { 200, 503 })
        UpdateChecker::resultFromReply (status, body, "1.5.1", "https://releases.example.invalid/v1/release/latest");
}

void reportText (const uint8_t* data, size_t size)
{
    // The first part is always present (see zeroSeparatedTexts); a second part is passed only when
    // the input holds a zero byte.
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
    // Families are listed and a face looked up by name; then at most the first four faces are cut
    // out, and each one the platform can open is made into a typeface and asked for a glyph.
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

void midiCues (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    // The first byte chooses the render settings and the rest is read as a MIDI file.
    const auto result = MidiTimelineImporter::buildFromData (data + 1, size - 1, 48000.0);
    if (result.timeline)
        placeEveryWord (*result.timeline, settingsFromByte (data[0]));
}

void stateCues (const uint8_t* data, size_t size)
{
    // The restored analysis timeline and render settings go through the word placement; the
    // background jobs are suspended as the last step before the processor goes out of scope.
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.setStateInformation (data, static_cast<int> (std::min<size_t> (size, std::numeric_limits<int>::max())));
    placeEveryWord (processor.getAnalysis().timeline, processor.getWorkflowSnapshot().render);
    processor.getBackgroundJobs().suspend();
}

void lv2StateString (const uint8_t* data, size_t size)
{
    // Only strings the gate takes are base64-decoded and restored; the rest are dropped before any
    // decoding.
    if (! isTakeableStateString (data, size, JsonLimits::pluginState.maxBytes))
        return;
    juce::MemoryBlock block;
    block.fromBase64Encoding (juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data)), size));
    restoreState (block.getData(), static_cast<int> (block.getSize()));
}

namespace
{
// One block of what a host reports, read from the input.
struct ReportedBlock
{
    juce::AudioPlayHead::PositionInfo position;
    // reportedBlocks always overwrites this; only the closing stop block of hostPositions keeps
    // 512.
    int length = 512;
};

template <typename T>
T take (const uint8_t*& at, const uint8_t* end)
{
    // T is read only when it lies wholly inside the input, else it stays zero; at always moves by
    // sizeof (T), so a short read ends the caller's loop.
    T value {};
    if (at + sizeof (T) <= end)
        std::memcpy (&value, at, sizeof (T));
    at += sizeof (T);
    return value;
}

std::vector<ReportedBlock> reportedBlocks (const uint8_t* data, size_t size)
{
    // Each block is a flag byte, a 16-bit length, then the fields its flags ask for, in flag
    // order; at most 4,096 blocks are read. The length is 1 to 8192: a raw 8191 gives 8192 and
    // 8192 gives 1.
    std::vector<ReportedBlock> blocks;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    int64_t sample = 0;
    while (at < end && blocks.size() < 4096)
    {
        ReportedBlock block;
        const auto flags = take<uint8_t> (at, end);
        block.length = 1 + take<uint16_t> (at, end) % 8192;
        auto& p = block.position;
        p.setIsPlaying ((flags & 1) != 0);
        // Most hosts move on by the block's length; the fuzzer may also jump anywhere.
        const int64_t step = p.getIsPlaying() ? block.length : 0;
        // Stepping on saturates at the int64 maximum, so a long run of playing blocks near it does
        // not overflow.
        sample = (flags & 2) != 0 ? take<int64_t> (at, end)
                                  : (sample > std::numeric_limits<int64_t>::max() - step ? std::numeric_limits<int64_t>::max() : sample + step);
        p.setTimeInSamples (sample);
        if ((flags & 4) != 0)
            p.setPpqPosition (take<double> (at, end));
        if ((flags & 8) != 0)
            p.setPpqPositionOfLastBarStart (take<double> (at, end));
        if ((flags & 16) != 0)
            p.setBpm (take<double> (at, end));
        // A braced list evaluates its items in order, so the numerator is taken before the
        // denominator.
        if ((flags & 32) != 0)
            p.setTimeSignature (juce::AudioPlayHead::TimeSignature { take<int8_t> (at, end), take<int8_t> (at, end) });
        if ((flags & 64) != 0)
            p.setBarCount (take<int32_t> (at, end));
        blocks.push_back (block);
    }
    return blocks;
}

struct ScriptedPlayHead : juce::AudioPlayHead
{
    // Returns whatever position the audio thread stored last.
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};
} // namespace

void hostPositions (const uint8_t* data, size_t size)
{
    // The first byte picks one of four host traits, and the rest is read as reported blocks; a
    // stopped block is appended so every run ends with the transport stopped.
    if (size < 1)
        return;
    static const juce::String ardour = "/usr/lib/ardour7/ardour-7.3.0~ds0";
    const HostTraits hosts[] = { HostTraits::of (HostKind::Cubase), linuxHostFor (ardour, "VST3").value_or (HostTraits::of (HostKind::Generic)),
                                 linuxHostFor (ardour, "LV2").value_or (HostTraits::of (HostKind::Generic)), HostTraits::of (HostKind::Generic) };
    auto blocks = reportedBlocks (data + 1, size - 1);
    ReportedBlock stop;
    stop.position.setIsPlaying (false);
    blocks.push_back (stop);

    TollbellAudioProcessor processor (hosts[data[0] % 4]);
    ScriptedPlayHead head;
    processor.setPlayHead (&head);
    // 8192 matches the longest block length reportedBlocks can give.
    processor.prepareToPlay (48000.0, 8192);
    // The audio callback runs on a thread of its own (the transport poll refuses the
    // message thread); the message thread takes what the pass handed over.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 8192);
            juce::MidiBuffer midi;
            for (const auto& block : blocks)
            {
                head.position = block.position;
                // Keeping the allocation lets each block shrink the 8192-sample buffer without
                // reallocating.
                buffer.setSize (2, block.length, false, false, true);
                processor.processBlock (buffer, midi);
            }
        });
    audio.join();
    // Only after the audio thread has joined does the message thread take over what the pass
    // recorded.
    processor.getRecordingPass().handOver();
    const auto& recorded = processor.getAnalysis().timeline;
    // A valid recording beyond the limits a file or a state can hold aborts.
    if (recorded.isValid() && ! recorded.isWithinLimits())
        std::abort(); // a pass recorded what a file or a state could not hold
    processor.getBackgroundJobs().suspend();
}

void importThenClose (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const auto file = scratchFile ("dropped.mid");
    file.replaceWithData (data + 1, size - 1);
    {
        TollbellAudioProcessor processor (HostKind::Generic);
        processor.requestMidiImportParse (file, [] (MidiImportResult) {});
        // The first byte sets how long, 0 to 31 ms, the import may run before the processor is
        // destroyed; the extra millisecond after that lets the import's late completions arrive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (data[0] / 8);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void standaloneSettings (const uint8_t* data, size_t size)
{
    const auto file = scratchFile ("Tollbell.settings");
    file.replaceWithData (data, size);
    // The file is repaired, opened with the standalone options and rid of any untakeable saved
    // state, in that order, before filterState is decoded.
    repairStandaloneSettingsFile (file);
    juce::PropertiesFile settings (file, standaloneSettingsOptions ("Tollbell"));
    dropUntakeableSavedState (settings);
    // What JUCE's Standalone holder then does with what is left.
    juce::MemoryBlock state;
    if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
        restoreState (state.getData(), static_cast<int> (std::min<size_t> (state.getSize(), std::numeric_limits<int>::max())));
}

namespace
{
// A stream as a device or a slow file reads: the bytes it holds, handed out a few at a
// time, claiming any length, and (when asked) never ending.
struct DeviceLikeStream : juce::InputStream
{
    DeviceLikeStream (const uint8_t* d, size_t n, juce::int64 claimed, bool endless)
        : bytes (d),
          size (n),
          claimedLength (claimed),
          neverEnds (endless)
    {
    }
    juce::int64 getTotalLength() override { return claimedLength; }
    // An endless stream is never exhausted, whatever its position.
    bool isExhausted() override { return ! neverEnds && position >= size; }
    juce::int64 getPosition() override { return static_cast<juce::int64> (position); }
    // Seeking always fails, as on a device.
    bool setPosition (juce::int64) override { return false; }
    int read (void* into, int wanted) override
    {
        auto* out = static_cast<uint8_t*> (into);
        int given = 0;
        // At most seven bytes per call. An endless stream wraps around its bytes, and one with no
        // bytes hands out zeros for ever; a stream that ends stops at its last byte.
        for (; given < std::min (wanted, 7); ++given, ++position)
        {
            if (position >= size && ! neverEnds)
                break;
            out[given] = size == 0 ? 0 : bytes[position % size];
        }
        return given;
    }
    const uint8_t* bytes;
    size_t size, position = 0;
    juce::int64 claimedLength;
    bool neverEnds;
};
} // namespace

void importPath (const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    // 0 a regular file, 1 a link to it, 2 a link to /dev/zero, 3 a link to /dev/urandom, 4 a FIFO,
    // 5 a folder, 6 and 7 a stream claiming 0 or -1 bytes; the stream never ends when the content
    // length is odd.
    const auto kind = data[0] % 8;
    const auto* content = data + 1;
    const auto length = size - 1;
    if (kind >= 6)
    {
        // The same bytes behind a stream that claims 0 bytes, or -1, and may never end.
        DeviceLikeStream stream (content, length, kind == 6 ? 0 : -1, (length & 1) != 0);
        MidiTimelineImporter::buildFromStream (stream, 48000.0);
        return;
    }
    const auto regular = scratchFile ("import.mid");
    regular.replaceWithData (content, length);
    auto named = [] (const char* name, const juce::File& target)
    {
        const auto link = scratchFile (name);
        // The link of the input before is removed first so the new link can take its name.
        link.deleteFile();
        target.createSymbolicLink (link, true);
        return link;
    };
    juce::File path;
    switch (kind)
    {
    case 0: path = regular; break;
    case 1: path = named ("link.mid", regular); break;
    case 2: path = named ("zero.mid", juce::File ("/dev/zero")); break;
    case 3: path = named ("urandom.mid", juce::File ("/dev/urandom")); break;
    case 4:
        path = scratchFile ("fifo.mid");
        // The FIFO is made once and then reused by later inputs.
        if (! path.exists())
            ::mkfifo (path.getFullPathName().toRawUTF8(), 0600);
        break;
    default:
        path = scratchFile ("folder.mid");
        path.createDirectory();
        break;
    }
    const auto result = MidiTimelineImporter::buildFromFile (path, 48000.0);
    // For kinds 2 to 5, an import that yields a timeline or fails without an error message aborts.
    if (kind >= 2 && (result.timeline || result.errorMessage.isEmpty()))
        std::abort(); // what is not a regular file is never read as a song
}

void timelineWalks (const uint8_t* data, size_t size)
{
    // Enough bars for a walk that is quadratic to take minutes under the sanitizers (a linear
    // one takes a few seconds); the benchmarks time the walks at 100,000.
    constexpr int32_t mostWalkedBars = 25000;
    // A few bytes describe a large timeline, so the fuzzer reaches 25,000 bars with a
    // change at every one: bars, how often each kind of change comes, how sparse the
    // measured map is, then the values the changes cycle through.
    if (size < 8)
        return;
    ProjectTimeline t;
    t.sampleRate = 48000.0;
    // Three little-endian bytes modulo 25,000, plus one, give 1 to 25,000 bars; e.g. bytes 0x10
    // 0x27 0x00 make 10,000 and so 10,001 bars.
    t.totalBars =
        1
        + static_cast<int32_t> ((static_cast<uint32_t> (data[0]) | (static_cast<uint32_t> (data[1]) << 8) | (static_cast<uint32_t> (data[2]) << 16))
                                % mostWalkedBars);
    // Signature and tempo changes come every 1 to 256 bars; a zero turns the measured map or the
    // markers off.
    const int sigEvery = 1 + data[3], tempoEvery = 1 + data[4], mapEvery = data[5], markerEvery = data[6];
    const uint8_t flags = data[7];
    const auto* values = data + 8;
    const auto valueCount = size - 8;
    // With no value bytes the index itself stands in as the value.
    auto value = [&] (size_t i) { return valueCount == 0 ? static_cast<uint8_t> (i) : values[i % valueCount]; };

    int64_t sample = 0;
    for (int32_t bar = 1; bar <= t.totalBars; ++bar)
    {
        const auto i = static_cast<size_t> (bar);
        // Bar 1 always gets a signature and a tempo change, so both lists start at bar 1.
        if (bar == 1 || bar % sigEvery == 0)
            t.timeSigChanges.push_back ({ bar, 1 + value (i) % 13, 1 << (value (i + 1) % 5) });
        if (bar == 1 || bar % tempoEvery == 0)
            t.tempoChanges.push_back ({ bar, 1.0 + value (i + 2) % 4, 40.0 + value (i + 3), 0.0 });
        // Maps bar 1 and every mapEvery-th bar after it, e.g. bars 1, 5, 9 for 4; with 1, both
        // sides are 0 and every bar is mapped.
        if (mapEvery != 0 && bar % mapEvery == 1 % mapEvery)
            t.barSampleMap.push_back ({ bar, sample });
        if (markerEvery != 0 && bar % markerEvery == 0)
            t.markers.push_back ({ bar, (value (i) & 1) != 0 ? "Chorus" : "Verse 2" });
        // Each bar lasts 9,600 to 35,100 samples.
        sample += 9600 + 100 * value (i + 4);
    }
    t.totalSamples = std::min<int64_t> (sample, ProjectTimeline::maxTotalSamples);
    if ((flags & 1) != 0) // a state may hold the lists in any order
        std::reverse (t.timeSigChanges.begin(), t.timeSigChanges.end());
    if (! t.isWithinLimits())
        return;

    // Through the state's own form (the form a host hands back), then every walk.
    AnalysisSnapshot snapshot;
    snapshot.timeline = t;
    // The walks see the timeline as a round trip through the state's own form gives it back, not
    // as built here.
    const auto restored = AnalysisSnapshot::fromVar (snapshot.toVar()).timeline;
    placeEveryWord (restored, settingsFromByte (flags));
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
        { "midi-cues", midiCues },
        { "state-cues", stateCues },
        { "lv2-state-string", lv2StateString },
        { "host-positions", hostPositions },
        { "import-then-close", importThenClose },
        { "standalone-settings", standaloneSettings },
        { "import-path", importPath },
        { "timeline-walks", timelineWalks },
    };
    // A linear search by exact name; an unknown name gives a null entry.
    for (const auto& [entryName, entry] : entries)
        if (std::strcmp (entryName, name) == 0)
            return entry;
    return nullptr;
}

} // namespace tollbell::fuzz
