// Outside bytes through the two gates every reader shares (the UTF-8 check and the
// bounded JSON parse), at each entry point: a project's state, both preference files, a
// release reply, a MIDI file, the command line and dropped paths. The inputs that once
// crashed the host run in a child process, so a regression fails one test instead of
// taking the test program down. Message thread; no GUI.
#include "editor/PluginEditor.h"
#include "formats/StandaloneSettings.h"
#include "processor/PluginProcessor.h"
#include "support/BoundedJson.h"
#include "support/MidiFixtures.h"
#include "support/OutsideText.h"
#include "support/ScopedUiLanguage.h"
#include "support/UpdateChecker.h"
#include "support/UserPreferences.h"
#include "timeline/MidiTimelineImporter.h"

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace tollbell;

namespace
{
juce::MemoryBlock block (const std::string& text) { return { text.data(), text.size() }; }

// The state, preference and reply texts that hide 60,000 levels of nesting behind a
// single-quoted string (JUCE's parser accepts those; a guard that knew only double
// quotes let the brackets through, and the parser's recursion overflowed the stack).
std::string nestingBehindSingleQuote() { return "['\"'," + std::string (60000, '['); }

// The texts that hid deep nesting from a character-level gate in front of JUCE's parser,
// which reads '-' and any character after it as a number: "-\"" opened no string for JUCE,
// "-]" closed no array. Each within the 64 KiB preference-file cap.
std::vector<std::pair<const char*, std::string>> nestingsThatOnceCrashed()
{
    std::string repeated;
    while (repeated.size() + 4 < 64 * 1024)
        repeated += "[-],";
    return { { "behind a single quote", nestingBehindSingleQuote() },
             { "behind a minus and a quote", "[-\"," + std::string (65000, '[') },
             { "minus-bracket repeated", repeated } };
}

// The 39-byte MIDI file whose marker is one lead byte without its continuation bytes.
juce::MemoryBlock markerOfOneLeadByte()
{
    juce::MemoryOutputStream file;
    juce::Base64::convertFromBase64 (file, "TVRoZAAAAAYAAAABAGBNVHJrAAAAEQD/BgHqAJA8QGCAPAAA/y8A");
    return file.getMemoryBlock();
}

juce::MemoryBlock songWithMarker (const std::string& markerBytes)
{
    // a marker meta event around the raw bytes, whatever they are
    const uint8_t head[] = { 0xff, 0x06, static_cast<uint8_t> (markerBytes.size()) };
    juce::MemoryBlock raw (head, sizeof (head));
    raw.append (markerBytes.data(), markerBytes.size());
    test::MidiFixture fixture (96);
    fixture.add (juce::MidiMessage (raw.getData(), static_cast<int> (raw.getSize())), 0).note (96 * 8);
    return fixture.bytes();
}

struct Malformed
{
    const char* name;
    std::string input;
    std::string checked;
};

const std::string fffd = "\xef\xbf\xbd";

const Malformed malformed[] = {
    { "lone lead byte of three", "\xea", fffd },
    { "lone lead byte of two after text", "a\xc9", "a" + fffd },
    { "lead bytes no UTF-8 has", "\xf9\xfb", fffd + fffd },
    { "stray continuation byte", "\x80x", fffd + "x" },
    { "overlong slash", "\xc0\xaf", fffd + fffd },
    { "surrogate half", "\xed\xa0\x80", fffd + fffd + fffd },
    { "above U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd },
    { "truncated three-byte sequence", "\xe4\xb8", fffd },
    { "truncated sequence before text", "\xe4\xb8x", fffd + "x" },
    { "well-formed Han character", "\xe4\xb8\xad", "\xe4\xb8\xad" },
    { "zero byte ends the text", std::string ("ab\0cd", 5), "ab" },
    { "byte-order mark", "\xef\xbb\xbfok", "ok" },
};
} // namespace

TEST (OutsideText, MalformedSequencesBecomeOneReplacementEachAndTheRestIsKept)
{
    for (const auto& c : malformed)
    {
        SCOPED_TRACE (c.name);
        const auto checked = checkedUtf8 (c.input.data(), c.input.size());
        EXPECT_EQ (checked, c.checked);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (checked.c_str(), static_cast<int> (checked.size()) + 1));
        EXPECT_EQ (textFromOutside (c.input.data(), c.input.size()).toStdString(), c.checked);
    }
    EXPECT_EQ (textFromOutside (static_cast<const char*> (nullptr)), juce::String());
}

TEST (OutsideText, EveryEntryPointTakesMalformedBytesAsText)
{
    test::ScopedUiLanguage english (UiLanguagePreference::English);
    for (const auto& c : malformed)
    {
        SCOPED_TRACE (c.name);
        if (c.input.find ('\0') != std::string::npos)
            continue; // a text cut short there is no JSON

        // A marker text of the MIDI file: read, not taken for bar 1, the import goes on.
        const auto song = songWithMarker (c.input);
        const auto imported = MidiTimelineImporter::buildFromData (song.getData(), song.getSize(), 48000.0);
        ASSERT_TRUE (imported.timeline.has_value()) << imported.errorMessage;
        EXPECT_EQ (imported.timeline->barSampleMap.front().sample, 0);

        // A release reply: a bare sequence is no record; inside the version it is text.
        EXPECT_FALSE (UpdateChecker::resultFromReply (200, block (c.input), "1.5.1", "test").ok);
        const auto reply = UpdateChecker::resultFromReply (200, block ("{\"version\": \"2.0" + c.input + "\"}"), "1.5.1", "test");
        EXPECT_TRUE (reply.ok);
        EXPECT_TRUE (reply.latestVersion.startsWith ("2.0"));

        // The preferences: an unknown language reads as the system's.
        auto& prefs = UserPreferences::instance();
        const auto prefsText = "{\"uiLanguage\": \"" + c.input + "\", \"suppressMidiTimelineImportWarning\": true}";
        prefs.readJsonBytes (prefsText.data(), prefsText.size());
        EXPECT_EQ (prefs.uiLanguage, UiLanguagePreference::System);
        prefs.uiLanguage = UiLanguagePreference::English;

        // A project's state: the path is text, names no file, and the state is taken.
        TollbellAudioProcessor processor (HostKind::Generic);
        const auto state = "{\"render\": {\"barReadingMode\": 1}, \"outputWav\": \"/tmp/" + c.input + ".wav\"}";
        processor.setStateInformation (state.data(), static_cast<int> (state.size()));
        EXPECT_EQ (processor.getWorkflowSnapshot().render.mode, BarReadingMode::Tactical);

        // Command-line arguments and dropped paths.
        juce::String problem;
        const auto options = cli::parseArguments (
            { "render", textFromOutside (c.input.data(), c.input.size()) + ".mid", "--lang", textFromOutside (c.input.data(), c.input.size()) },
            problem);
        EXPECT_FALSE (options.has_value());
        EXPECT_EQ (problem, "--lang takes en or zh");
        const juce::String dropped (juce::CharPointer_UTF8 (("/tmp/" + c.input + ".mid").c_str()));
        EXPECT_FALSE (MidiImportFlow::containsMidiFile ({ dropped }));
    }
}

TEST (BoundedJson, OnlyStrictJsonWithinTheBoundsIsRead)
{
    JsonBounds bounds { 1024, 3 };
    bounds.maxStringBytes = 16;
    bounds.maxObjectMembers = 4;
    bounds.maxValues = 12;
    struct Case
    {
        const char* name;
        std::string text;
        bool parsed;
    };
    const Case cases[] = {
        { "object", R"({"a": [1, -2.5e3, true, false, null]})", true },
        { "brackets and quotes inside strings", R"({"a": "it's [[{{ \"[[ \\"})", true },
        { "nesting at the limit", "[[[1]]]", true },
        { "nesting past the limit", "[[[[1]]]]", false },
        { "single-quoted string hiding brackets", "['\"', [[[[1]]]]]", false },
        { "single-quoted value", "{\"a\": 'b'}", false },
        { "minus before a quote", "[-\", [[[[1]]]]]", false },
        { "minus before a bracket", "[-], [-], [-]", false },
        { "comment", "{\"a\": 1} // note", false },
        { "bare word", "{\"a\": yes}", false },
        { "text after the value", "{\"a\": 1} {}", false },
        { "trailing comma", "[1, 2,]", false },
        { "raw line break in a string", "[\"a\nb\"]", false },
        { "not a number", "[NaN]", false },
        { "number beyond a double", "[1e400]", false },
        { "lone high surrogate", R"(["\ud83c"])", false },
        { "not JSON", "{\"a\": }", false },
        { "empty", "", false },
        { "too large", "[\"" + std::string (2000, 'x') + "\"]", false },
        { "string at its limit", "[\"" + std::string (16, 'x') + "\"]", true },
        { "string past its limit", "[\"" + std::string (17, 'x') + "\"]", false },
        { "member name past the string limit", "{\"" + std::string (17, 'x') + "\": 1}", false },
        { "members at the limit", R"({"a": 1, "b": 2, "c": 3, "d": 4})", true },
        { "members past the limit", R"({"a": 1, "b": 2, "c": 3, "d": 4, "e": 5})", false },
        { "values at the limit", "[1,2,3,4,5,6,7,8,9,10,11]", true },
        { "values past the limit", "[1,2,3,4,5,6,7,8,9,10,11,12]", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (! parseBoundedJson (c.text.data(), c.text.size(), bounds).isVoid(), c.parsed) << c.name;

        // A stream gives the same answer without the text being held whole.
        juce::MemoryInputStream stream (c.text.data(), c.text.size(), false);
        EXPECT_EQ (! parseBoundedJson (stream, bounds).isVoid(), c.parsed) << c.name << " (stream)";
    }
}

TEST (BoundedJson, ValuesComeBackAsJuceMakesThem)
{
    const std::string text = R"({"int": 7, "big": 4000000000, "huge": 18446744073709551615, "negative": -9000000000,
                                 "bpm": 0.1, "tiny": 4.9e-324, "zero far down": 0.00000000000000000000e-400, "emoji": "\ud83c\udfb5 \u00e9", "lone low": "a\udc00b",
                                 "": "no name", "again": 1, "again": 2, "nested": [[{"x": null}]]})";
    const auto v = parseBoundedJson (text.data(), text.size(), { 1024, 4 });
    ASSERT_NE (v.getDynamicObject(), nullptr);
    EXPECT_TRUE (v["int"].isInt());
    EXPECT_EQ (static_cast<int> (v["int"]), 7);
    EXPECT_TRUE (v["big"].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (v["big"]), 4000000000LL);
    EXPECT_TRUE (v["huge"].isDouble());
    EXPECT_EQ (static_cast<juce::int64> (v["negative"]), -9000000000LL);
    EXPECT_EQ (static_cast<double> (v["bpm"]), 0.1); // to the last bit
    EXPECT_EQ (static_cast<double> (v["tiny"]), 4.9e-324);
    EXPECT_EQ (static_cast<double> (v["zero far down"]), 0.0); // a spelling RapidJSON's own reading gets wrong
    // A surrogate pair is one code point, not two CESU-8 halves; a lone half is replaced.
    EXPECT_EQ (v["emoji"].toString(), juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5 \xc3\xa9")));
    EXPECT_EQ (v["emoji"].toString().toStdString(), "\xf0\x9f\x8e\xb5 \xc3\xa9");
    EXPECT_EQ (v["lone low"].toString().toStdString(), "a" + fffd + fffd + fffd + "b"); // each byte of the half replaced
    EXPECT_EQ (v.getDynamicObject()->getProperties().size(), 11);                       // the nameless member left out
    EXPECT_EQ (static_cast<int> (v["again"]), 2);
    EXPECT_TRUE (v["nested"][0][0].getProperty ("x", 1).isVoid());
}

// Each input that crashed a release build, in a child process of its own: the child
// exits with 0 when the input ended in the ordinary failure path.
TEST (HostileInputDeathTest, InputsThatOnceCrashedTheHostComeBack)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto nestings = nestingsThatOnceCrashed();
    const auto midi = markerOfOneLeadByte();
    ASSERT_EQ (midi.getSize(), 39u);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        std::string name;
        std::function<bool()> endsInTheFailurePath;
    };
    std::vector<Case> cases;
    for (const auto& [nestingName, text] : nestings)
    {
        const auto named = [name = nestingName] (const char* entry) { return std::string (entry) + ", nesting " + name; };
        const auto nesting = text;
        cases.push_back ({ named ("project state"), [nesting]
                           {
                               TollbellAudioProcessor processor (HostKind::Generic);
                               processor.setStateInformation (nesting.data(), static_cast<int> (nesting.size()));
                               return processor.getWorkflowSnapshot().state == WorkflowState::Idle;
                           } });
        cases.push_back ({ named ("user-prefs.json"), [nesting]
                           {
                               UserPreferences::prefsFile().getParentDirectory().createDirectory();
                               UserPreferences::prefsFile().replaceWithData (nesting.data(), nesting.size());
                               UserPreferences::instance().load();
                               return UserPreferences::instance().uiLanguage == UiLanguagePreference::System;
                           } });
        cases.push_back ({ named ("update-prefs.json"), [nesting]
                           {
                               UpdateChecker::prefsFile().getParentDirectory().createDirectory();
                               UpdateChecker::prefsFile().replaceWithData (nesting.data(), nesting.size());
                               const UpdateChecker checker;
                               return checker.skippedVersion.isEmpty();
                           } });
        cases.push_back (
            { named ("release reply"), [nesting] { return ! UpdateChecker::resultFromReply (200, block (nesting), "1.5.1", "test").ok; } });
    }
    cases.push_back ({ "one-byte release reply", [] { return ! UpdateChecker::resultFromReply (200, block ("\xea"), "1.5.1", "test").ok; } });
    cases.push_back (
        { "MIDI marker", [&] { return MidiTimelineImporter::buildFromData (midi.getData(), midi.getSize(), 48000.0).timeline.has_value(); } });
    cases.push_back ({ "tollbell render", [&]
                       {
                           const auto song = home.getChildFile ("lead-byte.mid");
                           song.replaceWithData (midi.getData(), midi.getSize());
                           juce::MemoryOutputStream out, err;
                           const juce::StringArray args { "render", song.getFullPathName(), "-o", home.getChildFile ("out.wav").getFullPathName() };
                           return cli::run (args, out, err) == 0;
                       } });
    for (const auto& c : cases)
        EXPECT_EXIT (std::_Exit (c.endsInTheFailurePath() ? 0 : 3), ::testing::ExitedWithCode (0), "") << c.name;
}

TEST (HostileInput, AnAbsurdHostSampleRateIsRefusedWithAClearStatusAndForgottenOnTheNextPrepare)
{
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
        for (double rate : { 5.0e9, 0.0, -48000.0, 7999.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        {
            test::ScopedUiLanguage guard (language);
            TollbellAudioProcessor processor (HostKind::Generic);
            processor.prepareToPlay (rate, 512);
            const auto refused = processor.getWorkflowSnapshot();
            EXPECT_EQ (refused.state, WorkflowState::Error) << rate;
            EXPECT_TRUE (refused.statusMessage().contains (language == UiLanguagePreference::English
                                                               ? "Unsupported host sample rate"
                                                               : juce::String (juce::CharPointer_UTF8 ("宿主采样率不受支持"))))
                << refused.statusMessage();
            EXPECT_TRUE (refused.statusMessage().contains ("768000")) << refused.statusMessage();
            EXPECT_EQ (processor.getCurrentSampleRate(), 0.0);

            processor.prepareToPlay (48000.0, 512);
            EXPECT_EQ (processor.getWorkflowSnapshot().state, WorkflowState::Idle);
            EXPECT_EQ (processor.getCurrentSampleRate(), 48000.0);
            processor.releaseResources();
        }
}

// The Standalone's settings file holds the last project's state as JUCE's base64 text;
// JUCE's holder decodes it at every start. Only a text JUCE could have written is kept.
TEST (HostileInput, TheStandalonesSettingsKeepOnlyAStateJuceCouldHaveWritten)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    struct Case
    {
        const char* name;
        juce::String value;
        bool kept;
    };
    const Case cases[] = {
        { "a state the program saved", state.toBase64Encoding(), true },
        { "a negative count", "-1.6Ihbk4FYkImH5rWe8A", false },
        { "a count of 4 GB", "4294967295.AAAA", false },
        { "a count longer than its text", "100.AAAA", false },
        { "letters outside JUCE's alphabet", "3.AB/C", false },
        { "empty", "", true },
    };
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("standalone", ".settings");
    for (const auto& c : cases)
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile settings (file, options);
        settings.setValue ("filterState", c.value);
        settings.setValue ("audioSetup", "kept");
        EXPECT_EQ (dropUntakeableSavedState (settings), ! c.kept) << c.name;
        EXPECT_EQ (settings.containsKey ("filterState"), c.kept) << c.name;
        EXPECT_EQ (settings.getValue ("audioSetup"), "kept") << c.name;
    }
    file.deleteFile();

    // The settings common to all users, which the user's fall back on (JUCE reads both from
    // the same file on Linux), are checked too.
    juce::PropertySet common, user;
    common.setValue ("filterState", "-1.6Ihbk4FYkImH5rWe8A");
    user.setFallbackPropertySet (&common);
    EXPECT_TRUE (dropUntakeableSavedState (user));
    EXPECT_TRUE (user.getValue ("filterState").isEmpty());
}

// The settings file as JUCE's XML reader would meet it at the Standalone's start: a lone UTF-8
// lead byte (it read past the text), elements nested deeper than any settings file (it
// follows them by recursion), a folder in its place. Each is repaired or moved aside before
// JUCE reads it, the original kept beside it; a sound file is left as it is.
TEST (HostileInput, TheStandalonesSettingsFileIsMadeReadableBeforeJuceReadsIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("settings-files");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Tollbell.settings");
    const auto aside = folder.getChildFile ("Tollbell.settings.damaged");
    const std::string sound =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP/&gt;\"/>\n</PROPERTIES>\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        bool changed, keptAside;
    };
    const Case cases[] = {
        { "a sound file", sound, false, false },
        { "a lone lead byte in a value", "<PROPERTIES><VALUE name=\"a\" val=\"\xe2\"/></PROPERTIES>", true, true },
        { "nested 100,000 deep", std::string ("<PROPERTIES>") + juce::String::repeatedString ("<a>", 100000).toStdString(), true, true },
        { "an XML declaration inside an element", "<PROPERTIES>\n  <VALUE name=\"a\" val=\"b\"/>\n<?xml terS\n</PROPERTIES>", true, true },
        { "empty settings as JUCE writes them", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES/>\n", false, false },
        { "not XML at all", "\x01\x02binary", true, true },
    };
    for (const auto& c : cases)
    {
        aside.deleteRecursively();
        file.deleteRecursively();
        file.replaceWithData (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (repairStandaloneSettingsFile (file), c.changed) << c.name;
        EXPECT_EQ (aside.existsAsFile(), c.keptAside) << c.name;
        if (c.keptAside)
        {
            EXPECT_EQ (aside.getSize(), static_cast<juce::int64> (c.bytes.size())) << c.name;
        }
        juce::PropertiesFile settings (file, standaloneSettingsOptions ("Tollbell")); // what JUCE then reads
        if (c.bytes == sound)
        {
            EXPECT_EQ (settings.getValue ("audioSetup"), "<DEVICESETUP/>");
        }
    }

    // Whatever JUCE itself writes passes untouched: quotes, brackets, line breaks, Chinese,
    // an XML value, a saved state.
    aside.deleteRecursively();
    file.deleteRecursively();
    {
        juce::PropertiesFile written (file, standaloneSettingsOptions ("Tollbell"));
        written.setValue ("lastStateFile", juce::String::fromUTF8 ("/home/me/\"歌\" <take 2>\n&more.xml"));
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        written.setValue ("audioSetup", &setup);
        written.setValue ("filterState", juce::MemoryBlock ("state", 5).toBase64Encoding());
        written.setValue ("shouldMuteInput", true);
        ASSERT_TRUE (written.save());
    }
    EXPECT_FALSE (repairStandaloneSettingsFile (file)) << aside.loadFileAsString();
    EXPECT_EQ (juce::PropertiesFile (file, standaloneSettingsOptions ("Tollbell")).getXmlValue ("audioSetup")->getStringAttribute ("deviceType"),
               "ALSA");
    EXPECT_FALSE (aside.exists());

    aside.deleteRecursively();
    file.deleteRecursively();
    file.createDirectory();
    EXPECT_TRUE (repairStandaloneSettingsFile (file));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (aside.isDirectory());
    folder.deleteRecursively();
}
