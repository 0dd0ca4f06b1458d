/*
 * The command-line front end: run sends "voice-pack" to its own parser, and every other command
 * goes through parseArguments, which yields either Options or a problem text before help, version,
 * voices, cues or render is run. render and cues share importAndGenerate, which imports the MIDI
 * file at the chosen rate, clamps the bar options to the song and generates the cues. render
 * checks its output paths and any voice pack before that import, so nothing is worked on when the
 * result could not be written. Results go to the out stream and notes and errors to err; exit
 * codes are 0 for success, 1 for a failed step and 2 for bad arguments.
 */
#include "CommandLine.h"

#include "VoicePackBuilder.h"
#include "cues/CueGenerator.h"
#include "cues/CuePreviewRows.h"
#include "cues/CueTrackRender.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/WavRenderer.h"
#include "platform/RegularFile.h"
#include "processor/WorkflowMessages.h"
#include "timeline/AnalysisSnapshot.h"
#include "timeline/MidiTimelineImporter.h"

#include <filesystem>

namespace tollbell::cli
{

namespace
{
// The longest path the system takes (PATH_MAX on Linux): no argument needs more.
constexpr size_t maxArgumentBytes = 4096;

// Accepts an optional minus followed by decimal digits, at most ten characters in all, and only
// values that fit an int32_t; anything else leaves value unchanged and returns false.
bool parseInt (const juce::String& text, int32_t& value)
{
    const auto t = text.trim();
    // The length > 1 test refuses a lone "-", whose empty remainder would otherwise pass the digit
    // check.
    if (t.isEmpty() || ! (t.containsOnly ("0123456789") || (t.startsWithChar ('-') && t.substring (1).containsOnly ("0123456789") && t.length() > 1)))
        return false;
    // Ten characters hold at most ten digits, so getLargeIntValue cannot overflow its 64-bit
    // result; the range check below then refuses, for example, "2147483648", one above the int32_t
    // maximum.
    if (t.length() > 10)
        return false;
    const auto v = t.getLargeIntValue();
    // A minus counts toward the ten characters, so a negative value has at most nine digits.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t> (v);
    return true;
}

// A whole number of Hz ("48000", or "48000.0": a fraction is refused, never rounded away).
bool parseRate (const juce::String& text, double& value)
{
    const auto t = text.trim();
    // "48000.0" splits into whole "48000" and fraction "0" and is taken; "48000.5" has fraction
    // "5" and is refused.
    const auto point = t.indexOfChar ('.');
    const auto whole = point < 0 ? t : t.substring (0, point);
    const auto fraction = point < 0 ? juce::String() : t.substring (point + 1);
    // The 12-digit bound keeps the whole part well within the range a double holds exactly.
    if (whole.isEmpty() || whole.length() > 12 || ! whole.containsOnly ("0123456789") || ! fraction.containsOnly ("0"))
        return false;
    // value is written before the range check, so a caller must not use it when false comes back.
    value = whole.getDoubleValue();
    // The accepted range belongs to ProjectTimeline, not to this parser.
    return ProjectTimeline::isSupportedSampleRate (value);
}

// A level in dB: an optional minus, digits, at most one point, within [low, high].
bool parseDecibels (const juce::String& text, double low, double high, double& value)
{
    const auto t = text.trim();
    // The minus is stripped only for the character checks; getDoubleValue below reads the whole
    // text, sign included.
    const auto digits = t.startsWithChar ('-') ? t.substring (1) : t;
    // Comparing the first and last point positions refuses more than one point: "1.2.3" has them
    // at 1 and 3.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789.") || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.') || digits.length() > 12)
        return false;
    value = t.getDoubleValue();
    return value >= low && value <= high;
}

// Rounds the length to milliseconds and prints it as minutes:seconds.millis; 3,000,000 samples at
// 48000 Hz are 62500 ms, printed "1:02.500". Minutes are not wrapped into hours.
juce::String formatLength (int64_t samples, double rate)
{
    const auto totalMs = static_cast<int64_t> (std::llround (static_cast<double> (samples) * 1000.0 / rate));
    return juce::String (totalMs / 60000) + ":" + juce::String ((totalMs / 1000) % 60).paddedLeft ('0', 2) + "."
           + juce::String (totalMs % 1000).paddedLeft ('0', 3);
}

// The kind's name as written in the "kind" field of the cues JSON.
const char* kindName (CueKind kind)
{
    switch (kind)
    {
    case CueKind::BarNumber: return "barNumber";
    case CueKind::TimeSigPreview: return "timeSigPreview";
    case CueKind::TempoPreview: return "tempoPreview";
    case CueKind::Section: return "section";
    case CueKind::CountIn: return "countIn";
    case CueKind::Call: return "call";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

// The reason text given in the JSON "notSpoken" field; NotSpoken::no yields an empty string, and
// cueToVar asks only when the cue was not spoken.
const char* notSpokenReason (NotSpoken reason)
{
    switch (reason)
    {
    case NotSpoken::namesNoSection: return "the marker's text names no section and gives no call";
    case NotSpoken::noBarBefore: return "it marks the first counted bar and there is no count-in bar to speak it in";
    case NotSpoken::outsideCuedBars: return "the bar before it has no cues";
    case NotSpoken::countInFillsBar: return "the bar before it is the count-in, counted from its first beat";
    case NotSpoken::no: break;
    }
    return "";
}

// One cue as a JSON object; the DynamicObject is owned by the returned var from here on.
juce::var cueToVar (const GeneratedCue& cue)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("bar", cue.bar);
    o->setProperty ("beat", cue.beat);
    o->setProperty ("samplePosition", static_cast<juce::int64> (cue.samplePosition));
    o->setProperty ("spokenText", cue.spokenText);
    o->setProperty ("label", cue.label);
    o->setProperty ("kind", kindName (cue.kind));
    o->setProperty ("priority", cue.priority);
    juce::Array<juce::var> keys;
    for (const auto& k : cue.atomKeys)
        keys.add (k);
    o->setProperty ("atomKeys", keys);
    o->setProperty ("audible", cue.audible);
    // Present only for calls placed inside a bar, so a cue without the field is not one of them.
    if (cue.endsBefore > 0) // a call inside a bar: its words end before this sample
        o->setProperty ("endsBefore", static_cast<juce::int64> (cue.endsBefore));
    if (cue.notSpoken != NotSpoken::no)
        o->setProperty ("notSpoken", cue.endsBefore > 0 && cue.notSpoken == NotSpoken::outsideCuedBars ? "the bar it lies in has no cues"
                                                                                                       : notSpokenReason (cue.notSpoken));
    return juce::var (o);
}

void writeLine (juce::OutputStream& stream, const juce::String& text) { stream << text << "\n"; }

// What importAndGenerate hands to the commands: the imported timeline, the generated cues and the
// bar options after clamping, which are the ones the cues were generated with.
struct Prepared
{
    ProjectTimeline timeline;
    std::vector<GeneratedCue> cues;
    BarCueOptions barOptions;
};

// The bar options as the song allows them, with a note on what was used instead when a
// requested bar lies outside it.
BarCueOptions clampForSong (const BarCueOptions& requested, int32_t totalBars, juce::OutputStream& err)
{
    // The clamping itself is clampBarCueOptions's; this function only explains on err each bar
    // that came back changed.
    const auto used = clampBarCueOptions (requested, totalBars);
    auto note = [&] (const char* option, int32_t asked, int32_t taken, const juce::String& why)
    {
        // An option that came back as asked says nothing.
        if (asked != taken)
            writeLine (err, "tollbell: note: " + juce::String (option) + " " + juce::String (asked) + " " + why + "; using " + juce::String (taken));
    };
    const auto outside = "is outside the song's " + juce::String (totalBars) + " bars";
    if (requested.useCustomStartBar)
        note ("--start-bar", requested.customStartBar, used.customStartBar, outside);
    if (requested.useCustomEndBar)
    {
        // The end bar is raised to the start bar when it lies before it, and that is the
        // reason to give, whether or not it is also inside the song.
        const bool beforeStart = requested.useCustomStartBar && used.customEndBar == used.customStartBar
                                 && std::min (requested.customEndBar, std::max (totalBars, 1)) < used.customStartBar;
        note ("--end-bar", requested.customEndBar, used.customEndBar,
              beforeStart ? "is before --start-bar " + juce::String (used.customStartBar) : outside);
    }
    return used;
}

std::optional<Prepared> importAndGenerate (const Options& o, juce::OutputStream& err)
{
    // The sample rate is chosen on the command line, since a file on its own has no project rate.
    auto imported = MidiTimelineImporter::buildFromFile (o.midiFile, o.sampleRate);
    if (! imported.timeline)
    {
        // The importer's message comes first, then the file's full path.
        writeLine (err, "tollbell: " + imported.errorMessage + ": " + o.midiFile.getFullPathName());
        return std::nullopt;
    }
    Prepared p;
    p.timeline = std::move (*imported.timeline);
    // An invalid timeline is given 0 bars, so requested bars are judged against an empty song.
    p.barOptions = clampForSong (o.render.bars, p.timeline.isValid() ? p.timeline.totalBars : 0, err);
    // A copy of the render settings carrying the clamped bars, so the cues are generated with
    // exactly what the notes above report.
    auto settings = o.render;
    settings.bars = p.barOptions;
    p.cues = generateCues (p.timeline, settings);
    // A requested count-in that the song cannot hold is only noted; the cues are still returned.
    if (settings.sections.countIn && ! countInBarOf (p.timeline, settings.bars))
        writeLine (err, "tollbell: note: " + WorkflowMessages::noCountIn().text());
    return p;
}

// Compares the files themselves rather than their paths, so two paths to the same file match; the
// error_code form does not throw, and any error counts as not the same file.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error) && ! error;
}

// Whether a file starts as a WAV does (RIFF or RF64, then WAVE): the only kind of file
// the output may replace.
bool readsAsWav (const juce::File& file)
{
    // Twelve bytes cover the chunk id (bytes 0 to 3), the size (4 to 7) and the form type (8 to
    // 11); a file that cannot be opened or is shorter than that is not a WAV.
    juce::FileInputStream in (file);
    char header[12] = {};
    if (! in.openedOk() || in.read (header, sizeof (header)) != static_cast<int> (sizeof (header)))
        return false;
    const juce::String riff (header, 4), wave (header + 8, 4);
    return (riff == "RIFF" || riff == "RF64") && wave == "WAVE";
}

// Why the output may not be written, before any work is done: the command never destroys
// what it was not asked to write (the song itself, a folder), and an unwritable place is
// found before the import and render rather than after them.
juce::String outputProblem (const Options& o, const juce::File& target)
{
    // Set when -o was given an empty value; target is then the default path, but the empty path is
    // still refused.
    if (o.outputPathEmpty)
        return "the output path is empty";
    const auto path = target.getFullPathName();
    // The folder and the song itself are checked before the WAV header, so each gets its own
    // message.
    if (target.isDirectory())
        return "the output is a folder, not a file: " + path;
    if (target.exists() && isSameFile (target, o.midiFile))
        return "the output would replace the MIDI file itself: " + path;
    // Only an existing regular file must read as a WAV; a target that does not exist passes on to
    // the folder checks.
    if (platform::kindOf (target) == platform::PathKind::regularFile && ! readsAsWav (target))
        return "the output exists and is not a WAV file, so it is not replaced: " + path;

    const auto folder = target.getParentDirectory();
    if (folder.existsAsFile())
        return "the output's folder is a file: " + folder.getFullPathName();
    // The output's folder is created here, before the import, and stays even if a later step
    // fails.
    if (! folder.isDirectory() && ! folder.createDirectory())
        return "cannot create the output's folder: " + folder.getFullPathName();
    if (! folder.hasWriteAccess() || (target.existsAsFile() && ! target.hasWriteAccess()))
        return "cannot write the output: " + path;
    return {};
}

// Checks every path and the voice pack first, then imports, renders the cue WAV (or only the
// click), reports what gave way and the summary, and writes a separate click last.
int runRender (const Options& o, juce::OutputStream& out, juce::OutputStream& err)
{
    // Without -o the cues go beside the song: song.mid gives song.cues.wav.
    const auto target =
        o.outputFile != juce::File() ? o.outputFile : o.midiFile.getSiblingFile (o.midiFile.getFileNameWithoutExtension() + ".cues.wav");
    if (const auto problem = outputProblem (o, target); problem.isNotEmpty())
    {
        writeLine (err, "tollbell: " + problem);
        return 1;
    }

    // A click of its own goes beside the cue WAV: OUT.click.wav (SONG.click.wav by default).
    const bool separateClick = o.render.click.enabled && ! o.render.click.mixedIntoCues && ! o.clickOnly;
    // With -o out/mix.wav the click goes to out/mix.click.wav; by default song.mid gives
    // song.click.wav beside the song, where the default target also lies.
    const auto clickTarget = target.getSiblingFile (
        (o.outputFile != juce::File() ? target.getFileNameWithoutExtension() : o.midiFile.getFileNameWithoutExtension()) + ".click.wav");
    if (separateClick)
        if (const auto problem = outputProblem (o, clickTarget); problem.isNotEmpty())
        {
            writeLine (err, "tollbell: " + problem);
            return 1;
        }

    // A user's voice pack: read before the work; it speaks the render's language.
    std::optional<SpeechPackReader> userVoice;
    if (o.voicePack != juce::File())
    {
        // Read before the import, so a pack that cannot be read stops the command before any work.
        userVoice = SpeechPackReader::readFrom (o.voicePack);
        // The manifest is looked up under VoicePackBuilder's pack name, the name under which it
        // builds its packs.
        const auto manifest = userVoice->getManifest (VoicePackBuilder::packName);
        if (! manifest)
        {
            writeLine (err, "tollbell: not a voice pack Tollbell can read (" + userVoice->getLastError() + "): " + o.voicePack.getFullPathName());
            return 1;
        }
        const auto language = manifest->getProperty ("language", {}).toString();
        // The pack's "language" must be the code of the render's language: "en" for English, "zh"
        // for Chinese.
        if (language != (o.render.language == AnnouncementLanguage::English ? "en" : "zh"))
        {
            writeLine (err, "tollbell: the voice pack speaks " + juce::String (language == "zh" ? "Chinese" : "English") + "; render with --lang "
                                + language + ": " + o.voicePack.getFullPathName());
            return 1;
        }
    }

    auto prepared = importAndGenerate (o, err);
    if (! prepared)
        return 1;

    // Shared by --click-only, which writes to the target itself, and by the separate click file
    // written after the cues.
    auto writeClick = [&] (const juce::File& file)
    {
        UiMessage error;
        // The empty braces pass the last argument of renderClickWav in its default form.
        if (renderClickWav (file, prepared->timeline, o.render.click, error, {}))
            return true;
        writeLine (err, "tollbell: " + (! error.isEmpty() ? error.text() : juce::String ("Rendering failed")) + ": " + file.getFullPathName());
        return false;
    };
    // The click alone: no cue track is rendered and the click goes to the output path.
    if (o.clickOnly)
    {
        if (! writeClick (target))
            return 1;
        writeLine (out, "click:  " + target.getFullPathName());
        return 0;
    }

    // With a user pack its words overlay the built-in voice, which says the rest.
    const auto render =
        userVoice ? renderCueTrack (prepared->timeline, prepared->cues, o.render, target, VoiceOverlay { *userVoice, VoicePackBuilder::packName })
                  : renderCueTrack (prepared->timeline, prepared->cues, o.render, target);
    // A missing voice has its own message, given without the output path.
    if (render.outcome == CueTrackRender::Outcome::voiceMissing)
    {
        writeLine (err, "tollbell: " + render.error.text());
        return 1;
    }
    if (! render.ok())
    {
        writeLine (err, "tollbell: " + (! render.error.isEmpty() ? render.error.text() : juce::String ("Rendering failed")) + ": "
                            + target.getFullPathName());
        return 1;
    }
    // What gave way for room, and what was tried first: a warning only after its words were
    // said faster, the bar number gave way and it was begun a bar early; a bar number or a
    // section gives way to the bar's warnings.
    for (const auto& cue : render.cues)
        if (cue.beganEarly)
            writeLine (out, "early: bar " + juce::String (cue.bar) + " \"" + cue.spokenText + "\" begun in bar " + juce::String (cue.bar - 1)
                                + " (no room in its own bar)");
    // Time and tempo previews count as warnings and get the longer list of what was tried first;
    // other kinds gave way to the bar's other words.
    for (const auto& cue : render.cues)
        if (cue.yielded)
        {
            const bool warning = cue.kind == CueKind::TimeSigPreview || cue.kind == CueKind::TempoPreview;
            writeLine (out, "no room: bar " + juce::String (cue.bar) + " \"" + cue.spokenText + "\" left out ("
                                + (warning ? "tried: said faster, the bar number giving way, begun a bar earlier" : "the bar's other words fill it")
                                + ")");
        }

    const auto& t = prepared->timeline;
    writeLine (out, "bars:   " + juce::String (t.totalBars));
    // Counts the generated cues, including those that were not spoken or gave way.
    writeLine (out, "cues:   " + juce::String (static_cast<int> (prepared->cues.size())));
    writeLine (out, "length: " + formatLength (t.totalSamples, t.sampleRate) + " (" + juce::String (static_cast<juce::int64> (t.totalSamples))
                        + " samples at " + juce::String (t.sampleRate, 0) + " Hz)");
    writeLine (out, "output: " + target.getFullPathName());
    // The click is written after the cue WAV, so a click failure returns 1 with the cue WAV
    // already in place.
    if (separateClick)
    {
        if (! writeClick (clickTarget))
            return 1;
        writeLine (out, "click:  " + clickTarget.getFullPathName());
    }
    return 0;
}

// Lists the generated cues without rendering: as JSON with the timeline, the cues and, when any
// click option was given, the click's ticks; otherwise as a table with one row per bar.
int runCues (const Options& o, juce::OutputStream& out, juce::OutputStream& err)
{
    auto prepared = importAndGenerate (o, err);
    if (! prepared)
        return 1;

    if (o.json)
    {
        AnalysisSnapshot analysis;
        analysis.timeline = prepared->timeline;
        // The bar event count is the number of entries in the timeline's bar-to-sample map.
        analysis.barEventCount = static_cast<int32_t> (prepared->timeline.barSampleMap.size());
        juce::Array<juce::var> cues;
        for (const auto& c : prepared->cues)
            cues.add (cueToVar (c));
        auto* root = new juce::DynamicObject();
        root->setProperty ("timeline", analysis.toVar());
        root->setProperty ("cues", cues);
        if (o.render.click.enabled)
        {
            // The click's ticks: [sample, bar, beat, part (0 on the beat), accented].
            juce::Array<juce::var> ticks;
            // The callback returns true for each tick.
            ClickTrack::forEachTick (prepared->timeline, o.render.click,
                                     [&ticks] (const ClickTrack::Tick& tick)
                                     {
                                         ticks.add (juce::Array<juce::var> { static_cast<juce::int64> (tick.sample), tick.bar, tick.beat, tick.part,
                                                                             tick.kind == ClickTrack::TickKind::accent });
                                         return true;
                                     });
            root->setProperty ("click", ticks);
        }
        // Multi-line JSON, with up to 15 decimal places for numbers.
        writeLine (out, juce::JSON::toString (juce::var (root), false, 15));
        return 0;
    }

    // paddedRight pads to at least the given width; longer text is not cut and pushes the next
    // column along.
    writeLine (out, juce::String ("bar").paddedRight (' ', 6) + juce::String ("tempo / meter").paddedRight (' ', 18) + "cues");
    for (const auto& row : buildCuePreviewRows (prepared->cues, prepared->timeline))
        writeLine (out, juce::String (row.bar).paddedRight (' ', 6) + row.tempoMeter.paddedRight (' ', 18) + row.cueText);
    return 0;
}

// One line per catalog entry: label, pack id and state, where "damaged" is shown only for a pack
// that is not installed.
int runVoices (juce::OutputStream& out)
{
    for (const auto& entry : SpeechAssetLibrary::buildVoicePackCatalog())
        writeLine (out, entry.label.paddedRight (' ', 16) + entry.packId.paddedRight (' ', 32)
                            + (entry.installed ? "installed"
                               : entry.damaged ? "damaged (reinstall)"
                                               : "not installed"));
    return 0;
}

// tollbell voice-pack build FOLDER -o NAME.tbvoice [--lang en|zh] [--name "..."]
int runVoicePack (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    // args[0] is "voice-pack"; args[1] picks build or words.
    juce::File folder, output;
    juce::String language = "en", name;
    if (args.size() >= 2 && args[1] == "words")
    {
        // The file names a folder of recordings may hold, one a word, with the word.
        const bool english = ! (args.size() >= 4 && args[2] == "--lang" && args[3] == "zh");
        // The word list is read from the built-in male pack's manifest in either language.
        const auto manifest = SpeechPackReader::shared().getManifest (malePackId);
        if (! manifest)
        {
            writeLine (err, "tollbell: the built-in voice is not installed: " + SpeechPackReader::shared().getPackFile().getFullPathName());
            return 1;
        }
        for (const auto& word : VoicePackBuilder::wordsOf (*manifest, english))
            writeLine (out, (word.stem + ".wav").paddedRight (' ', 24) + word.text);
        return 0;
    }
    if (args.size() < 2 || args[1] != "build")
    {
        writeLine (err, "tollbell: voice-pack takes build or words: tollbell voice-pack build FOLDER -o NAME.tbvoice [--lang en|zh] [--name NAME]");
        return 2;
    }
    // Each option needs a valid value right after it; a missing, empty or wrong value, a second
    // folder or an unknown option all fall to the error branch.
    for (int i = 2; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((a == "-o" || a == "--output") && hasValue && args[i + 1].isNotEmpty())
            output = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (a == "--lang" && hasValue && (args[i + 1] == "en" || args[i + 1] == "zh"))
            language = args[++i];
        else if (a == "--name" && hasValue && args[i + 1].trim().isNotEmpty())
            name = args[++i].trim().substring (0, 64);
        else if (! a.startsWith ("-") && folder == juce::File())
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (a);
        else
        {
            writeLine (err, "tollbell: voice-pack build: unexpected or incomplete argument: " + a
                                + " (FOLDER -o NAME.tbvoice [--lang en|zh] [--name NAME])");
            return 2;
        }
    }
    if (folder == juce::File() || output == juce::File())
    {
        writeLine (err, "tollbell: voice-pack build needs a folder of recordings and -o NAME.tbvoice");
        return 2;
    }
    // An existing file is replaced only when it has the .tbvoice extension; a folder never is.
    if (output.isDirectory() || (output.existsAsFile() && ! output.hasFileExtension ("tbvoice")))
    {
        writeLine (err, "tollbell: the output exists and is not a voice pack, so it is not replaced: " + output.getFullPathName());
        return 1;
    }
    if (name.isEmpty())
        name = output.getFileNameWithoutExtension();

    const auto report = VoicePackBuilder::build (folder, language, name, output);
    // Refusals go to err, and missing words to out, as the built-in voice fills them in.
    for (const auto& refusal : report.refused)
        writeLine (err, "refused: " + refusal.file + ": " + refusal.why);
    const juce::String fallback = language == "en" ? "the built-in English voice" : "the built-in Chinese voice";
    for (const auto& word : report.missing)
        writeLine (out, "missing: " + word.stem + ".wav (\"" + word.text + "\"): " + fallback + " says it");
    // A build error returns 1 after the refusals and missing words have already been listed.
    if (report.error.isNotEmpty())
    {
        writeLine (err, "tollbell: " + report.error);
        return 1;
    }
    writeLine (out, "words:  " + juce::String (report.taken) + " recorded, " + juce::String (static_cast<int> (report.missing.size())) + " from "
                        + fallback + ", " + juce::String (static_cast<int> (report.refused.size())) + " refused");
    writeLine (out, "output: " + output.getFullPathName());
    // A pack was written, but any refused recording still makes the exit code 1.
    return report.refused.empty() ? 0 : 1;
}
} // namespace

// Printed to out for help, and to err after a parse problem.
juce::String usageText()
{
    return "usage:\n"
           "  tollbell render SONG.mid [-o OUT.wav] [options]   render the spoken bar cues to a WAV\n"
           "                                                    (default output: SONG.cues.wav beside the song)\n"
           "  tollbell cues SONG.mid [options] [--json]         list the cues (or print them as JSON)\n"
           "  tollbell voices                                   list the voices and whether they are installed\n"
           "  tollbell voice-pack build FOLDER -o NAME.tbvoice [--lang en|zh] [--name NAME]\n"
           "                                                    a voice pack from recordings named by word\n"
           "                                                    (one.wav, two.wav, all-in.wav...; WAV, FLAC, AIFF, Ogg)\n"
           "  tollbell voice-pack words [--lang en|zh]          the file names such a folder may hold, one a word\n"
           "options:\n"
           "  --mode standard|tactical   plain digits or radio digits (default standard)\n"
           "  --lang en|zh               cue language (default en)\n"
           "  --voice male|female        voice (default male)\n"
           "  --rate HZ                  project sample rate, 8000 to 768000 (default 48000)\n"
           "  --no-bars                  keep bar numbers silent\n"
           "  --no-tempo-preview         keep tempo previews silent\n"
           "  --no-timesig-preview       keep time-signature previews silent\n"
           "  --sections, --no-sections  speak the sections the song's markers name, a bar ahead (default on)\n"
           "  --calls, --no-calls        speak the arrangement calls the markers give (\"All In\"), a bar ahead (default on)\n"
           "  --count-in                 count the beats of the bar before the first counted bar\n"
           "  --count-sections           count the bar before each section on its beats, its name said the bar before that\n"
           "  --start-bar N              project bar spoken as \"one\"\n"
           "  --end-bar N                last bar with a cue\n"
           "  --click                    also render a click, beat-exact, to OUT.click.wav (cues: list its ticks)\n"
           "  --click-only               render the click alone, to the output\n"
           "  --click-mixed              mix the click into the cue WAV, under the words\n"
           "  --click-accent DB          the first beat of a bar this much louder, 0 to 24 (default 6)\n"
           "  --click-subdivide 2|4      ticks per beat (default 1)\n"
           "  --click-dotted             click 6/8, 9/8, 12/8 on the dotted quarter\n"
           "  --click-level DB           the click's level, -60 to 0 (default -6)\n"
           "  --voice-pack FILE          render: the words a voice pack has in it, the rest in the built-in voice\n"
           "  --help                     this text\n"
           "  --version                  the version\n"
           "An existing WAV at the output is replaced; any other file, the song itself and folders never are.\n";
}

// Produces Options or sets problem and returns nothing; "voice-pack" is handled by run before this
// is reached.
std::optional<Options> parseArguments (const juce::StringArray& args, juce::String& problem)
{
    Options o;
    if (args.isEmpty())
    {
        problem = "no command given";
        return std::nullopt;
    }
    // Help anywhere in the arguments comes before version and before any check of the command, so
    // "tollbell nonsense --help" still prints the usage.
    if (args.contains ("--help") || args.contains ("-h") || args[0] == "help")
    {
        o.command = "help";
        return o;
    }
    if (args.contains ("--version"))
    {
        o.command = "version";
        return o;
    }

    // A path longer than any the system takes is refused before JUCE's path handling sees
    // it (its clean-up of separators takes time and memory growing with the square).
    for (const auto& a : args)
        if (a.getNumBytesAsUTF8() > maxArgumentBytes)
        {
            problem = "an argument is longer than any path can be (" + juce::String (static_cast<juce::int64> (a.getNumBytesAsUTF8()))
                      + " bytes; at most " + juce::String (static_cast<juce::int64> (maxArgumentBytes)) + ")";
            return std::nullopt;
        }

    // The first argument must be the command; the MIDI file and options follow in any order.
    o.command = args[0];
    if (o.command != "render" && o.command != "cues" && o.command != "voices")
    {
        problem = "unknown command: " + o.command;
        return std::nullopt;
    }

    // Steps i onto the option's value and returns it; when there is none it sets problem and
    // returns nothing.
    auto value = [&] (int& i, const juce::String& name) -> std::optional<juce::String>
    {
        if (i + 1 >= args.size())
        {
            problem = name + " needs a value";
            return std::nullopt;
        }
        return args[++i];
    };

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "-o" || a == "--output")
        {
            const auto v = value (i, a);
            if (! v || o.command != "render")
            {
                // When the value was missing, problem already holds the text set by value.
                problem = v ? "-o is only for render" : problem;
                return std::nullopt;
            }
            // An empty -o keeps the default output file but marks the path empty, and
            // outputProblem refuses it before any work.
            o.outputPathEmpty = v->isEmpty();
            if (! o.outputPathEmpty)
                o.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        }
        else if (a == "--mode")
        {
            const auto v = value (i, a);
            if (! v || (*v != "standard" && *v != "tactical"))
            {
                problem = "--mode takes standard or tactical";
                return std::nullopt;
            }
            // A later --mode, like any repeated option, overrides an earlier one.
            o.render.mode = *v == "tactical" ? BarReadingMode::Tactical : BarReadingMode::Standard;
        }
        else if (a == "--lang")
        {
            const auto v = value (i, a);
            if (! v || (*v != "en" && *v != "zh"))
            {
                problem = "--lang takes en or zh";
                return std::nullopt;
            }
            o.render.language = *v == "zh" ? AnnouncementLanguage::Chinese : AnnouncementLanguage::English;
        }
        else if (a == "--voice")
        {
            const auto v = value (i, a);
            if (! v || (*v != "male" && *v != "female"))
            {
                problem = "--voice takes male or female";
                return std::nullopt;
            }
            o.render.voice = *v == "female" ? SpeechVoicePack::Female : SpeechVoicePack::Male;
        }
        else if (a == "--rate")
        {
            const auto v = value (i, a);
            // On failure o.sampleRate may already hold the refused value, but the whole parse is
            // then given up.
            if (! v || ! parseRate (*v, o.sampleRate))
            {
                problem = "--rate takes a whole number of Hz from " + juce::String (ProjectTimeline::minSampleRate, 0) + " to "
                          + juce::String (ProjectTimeline::maxSampleRate, 0);
                return std::nullopt;
            }
        }
        else if (a == "--start-bar" || a == "--end-bar")
        {
            int32_t bar = 0;
            const auto v = value (i, a);
            // The bar is only read here; whether it lies in the song is decided by clampForSong
            // after the import.
            if (! v || ! parseInt (*v, bar))
            {
                problem = a + " takes a bar number";
                return std::nullopt;
            }
            if (a == "--start-bar")
            {
                o.render.bars.useCustomStartBar = true;
                o.render.bars.customStartBar = bar;
            }
            else
            {
                o.render.bars.useCustomEndBar = true;
                o.render.bars.customEndBar = bar;
            }
        }
        else if (a == "--sections" || a == "--no-sections")
            o.render.sections.announceSections = a == "--sections";
        else if (a == "--calls" || a == "--no-calls")
            o.render.sections.announceCalls = a == "--calls";
        else if (a == "--count-in")
            o.render.sections.countIn = true;
        else if (a == "--count-sections")
            o.render.sections.countSections = true;
        else if (a == "--no-bars")
            o.render.bars.announceBars = false;
        else if (a == "--no-tempo-preview")
            o.render.previews.announceTempoPreview = false;
        else if (a == "--no-timesig-preview")
            o.render.previews.announceTimeSigPreview = false;
        else if (a == "--click" || a == "--click-only" || a == "--click-mixed" || a == "--click-dotted")
        {
            // Each of these flags turns the click on, and their effects add up, so "--click-only
            // --click-dotted" keeps both.
            o.render.click.enabled = true;
            o.clickOnly = o.clickOnly || a == "--click-only";
            o.render.click.mixedIntoCues = o.render.click.mixedIntoCues || a == "--click-mixed";
            o.render.click.dottedCompound = o.render.click.dottedCompound || a == "--click-dotted";
        }
        else if (a == "--click-accent" || a == "--click-level")
        {
            const bool accent = a == "--click-accent";
            const auto v = value (i, a);
            double db = 0.0;
            // The accent is checked against 0 to maxAccentDb and the level against minLevelDb to
            // maxLevelDb, the limits the messages below spell out.
            if (! v
                || ! parseDecibels (*v, accent ? 0.0 : ClickTrack::Options::minLevelDb,
                                    accent ? ClickTrack::Options::maxAccentDb : ClickTrack::Options::maxLevelDb, db))
            {
                problem = accent ? "--click-accent takes the accent in dB above the other beats, 0 to 24"
                                 : "--click-level takes the click's level in dB, -60 to 0";
                return std::nullopt;
            }
            (accent ? o.render.click.accentDb : o.render.click.levelDb) = db;
            // Setting the accent or level also turns the click on, as --click-subdivide does.
            o.render.click.enabled = true;
        }
        else if (a == "--click-subdivide")
        {
            const auto v = value (i, a);
            if (! v || (*v != "2" && *v != "4"))
            {
                problem = "--click-subdivide takes 2 or 4 (ticks per beat)";
                return std::nullopt;
            }
            // Only "2" or "4" get here, so the conversion is exact.
            o.render.click.subdivision = v->getIntValue();
            o.render.click.enabled = true;
        }
        else if (a == "--voice-pack" && o.command == "render")
        {
            const auto v = value (i, a);
            if (! v || v->isEmpty())
            {
                problem = "--voice-pack needs a voice pack file";
                return std::nullopt;
            }
            o.voicePack = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        }
        else if (a == "--json" && o.command == "cues")
            o.json = true;
        else if (! a.startsWith ("-") && o.midiFile == juce::File() && o.command != "voices")
            o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (a);
        else
        {
            problem = "unexpected argument: " + a;
            return std::nullopt;
        }
    }

    // Checked after the loop, so the two are refused in either order.
    if (o.clickOnly && o.render.click.mixedIntoCues)
    {
        problem = "--click-only and --click-mixed exclude each other";
        return std::nullopt;
    }
    // voices is the one command that works without a song.
    if (o.command != "voices" && o.midiFile == juce::File())
    {
        problem = o.command + " needs a MIDI file";
        return std::nullopt;
    }
    return o;
}

// Runs the command and returns the exit code: 0 done, 1 failed, 2 bad arguments.
int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    // voice-pack takes arguments parseArguments does not know, so it is parsed apart; with --help
    // it goes on and gets the general usage.
    if (! args.isEmpty() && args[0] == "voice-pack" && ! args.contains ("--help"))
        return runVoicePack (args, out, err);
    juce::String problem;
    const auto options = parseArguments (args, problem);
    if (! options)
    {
        // A problem is printed before the usage, both to err.
        writeLine (err, "tollbell: " + problem);
        err << usageText();
        return 2;
    }

    if (options->command == "help")
    {
        out << usageText();
        return 0;
    }
    if (options->command == "version")
    {
        // Unlike ToolUsage.h, this needs the version macros to be defined.
        writeLine (out, juce::String ("tollbell ") + TOLLBELL_VERSION_STRING + " (build " + TOLLBELL_BUILD_NUMBER + ")");
        return 0;
    }
    if (options->command == "voices")
        return runVoices (out);
    if (options->command == "cues")
        return runCues (*options, out, err);
    // Only render remains, as parseArguments accepts no other command.
    return runRender (*options, out, err);
}

} // namespace tollbell::cli
