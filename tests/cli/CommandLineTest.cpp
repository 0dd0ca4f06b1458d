/*
 * Runs the command line inside the test process through runCli and checks three things: the exit
 * code (0 for success, 1 for a failed run, 2 for bad usage), the text on stdout and stderr, and
 * the files it writes under the test's HOME. Most tests use the example song from the source tree.
 * Its "cues --json" listing gives the timeline and the sample position of each cue. The tests then
 * read the rendered WAV back with test::readWav and check those same samples. One test changes the
 * working directory and restores it before it checks anything, so the tests that follow see the
 * folder they started in.
 */
#include "CliRun.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tollbell;
using tollbell::test::home;
using tollbell::test::runCli;

namespace
{
// TOLLBELL_SOURCE_DIR is a compile-time macro, so the song is read from the source tree and not
// from the test's HOME. Later tests rely on its shape: 21 bars, a one-second pickup before bar 1
// at the default rate, and markers for an intro, two verses and a chorus.
const juce::File exampleSong = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");

} // namespace

// Every list in the bad cases must exit with 2 and print the usage on stderr. In contrast, --help
// and --version exit with 0 and print to stdout.
TEST (CommandLine, BadUsageExitsWithTwoAndTheUsage)
{
    // The bad cases cover several kinds of fault: no command, a command without its song, an
    // unknown value, an option missing its value, a value that is not a number or is out of range,
    // a second song, an option the command does not take, and the two click mixes given together.
    const std::vector<juce::StringArray> bad {
        {},
        { "play" },
        { "render" },
        { "render", "a.mid", "--mode", "loud" },
        { "render", "a.mid", "--lang" },
        { "render", "a.mid", "--rate", "fast" },
        { "render", "a.mid", "--start-bar", "x" },
        { "cues", "a.mid", "-o", "b.wav" },
        { "render", "a.mid", "b.mid" },
        { "voices", "a.mid" },
        { "render", "a.mid", "--json" },
        { "render", "a.mid", "--voice", "robot" },
        { "render", "a.mid", "--click-subdivide", "3" },
        { "render", "a.mid", "--click-level", "5" },
        { "render", "a.mid", "--click-level", "-6dB" },
        { "render", "a.mid", "--click-accent", "-1" },
        { "render", "a.mid", "--click-accent" },
        { "render", "a.mid", "--click-only", "--click-mixed" },
    };
    for (const auto& args : bad)
    {
        const auto r = runCli (args);
        // Joining the arguments into the failure message names the case that failed, because one
        // loop runs all of them.
        EXPECT_EQ (r.code, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (r.err.contains ("usage:")) << args.joinIntoString (" ");
    }

    const auto help = runCli ({ "--help" });
    EXPECT_EQ (help.code, 0);
    EXPECT_TRUE (help.out.contains ("tollbell render SONG.mid"));
    const auto version = runCli ({ "--version" });
    EXPECT_EQ (version.code, 0);
    // The version line must match exactly after trimming. It is built from the same version and
    // build macros the program is compiled with.
    EXPECT_EQ (version.out.trim(), juce::String ("tollbell ") + TOLLBELL_VERSION_STRING + " (build " + TOLLBELL_BUILD_NUMBER + ")");
}

TEST (CommandLine, ParsesEveryOption)
{
    juce::String problem;
    // "--end-bar -3" must parse the "-3" as the option's value and not as a flag. The check below
    // confirms that the negative value is kept.
    const auto o = cli::parseArguments ({ "render", "song.mid", "-o", "x.wav", "--mode", "tactical", "--lang", "zh", "--voice", "female", "--rate",
                                          "44100", "--no-bars", "--no-tempo-preview", "--no-timesig-preview", "--start-bar", "5", "--end-bar", "-3" },
                                        problem);
    // An ASSERT is used because every check after it dereferences o.
    ASSERT_TRUE (o.has_value()) << problem;
    EXPECT_EQ (o->render.mode, BarReadingMode::Tactical);
    EXPECT_EQ (o->render.language, AnnouncementLanguage::Chinese);
    EXPECT_EQ (o->render.voice, SpeechVoicePack::Female);
    EXPECT_EQ (o->sampleRate, 44100.0);
    EXPECT_FALSE (o->render.bars.announceBars);
    EXPECT_FALSE (o->render.previews.announceTempoPreview);
    EXPECT_FALSE (o->render.previews.announceTimeSigPreview);
    EXPECT_EQ (o->render.bars.customStartBar, 5);
    EXPECT_EQ (o->render.bars.customEndBar, -3);
    EXPECT_EQ (o->outputFile.getFileName(), "x.wav");

    // Sections are spoken unless asked not to; the count-in only when asked for.
    for (const auto& [args, sections, countIn] : { std::tuple<juce::StringArray, bool, bool> { { "cues", "s.mid" }, true, false },
                                                   { { "cues", "s.mid", "--no-sections", "--count-in" }, false, true },
                                                   { { "cues", "s.mid", "--no-sections", "--sections" }, true, false } })
    {
        // In the third case --sections comes after --no-sections and wins, so the later of the two
        // flags decides.
        const auto parsed = cli::parseArguments (args, problem);
        ASSERT_TRUE (parsed.has_value()) << problem;
        EXPECT_EQ (parsed->render.sections, (SectionCueOptions { sections, countIn })) << args.joinIntoString (" ");
    }
}

// The example song's markers (an intro, two verses, a chorus) speak their sections a bar
// ahead; the intro, on the first bar, only in the count-in of the pickup, whose two beats
// are counted "three, four". The JSON says why a marker is not spoken.
TEST (CommandLine, TheExampleSongSpeaksItsSectionsAndCountsIn)
{
    struct Section
    {
        int bar;
        const char* text;
        juce::int64 sample;
    };
    // The intro is listed on its own bar: the count-in fills the bar before it.
    const Section spoken[] = { { 1, "intro", 48000 }, { 4, "verse one", 336000 }, { 8, "chorus", 720000 }, { 14, "verse two", 1206857 } };

    const auto listing = runCli ({ "cues", exampleSong.getFullPathName(), "--json", "--count-in" });
    ASSERT_EQ (listing.code, 0) << listing.err;
    // Each cue becomes a (bar, spoken text, sample) tuple, so one comparison checks all three
    // fields at once.
    std::vector<std::tuple<int, juce::String, juce::int64>> sections, counts;
    const auto listed = juce::JSON::parse (listing.out).getProperty ("cues", {});
    ASSERT_NE (listed.getArray(), nullptr);
    for (const auto& c : *listed.getArray())
    {
        const auto kind = c.getProperty ("kind", {}).toString();
        // Properties that are missing read as 0 or an empty string, so a cue without them fails
        // the comparison instead of throwing.
        std::tuple<int, juce::String, juce::int64> entry { static_cast<int> (c.getProperty ("bar", 0)), c.getProperty ("spokenText", {}).toString(),
                                                           static_cast<juce::int64> (c.getProperty ("samplePosition", 0)) };
        if (kind == "section")
            sections.push_back (entry);
        else if (kind == "countIn")
            counts.push_back (entry);
    }
    // The size is asserted first so that spoken[i] below stays in bounds.
    ASSERT_EQ (sections.size(), std::size (spoken));
    for (size_t i = 0; i < sections.size(); ++i)
        EXPECT_EQ (sections[i], std::make_tuple (spoken[i].bar, juce::String (spoken[i].text), spoken[i].sample));
    // Both count-in words fall on bar 0. Bar 1 starts at sample 48000, so the two beats of the
    // pickup are 24000 samples apart, half a second each at 48 kHz.
    EXPECT_EQ (counts, (std::vector<std::tuple<int, juce::String, juce::int64>> { { 0, "three", 0 }, { 0, "four", 24000 } }));

    // Without the count-in the intro is listed, not spoken, with the reason.
    const auto plain = runCli ({ "cues", exampleSong.getFullPathName(), "--json" });
    const auto plainCues = juce::JSON::parse (plain.out).getProperty ("cues", {});
    ASSERT_NE (plainCues.getArray(), nullptr);
    // The test expects the Intro's section cue to be the second entry of the plain listing.
    const auto first = plainCues[1];
    EXPECT_EQ (first.getProperty ("kind", {}).toString(), "section");
    EXPECT_EQ (first.getProperty ("label", {}).toString(), "Intro");
    // The default is true, so a missing "audible" property fails this check rather than passing
    // it.
    EXPECT_FALSE (static_cast<bool> (first.getProperty ("audible", true)));
    EXPECT_EQ (first.getProperty ("notSpoken", {}).toString(), "it marks the first counted bar and there is no count-in bar to speak it in");

    // The table shows them, and the render speaks each on its bar.
    const auto table = runCli ({ "cues", exampleSong.getFullPathName(), "--count-in" });
    EXPECT_TRUE (table.out.contains ("count-in: three four")) << table.out;
    EXPECT_TRUE (table.out.contains ("marker \"Intro\": not spoken (the count-in fills the bar before it)")) << table.out;
    EXPECT_TRUE (table.out.contains ("four · section: verse one")) << table.out;
    const auto wavFile = home().getChildFile ("sections.wav");
    const auto render = runCli ({ "render", exampleSong.getFullPathName(), "-o", wavFile.getFullPathName(), "--count-in" });
    ASSERT_EQ (render.code, 0) << render.err;
    const auto wav = test::readWav (wavFile);
    // The WAV must sound on sample 0, where the count-in's first word is listed.
    EXPECT_GT (std::abs (wav.samples[0]), 0.0f); // "three" on the pickup's first sample
}

TEST (CommandLine, ErrorsPrintTheSystemsMessageWithThePathAndExitWithOne)
{
    const auto none = home().getChildFile ("none.mid");
    const auto missing = runCli ({ "render", none.getFullPathName() });
    EXPECT_EQ (missing.code, 1);
    // Either the English or the Chinese message is accepted. The path must appear in both cases.
    EXPECT_TRUE (missing.err.contains ("MIDI file not found") || missing.err.contains (juce::CharPointer_UTF8 ("找不到 MIDI 文件")));
    EXPECT_TRUE (missing.err.contains (none.getFullPathName()));

    // Rates the renderer and the WAV header cannot take are bad usage, naming the bounds.
    for (const char* rate : { "0", "0.5", "7999", "100000000" })
    {
        const auto badRate = runCli ({ "cues", exampleSong.getFullPathName(), "--rate", rate });
        EXPECT_EQ (badRate.code, 2) << rate;
        EXPECT_TRUE (badRate.err.contains ("from 8000 to 768000")) << rate;
    }
}

TEST (CommandLine, RenderNeverDestroysWhatItWasNotAskedToWrite)
{
    const auto folder = home().getChildFile ("work");
    const auto song = folder.getChildFile ("song.mid");
    folder.createDirectory();
    ASSERT_TRUE (exampleSong.copyFileTo (song));
    const auto songBytes = song.getSize();
    const auto emptyFolder = folder.getChildFile ("empty");
    emptyFolder.createDirectory();
    const auto link = folder.getChildFile ("link.mid");
    ASSERT_TRUE (song.createSymbolicLink (link, true));
    const auto aFile = folder.getChildFile ("notes.txt");
    aFile.replaceWithText ("mine");
    const auto otherSong = folder.getChildFile ("other-song.mid");
    ASSERT_TRUE (exampleSong.copyFileTo (otherSong));
    const auto notAWav = folder.getChildFile ("take.wav");
    notAWav.replaceWithText ("RIFF but not a wave");

    struct Case
    {
        juce::String output;
        const char* says;
    };
    // The same song is also reached through a path containing ".." and ".", and through a symbolic
    // link. Other cases: a folder, "." (the working directory), an empty path, a path whose parent
    // is a file, and existing files that are not WAV files. One of those starts with "RIFF" but is
    // not a wave.
    const Case cases[] = {
        { song.getFullPathName(), "would replace the MIDI file itself" },
        { folder.getFullPathName() + "/../work/./song.mid", "would replace the MIDI file itself" },
        { link.getFullPathName(), "would replace the MIDI file itself" },
        { emptyFolder.getFullPathName(), "is a folder" },
        { ".", "is a folder" },
        { "", "output path is empty" },
        { aFile.getFullPathName() + "/out.wav", "folder is a file" },
        { otherSong.getFullPathName(), "exists and is not a WAV file, so it is not replaced" },
        { aFile.getFullPathName(), "exists and is not a WAV file, so it is not replaced" },
        { notAWav.getFullPathName(), "exists and is not a WAV file, so it is not replaced" },
    };
    for (const auto& c : cases)
    {
        const auto previous = juce::File::getCurrentWorkingDirectory();
        // The empty folder becomes the working directory, so the "." case names a folder. The
        // previous directory is restored before any check runs, so a failing check cannot leave
        // the process elsewhere.
        emptyFolder.setAsCurrentWorkingDirectory();
        // With a song that does not exist: an unusable output is found before the import.
        const auto refusedFirst = runCli ({ "render", folder.getChildFile ("absent.mid").getFullPathName(), "-o", c.output });
        const auto r = runCli ({ "render", song.getFullPathName(), "-o", c.output });
        previous.setAsCurrentWorkingDirectory();

        EXPECT_EQ (r.code, 1) << c.output;
        EXPECT_TRUE (r.err.contains (c.says)) << c.output << ": " << r.err;
        // This check is skipped for the "replace the MIDI file" cases. With the absent song, those
        // outputs are no longer the song being rendered.
        if (! juce::String (c.says).contains ("MIDI file"))
        {
            EXPECT_TRUE (refusedFirst.err.contains (c.says)) << refusedFirst.err;
        }
        EXPECT_TRUE (r.out.isEmpty());
    }
    // After all refused runs, every file must be unchanged: the song, the folder, the link, the
    // text file, the other song and the fake WAV.
    EXPECT_EQ (song.getSize(), songBytes);
    EXPECT_TRUE (emptyFolder.isDirectory());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (aFile.loadFileAsString(), "mine");
    EXPECT_EQ (otherSong.getSize(), songBytes);
    EXPECT_EQ (notAWav.loadFileAsString(), "RIFF but not a wave");
    // The fake WAV is removed so that the render further down can write a real take.wav there.
    notAWav.deleteFile();

    // Re-rendering over an earlier WAV is normal, and the default output lies beside the song.
    const auto again = folder.getChildFile ("song.cues.wav");
    // The first render uses --no-bars and the second does not, so the two WAVs differ. That
    // difference proves the second run replaced the file.
    ASSERT_EQ (runCli ({ "render", song.getFullPathName(), "--no-bars" }).code, 0);
    juce::MemoryBlock earlier, replaced;
    ASSERT_TRUE (again.loadFileAsData (earlier));
    const auto r = runCli ({ "render", song.getFullPathName() });
    EXPECT_EQ (r.code, 0) << r.err;
    ASSERT_TRUE (again.loadFileAsData (replaced));
    EXPECT_TRUE (earlier != replaced);
    EXPECT_EQ (test::readWav (again).channels, 1);
    EXPECT_TRUE (runCli ({ "--help" }).out.contains ("default output: SONG.cues.wav beside the song"));

    // A song named like the file a render writes first ("OUT.wav.part") is not that file:
    // the render writes under a name it made itself, and deletes nothing else.
    const auto partNamed = folder.getChildFile ("take.wav.part");
    ASSERT_TRUE (exampleSong.copyFileTo (partNamed));
    // The song is named like a partial file of the output. The render must leave it intact and
    // still write take.wav.
    const auto beside = runCli ({ "render", partNamed.getFullPathName(), "-o", folder.getChildFile ("take.wav").getFullPathName() });
    EXPECT_EQ (beside.code, 0) << beside.err;
    EXPECT_EQ (partNamed.getSize(), songBytes);
    EXPECT_EQ (test::readWav (folder.getChildFile ("take.wav")).channels, 1);
    // Exactly one "*.part*" file may remain, and that is the song, so the render left no partial
    // file of its own.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.part*", juce::File::FollowSymlinks::no).size() == 1); // only the song

    // An output that is a pipe (or a device, a socket) is refused and stays what it was.
    const auto pipe = folder.getChildFile ("pipe.wav");
    // mkfifo creates a named pipe at the output path, readable and writable only by the owner
    // (0600).
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto intoPipe = runCli ({ "render", song.getFullPathName(), "-o", pipe.getFullPathName() });
    EXPECT_EQ (intoPipe.code, 1);
    EXPECT_TRUE (intoPipe.err.contains ("The output is not a file (a device, a pipe or a socket)")) << intoPipe.err;
    struct stat info
    {
    };
    // stat must still report a FIFO, showing that the refused render did not replace the pipe with
    // a file.
    ASSERT_EQ (::stat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST (CommandLine, OutOfRangeStartAndEndBarsAreClampedWithANote)
{
    // The song has 21 bars. A start of -4 is raised to 0 and an end of 500 is lowered to 21, and
    // each clamp prints a note. An end of 20 is in range, so stderr stays empty.
    const auto r = runCli ({ "cues", exampleSong.getFullPathName(), "--start-bar", "-4", "--end-bar", "500" });
    EXPECT_EQ (r.code, 0);
    EXPECT_TRUE (r.err.contains ("note: --start-bar -4 is outside the song's 21 bars; using 0")) << r.err;
    EXPECT_TRUE (r.err.contains ("note: --end-bar 500 is outside the song's 21 bars; using 21")) << r.err;
    EXPECT_TRUE (runCli ({ "cues", exampleSong.getFullPathName(), "--end-bar", "20" }).err.isEmpty());

    // An end before the start is raised to it, and the note says so.
    const auto crossed = runCli ({ "cues", exampleSong.getFullPathName(), "--start-bar", "3", "--end-bar", "2" });
    EXPECT_EQ (crossed.code, 0);
    // With a start of 3 and an end of 2, the end is raised to 3 and the run still succeeds.
    EXPECT_TRUE (crossed.err.contains ("note: --end-bar 2 is before --start-bar 3; using 3")) << crossed.err;
}

// What the arguments cannot be: a rate with a fraction (the WAV's header holds whole Hz),
// an argument longer than any path (JUCE's path clean-up grows with its square).
TEST (CommandLine, ArgumentsBeyondWhatTheyCanMeanAreBadUsage)
{
    // A fraction, a lone dot or a unit suffix is refused with exit 2. "44100.0" is a whole number
    // and is accepted, and the JSON then reports 44100.
    for (const char* rate : { "8000.5", "44100.25", ".", "48k" })
    {
        const auto r = runCli ({ "cues", exampleSong.getFullPathName(), "--rate", rate });
        EXPECT_EQ (r.code, 2) << rate;
        EXPECT_TRUE (r.err.contains ("--rate takes a whole number of Hz from 8000 to 768000")) << rate << ": " << r.err;
    }
    const auto whole = runCli ({ "cues", exampleSong.getFullPathName(), "--rate", "44100.0", "--json" });
    EXPECT_EQ (whole.code, 0) << whole.err;
    EXPECT_TRUE (whole.out.contains ("\"sampleRate\": 44100")) << whole.out.substring (0, 200);

    // 120000 slashes and a 5000-character file name are both refused as usage (exit 2).
    for (const auto& path : { juce::String::repeatedString ("/", 120000), "a/" + juce::String::repeatedString ("b", 5000) + ".mid" })
    {
        const auto r = runCli ({ "render", path });
        EXPECT_EQ (r.code, 2);
        EXPECT_TRUE (r.err.contains ("an argument is longer than any path can be")) << r.err.substring (0, 200);
    }
    const auto longOutput = runCli ({ "render", exampleSong.getFullPathName(), "-o", juce::String::repeatedString ("x", 4097) });
    // An output of 4097 bytes is one over the limit of 4096, and the message reports both numbers.
    EXPECT_TRUE (longOutput.err.contains ("(4097 bytes; at most 4096)")) << longOutput.err.substring (0, 200);
}

TEST (CommandLine, ExampleSongRendersWithEveryBarOnItsSample)
{
    // The cues, by machine: the timeline and every cue with its sample position.
    const auto listing = runCli ({ "cues", exampleSong.getFullPathName(), "--json" });
    ASSERT_EQ (listing.code, 0) << listing.err;
    const auto json = juce::JSON::parse (listing.out);
    const auto timeline = json.getProperty ("timeline", {});
    const auto totalSamples = static_cast<juce::int64> (timeline.getProperty ("totalSamples", 0));
    const auto* cues = json.getProperty ("cues", {}).getArray();
    ASSERT_NE (cues, nullptr);
    EXPECT_EQ (static_cast<int> (timeline.getProperty ("totalBars", 0)), 21);

    const auto wavFile = home().getChildFile ("song.wav");
    const auto render = runCli ({ "render", exampleSong.getFullPathName(), "-o", wavFile.getFullPathName() });
    ASSERT_EQ (render.code, 0) << render.err;
    EXPECT_TRUE (render.out.contains ("bars:   21"));
    EXPECT_TRUE (render.out.contains (wavFile.getFullPathName()));

    const auto wav = test::readWav (wavFile);
    // The WAV's length must equal the listing's totalSamples, so the render and the listing agree
    // on the timeline.
    EXPECT_EQ (wav.length, totalSamples);
    EXPECT_EQ (wav.channels, 1);
    EXPECT_EQ (wav.bitsPerSample, 16);
    // No --rate is given, so the default rate of 48000 Hz is checked.
    EXPECT_EQ (wav.sampleRate, 48000.0);

    int barCues = 0;
    int64_t firstCue = -1;
    for (const auto& c : *cues)
    {
        if (c.getProperty ("kind", {}).toString() != "barNumber")
            continue;
        ++barCues;
        const auto at = static_cast<juce::int64> (c.getProperty ("samplePosition", 0));
        if (firstCue < 0)
            firstCue = at;
        // Sound begins on the bar's first sample and is clearly there within 20 ms
        // (fricatives such as the f of "four" start softly).
        EXPECT_GT (std::abs (wav.samples[static_cast<size_t> (at)]), 0.0f) << "bar " << c.getProperty ("bar", 0).toString();
        float peak = 0.0f;
        // 960 samples are 20 ms at 48 kHz, the window in which each bar's word must reach a peak
        // above 0.02.
        for (int64_t i = at; i < at + 960; ++i)
            peak = std::max (peak, std::abs (wav.samples[static_cast<size_t> (i)]));
        EXPECT_GT (peak, 0.02f) << "bar " << c.getProperty ("bar", 0).toString();
    }
    // There must be exactly one barNumber cue for each of the 21 bars.
    EXPECT_EQ (barCues, 21);

    // The pickup before bar 1 (one second) holds no cue: nothing sounds before bar 1.
    EXPECT_EQ (firstCue, 48000);
    // Every sample before the first bar cue must be exactly zero, not just quiet.
    EXPECT_TRUE (std::all_of (wav.samples.begin(), wav.samples.begin() + firstCue, [] (float x) { return x == 0.0f; }));
}

TEST (CommandLine, ChineseTacticalFemaleAt44100AndTheVoiceList)
{
    const auto wavFile = home().getChildFile ("zh.wav");
    const auto render = runCli ({ "render", exampleSong.getFullPathName(), "-o", wavFile.getFullPathName(), "--lang", "zh", "--mode", "tactical",
                                  "--voice", "female", "--rate", "44100", "--start-bar", "3", "--end-bar", "500" });
    ASSERT_EQ (render.code, 0) << render.err;
    EXPECT_EQ (test::readWav (wavFile).sampleRate, 44100.0);

    const auto table = runCli ({ "cues", exampleSong.getFullPathName(), "--lang", "zh", "--mode", "tactical", "--start-bar", "3" });
    // With counting starting at bar 3, bar 12 is counted as 12 - 3 + 1 = 10.
    EXPECT_TRUE (table.out.contains (juce::CharPointer_UTF8 ("幺洞"))); // bar 12 spoken as 10

    const auto voices = runCli ({ "voices" });
    EXPECT_EQ (voices.code, 0);
    EXPECT_TRUE (voices.out.contains ("cosyvoice_male_prompt_batch"));
    EXPECT_TRUE (voices.out.contains ("cosyvoice_female_prompt_batch"));
    // Both voice packs must be listed and none reported missing.
    EXPECT_FALSE (voices.out.contains ("not installed"));
}

// The click from the command line: beside the cue WAV, alone, or under the words; its ticks
// in the JSON listing, on the samples the count-in counts on.
TEST (CommandLine, TheClickRendersBesideTheCuesAloneOrUnderThem)
{
    const auto out = home().getChildFile ("take.wav");
    const auto r = runCli ({ "render", exampleSong.getFullPathName(), "-o", out.getFullPathName(), "--click", "--count-in" });
    ASSERT_EQ (r.code, 0) << r.err;
    const auto click = home().getChildFile ("take.click.wav");
    // The click WAV takes the output's name with ".click" inserted before ".wav", in the same
    // folder.
    EXPECT_TRUE (r.out.contains ("click:  " + click.getFullPathName()));
    const auto cues = test::readWav (out), ticks = test::readWav (click);
    // The click track must match the cue WAV in length and rate, so the two line up when played
    // together.
    EXPECT_EQ (ticks.length, cues.length);
    EXPECT_EQ (ticks.sampleRate, cues.sampleRate);

    const auto listing = runCli ({ "cues", exampleSong.getFullPathName(), "--json", "--click", "--count-in", "--click-subdivide", "2" });
    ASSERT_EQ (listing.code, 0) << listing.err;
    const auto json = juce::JSON::parse (listing.out);
    const auto* list = json["click"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_GT (list->size(), 8);
    // Each tick is an array. Element 0 is its sample, element 1 its bar (0 for the count-in bar)
    // and element 3 is 0 for ticks on the beat.
    EXPECT_EQ ((*list)[0][1].toString(), "0"); // the count-in bar is clicked
    for (const auto& tick : *list)
    {
        const auto sample = static_cast<size_t> (static_cast<juce::int64> (tick[0]));
        // Only on-beat ticks are checked here. The subdivision ticks from --click-subdivide 2 are
        // skipped.
        if (static_cast<int> (tick[3]) == 0) // on the beat: the click WAV sounds from its sample
        {
            // The click WAV must already be audible on the tick's own sample.
            EXPECT_GT (std::abs (ticks.samples[sample]), 0.001f) << sample;
        }
    }

    const auto alone = runCli ({ "render", exampleSong.getFullPathName(), "-o", home().getChildFile ("click-only.wav").getFullPathName(),
                                 "--click-only", "--click-dotted", "--click-level", "-12.5", "--click-accent", "3" });
    ASSERT_EQ (alone.code, 0) << alone.err;
    EXPECT_EQ (test::readWav (home().getChildFile ("click-only.wav")).length, cues.length);
    // --click-only writes the click into the named output itself, with no separate .click.wav, at
    // the length of the cue WAV.
    EXPECT_FALSE (home().getChildFile ("click-only.click.wav").exists());

    const auto mixed = runCli ({ "render", exampleSong.getFullPathName(), "-o", home().getChildFile ("mixed.wav").getFullPathName(), "--click-mixed",
                                 "--click-level", "0", "--click-accent", "24" });
    ASSERT_EQ (mixed.code, 0) << mixed.err;
    EXPECT_FALSE (home().getChildFile ("mixed.click.wav").exists());
    float peak = 0.0f;
    for (const auto sample : test::readWav (home().getChildFile ("mixed.wav")).samples)
        peak = std::max (peak, std::abs (sample));
    // With the level at 0 and the accent at 24, the mix must stay below 16-bit full scale
    // (32767/32768) and still peak above 0.5.
    EXPECT_LT (peak, 32767.0f / 32768.0f);
    EXPECT_GT (peak, 0.5f);
}
