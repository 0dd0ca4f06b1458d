// Loads the built Tollbell.vst3 through JUCE's own VST3 hosting, across the binary
// boundary, as a DAW would. A program of its own: only it compiles the hosting; it knows
// the plug-in only by its bundle, the command-line program and the editor's layout.

#include "cues/CueOptions.h"
#include "editor/EditorLayout.h"
#include "support/AudioThread.h"
#include "support/MessagePump.h"
#include "support/WavFiles.h"
#include "support/X11Driver.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>
#include <thread>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
const juce::File bundle (TOLLBELL_VST3_BUNDLE);
const juce::File exampleSong = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return nullptr;
    description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// The state the plug-in would have saved after rendering the example song: the analysis
// and the WAV, both made by the `tollbell` command line.
juce::MemoryBlock stateFromCommandLine (juce::File& wavOut)
{
    wavOut = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("song-cues.wav");
    auto run = [] (const juce::StringArray& arguments)
    {
        juce::StringArray command { TOLLBELL_CLI };
        command.addArray (arguments);
        juce::ChildProcess program;
        EXPECT_TRUE (program.start (command, juce::ChildProcess::wantStdOut));
        const auto output = program.readAllProcessOutput();
        EXPECT_EQ (program.getExitCode(), 0u) << output;
        return output;
    };
    run ({ "render", exampleSong.getFullPathName(), "-o", wavOut.getFullPathName() });
    const auto timeline = juce::JSON::parse (run ({ "cues", exampleSong.getFullPathName(), "--json" })).getProperty ("timeline", {});

    auto* render = new juce::DynamicObject();
    render->setProperty ("announcementLanguageOverride", true);
    render->setProperty ("announcementLanguage", 1);
    auto* state = new juce::DynamicObject();
    state->setProperty ("render", juce::var (render));
    state->setProperty ("recording", timeline);
    state->setProperty ("outputWav", wavOut.getFullPathName());
    const auto text = juce::JSON::toString (juce::var (state), true);
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A scene of the screenshot program at 1x in English, in a theme.
// Two colours that differ by at most `tolerance` in each channel.
bool closeColours (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Image screenOf (const juce::String& scene, BarReadingMode mode)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("screens");
    juce::ChildProcess program;
    if (! program.start (juce::StringArray { TOLLBELL_SCREENS, folder.getFullPathName(), scene }, juce::ChildProcess::wantStdOut))
        return {};
    program.readAllProcessOutput();
    const auto file = folder.getChildFile (scene + (mode == BarReadingMode::Tactical ? "_military" : "_airport") + "_en_1x.png");
    return juce::ImageFileFormat::loadFrom (file);
}

// A host keeps a VST3 plug-in's state as the component's own bytes inside its wrapper
// (JUCE's host: base64 in a "VST3PluginState" XML): wrap and unwrap ours.
juce::MemoryBlock hostState (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

juce::String pluginStateText (const juce::MemoryBlock& hostBlock)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return component.toString();
}

// A host's window holding a plug-in's editor, shown at the screen's top-left corner.
struct HostWindow : juce::DocumentWindow
{
    explicit HostWindow (juce::Component& editor)
        : juce::DocumentWindow ("host", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }
    ~HostWindow() override { clearContentComponent(); }
};

// The bundle's editor shown in a host window, after the host restored `savedState` (a
// host's state block, or nothing). Torn down in the host's order: window, editor, plug-in.
struct HostedEditor
{
    explicit HostedEditor (const juce::MemoryBlock& savedState = {})
    {
        juce::PluginDescription description;
        plugin = loadPlugin (description);
        if (plugin == nullptr)
            return;
        plugin->prepareToPlay (48000.0, 512);
        if (! savedState.isEmpty())
            plugin->setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
        editor.reset (plugin->createEditorIfNeeded());
        if (editor != nullptr)
            window = std::make_unique<HostWindow> (*editor);
    }

    ~HostedEditor()
    {
        window.reset();
        editor.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};

// Plays blocks at the given samples (120 bpm, 4/4, the pickup second before bar 1) and
// compares every output channel with the WAV. Waits (bounded) for the preview to load.
void expectOutputMatchesWav (juce::AudioPluginInstance& plugin, FakePlayHead& head, const std::vector<float>& wav)
{
    auto blockAt = [&] (int64_t sample)
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setIsPlaying (true);
        p.setTimeInSamples (sample);
        p.setTimeInSeconds (static_cast<double> (sample) / 48000.0);
        const double ppq = static_cast<double> (sample - 48000) / 24000.0;
        p.setPpqPosition (ppq);
        p.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        p.setBpm (120.0);
        p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        head.position = p;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        onAudioThread ([&] { plugin.processBlock (buffer, midi); });
        return buffer;
    };

    const int64_t probe = 48000 + 2 * 96000; // bar 3
    const bool sounding = pumpUntil ([&] { return blockAt (probe).getMagnitude (0, 512) > 0.0f; }, 20000);
    ASSERT_TRUE (sounding) << "the preview never started";

    for (int64_t start : { probe, probe + 777, int64_t { 48000 + 7 * 96000 }, int64_t { 48000 + 8 * 96000 - 256 } })
    {
        const auto out = blockAt (start);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (out.getSample (ch, i), wav[static_cast<size_t> (start + i)], 1e-6f) << "sample " << start + i;
    }
}
} // namespace

TEST (Vst3Host, LoadsPlaysAndRestoresAcrossTheBinaryBoundary)
{
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    juce::PluginDescription description;
    auto plugin = loadPlugin (description);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (description.name, "Tollbell");
    EXPECT_EQ (description.version, "1.5.1");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_EQ (plugin->getBusCount (true), 0);
    // The cues' output, and the click's own, off until the host turns it on.
    ASSERT_EQ (plugin->getBusCount (false), 2);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Cues");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 1)->getName(), "Click");
    EXPECT_FALSE (plugin->getBus (false, 1)->isEnabled());
    auto withClick = plugin->getBusesLayout();
    withClick.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (withClick));
    withClick.outputBuses.getReference (1) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (withClick));

    juce::File wavFile;
    const auto state = stateFromCommandLine (wavFile);
    const auto wav = readWav (wavFile).samples;
    ASSERT_FALSE (wav.empty());

    FakePlayHead head;
    plugin->setPlayHead (&head);
    plugin->prepareToPlay (48000.0, 512);
    const auto wrapped = hostState (state);
    plugin->setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
    expectOutputMatchesWav (*plugin, head, wav);

    // Saved through the wrapper and loaded into a second instance: the same output.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedText = pluginStateText (saved);
    EXPECT_TRUE (savedText.contains ("\"outputWav\": \"" + wavFile.getFullPathName() + "\"")) << savedText;
    EXPECT_TRUE (savedText.contains ("\"recording\": {\"version\": 1"));
    plugin->releaseResources();
    plugin.reset();

    juce::PluginDescription again;
    auto second = loadPlugin (again);
    ASSERT_NE (second, nullptr);
    FakePlayHead secondHead;
    second->setPlayHead (&secondHead);
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    expectOutputMatchesWav (*second, secondHead, wav);
    second->releaseResources();
}

TEST (Vst3Host, TheEditorOpensAndResizesThroughTheHost)
{
    juce::PluginDescription description;
    auto plugin = loadPlugin (description);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 540);
    EXPECT_EQ (editor->getHeight(), 620);
    pumpFor (200);

    // The host asks for another size; the plug-in keeps its 540:620 shape within its limits.
    editor->setSize (700, 804);
    pumpFor (200);
    EXPECT_NEAR (static_cast<double> (editor->getWidth()) / editor->getHeight(), 540.0 / 620.0, 0.02);

    editor.reset();
    plugin->releaseResources();
}

TEST (Vst3Host, TheHostedEditorShowsWhatTheEditorDrawsInEachTheme)
{
    for (const auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
    {
        SCOPED_TRACE (static_cast<int> (mode));
        // The editor as the screenshot program draws it idle in this theme, and a session
        // in this theme for the host to restore.
        const auto expected = screenOf ("editor-work-idle", mode);
        ASSERT_TRUE (expected.isValid());
        const juce::String stateText = "{\"render\": {\"barReadingMode\": " + juce::String (mode == BarReadingMode::Tactical ? 1 : 0) + "}}";
        const juce::MemoryBlock state (stateText.toRawUTF8(), stateText.getNumBytesAsUTF8());

        // The bundle's editor, in a host window on the screen.
        HostedEditor hosted (hostState (state));
        ASSERT_NE (hosted.editor, nullptr);
        auto& editor = hosted.editor;
        // Shown once the screen holds the header's colour where the editor draws it.
        const auto header = expected.getPixelAt (150, 30);
        juce::Image shot;
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                shot = grabScreen (editor->getScreenBounds());
                return shot.isValid() && shot.getWidth() == expected.getWidth() && closeColours (shot.getPixelAt (150, 30), header);
            },
            10000));
        ASSERT_TRUE (shot.isValid());
        ASSERT_EQ (shot.getWidth(), expected.getWidth());
        // The header's background, the tab well, the status panel, the control well and
        // the waveform well: the same colours as the editor draws itself (the lamp and the
        // bar display animate, so they are left out).
        const auto lamp = EditorLayout::compute (540, 620, mode == BarReadingMode::Tactical, false, 20).lamp.getCentre();
        for (const auto& at : { lamp, juce::Point<int> (150, 30), juce::Point<int> (270, 60), juce::Point<int> (200, 34), juce::Point<int> (60, 90),
                                juce::Point<int> (40, 330), juce::Point<int> (100, 520), juce::Point<int> (500, 600) })
        {
            const auto seen = shot.getPixelAt (at.x, at.y), drawn = expected.getPixelAt (at.x, at.y);
            ASSERT_EQ (drawn.getAlpha(), 255) << at.toString(); // an opaque part of the window
            EXPECT_NEAR (seen.getRed(), drawn.getRed(), 6) << at.toString();
            EXPECT_NEAR (seen.getGreen(), drawn.getGreen(), 6) << at.toString();
            EXPECT_NEAR (seen.getBlue(), drawn.getBlue(), 6) << at.toString();
        }
        // The theme shows: the military background is green over blue, the airport one blue.
        const auto background = shot.getPixelAt (150, 30);
        if (mode == BarReadingMode::Tactical)
            EXPECT_GT (background.getGreen(), background.getBlue());
        else
            EXPECT_GT (background.getBlue(), background.getGreen());

        // Resized by the host, it draws at the new size: the header scales with it.
        editor->setSize (700, 804);
        juce::Image larger;
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                larger = grabScreen (editor->getScreenBounds());
                // drawn out to its new corner (the screen behind the window is black)
                return larger.isValid() && larger.getWidth() == editor->getWidth()
                       && larger.getPixelAt (larger.getWidth() - 6, larger.getHeight() - 6).getBrightness() > 0.05f;
            },
            10000));
        ASSERT_EQ (larger.getWidth(), editor->getWidth());
        EXPECT_NEAR (static_cast<double> (editor->getWidth()) / editor->getHeight(), 540.0 / 620.0, 0.02);
        const auto scaledHeader =
            larger.getPixelAt (juce::roundToInt (150.0 * editor->getWidth() / 540.0), juce::roundToInt (30.0 * editor->getHeight() / 620.0));
        EXPECT_NEAR (scaledHeader.getBrightness(), background.getBrightness(), 0.08f);
    }
}

TEST (Vst3Host, AMidiFileDroppedOnTheEditorBecomesCuesThatDragOutAsTheWav)
{
    HostedEditor hosted;
    ASSERT_NE (hosted.editor, nullptr);
    auto& editor = hosted.editor;
    auto& plugin = hosted.plugin;
    const auto origin = editor->getScreenPosition();
    const auto wave = EditorLayout::compute (540, 620, false, false, 20).waveform.translated (origin.x, origin.y);
    // The empty waveform well, once the window is on the screen.
    const auto idle = screenOf ("editor-work-idle", BarReadingMode::Standard);
    EXPECT_TRUE (
        pumpUntil ([&] { return closeColours (grabScreen (editor->getScreenBounds()).getPixelAt (150, 30), idle.getPixelAt (150, 30)); }, 10000));
    const auto empty = grabScreen (wave);

    // The file manager drops the exported song on the window.
    ASSERT_TRUE (dropFilesAt ({ exampleSong.getFullPathName() }, editor->getScreenBounds().getCentre(), [] { pumpFor (5); }));

    // The export notice opens over the editor; "Continue Import" is its right-hand button.
    juce::Rectangle<int> notice;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            for (const auto& w : topLevelWindows())
                if (w.getWidth() == 392)
                    notice = w;
            return ! notice.isEmpty();
        },
        5000));
    clickAt ({ notice.getX() + 20 + 170 + 12 + 85, notice.getBottom() - 8 - 18 });

    // The cues are generated and the waveform appears.
    juce::File output;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            juce::MemoryBlock block;
            plugin->getStateInformation (block);
            const auto path = juce::JSON::parse (pluginStateText (block)).getProperty ("outputWav", {}).toString();
            output = path.isNotEmpty() ? juce::File (path) : juce::File();
            return output.existsAsFile() && output.getSize() > 44;
        },
        30000));
    // The preview loads and the waveform is revealed.
    auto changedPixels = [&]
    {
        const auto shown = grabScreen (wave);
        int changed = 0;
        for (int y = 0; y < wave.getHeight(); ++y)
            for (int x = 0; x < wave.getWidth(); ++x)
                if (std::abs (shown.getPixelAt (x, y).getBrightness() - empty.getPixelAt (x, y).getBrightness()) > 0.05f)
                    ++changed;
        return changed;
    };
    // (shown, and unchanged over 300 ms: the one-second reveal has ended and the view
    // takes drags)
    int lastCount = -1, unchangedChecks = 0;
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto count = changedPixels();
            unchangedChecks = count == lastCount ? unchangedChecks + 1 : 0;
            lastCount = count;
            if (unchangedChecks >= 3 && count > wave.getWidth() * wave.getHeight() / 50)
                return true;
            pumpFor (100);
            return false;
        },
        15000))
        << "the waveform did not appear";

    // Dragging the waveform out hands over a copy of the output, byte for byte.
    const auto dragFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tollbell");
    for (const auto& f : dragFolder.findChildFiles (juce::File::findFiles, false, "drag_*"))
        f.deleteFile();
    pressAt (wave.getCentre());
    pumpFor (100);
    for (int step = 1; step <= 6; ++step)
    {
        moveTo (wave.getCentre() + juce::Point<int> (step * 5, 0));
        pumpFor (40);
    }
    pumpFor (300);
    release();
    pumpUntil ([&] { return ! dragFolder.findChildFiles (juce::File::findFiles, false, "drag_*").isEmpty(); }, 5000);
    const auto copies = dragFolder.findChildFiles (juce::File::findFiles, false, "drag_*");
    ASSERT_EQ (copies.size(), 1);
    juce::MemoryBlock copied, original;
    copies[0].loadFileAsData (copied);
    output.loadFileAsData (original);
    EXPECT_TRUE (copied == original);
}

namespace
{
// Whether a window holding the editor at its initial size (plus the Standalone's title bar)
// appears within 15 s.
bool standaloneWindowShows()
{
    return pumpUntil (
        []
        {
            for (const auto& w : topLevelWindows())
                if (w.getWidth() >= 540 && w.getHeight() >= 620 && w.getWidth() < 700)
                    return true;
            return false;
        },
        15000);
}
// One drag of the example song from a fresh drag source of a real toolkit
// (tests/lv2/*-drag-source.py), moved by xdotool onto `to`: what the toolkit said, a line a
// step ("ready", then "ended" for a drop the target took). `answer` runs after the drop (the
// import's notice a taken drop opens is answered there, so the next drop is taken).
juce::String dragWithToolkit (const juce::File& source, juce::Point<int> to, const std::function<void()>& answer)
{
    // The source's lines are read on a thread of their own: reading a pipe waits.
    FILE* drag = popen ((source.getFullPathName() + " file://" + exampleSong.getFullPathName() + " 0 0").toRawUTF8(), "r");
    if (drag == nullptr)
        return "no source";
    std::atomic<int> lines { 0 };
    std::mutex lock;
    juce::String said;
    std::thread reader (
        [&]
        {
            char line[256] = {};
            while (std::fgets (line, sizeof (line), drag) != nullptr)
            {
                const std::lock_guard<std::mutex> guard (lock);
                said += line;
                ++lines;
            }
        });
    pumpUntil ([&] { return lines.load() >= 1; }, 10000);
    // Slow enough for a loaded machine: the toolkit sees the press, the drag past its
    // threshold, and the target's answer before the release.
    const auto path = "xdotool mousemove 60 60 sleep 0.3 mousedown 1 sleep 0.3 mousemove 70 70 sleep 0.3 mousemove 80 80 sleep 0.3 mousemove "
                      + juce::String (to.x - 20) + " " + juce::String (to.y - 20) + " sleep 1 mousemove " + juce::String (to.x) + " "
                      + juce::String (to.y) + " sleep 1.5 mouseup 1";
    juce::ChildProcess pointer;
    if (pointer.start (juce::StringArray::fromTokens (path, false)))
        pumpUntil ([&] { return lines.load() >= 2; }, 40000);
    reader.join();
    pclose (drag);
    answer();
    const std::lock_guard<std::mutex> guard (lock);
    return said;
}

// Each real toolkit's drag onto `to` ends taken; a drag a toolkit missed under load (its
// synthetic pointer events) is tried again, twice at most.
void expectToolkitDragsTaken (juce::Point<int> to, const std::function<void()>& answer)
{
    for (const auto* toolkit : { "gtk-drag-source.py", "qt-drag-source.py" })
    {
        SCOPED_TRACE (toolkit);
        const auto source = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("tests/lv2").getChildFile (toolkit);
        juce::String said;
        for (int attempt = 0; attempt < 3 && ! said.contains ("ready\nended"); ++attempt)
            said = dragWithToolkit (source, to, answer);
        EXPECT_TRUE (said.contains ("ready\nended")) << said;
    }
}
} // namespace

TEST (Standalone, TheProgramOpensTheEditorInAWindow)
{
    const juce::File program (TOLLBELL_STANDALONE);
    ASSERT_TRUE (program.existsAsFile());
    const auto before = topLevelWindows().size();
    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (program.getFullPathName(), 0));
    const bool shown = standaloneWindowShows();
    EXPECT_TRUE (shown) << before << " windows before";
    EXPECT_TRUE (standalone.isRunning());
    standalone.kill();
}

// A settings file whose saved state JUCE's decoder would size from a negative count (it
// threw std::bad_alloc at every start until the user deleted the file): the program starts
// with a new project, and the damaged state is gone from the file.
TEST (Standalone, ADamagedSavedStateInItsSettingsDoesNotStopItStarting)
{
    const juce::File program (TOLLBELL_STANDALONE);
    const auto settings = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Tollbell.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"filterState\" val=\"-1.6Ihbk4FYkImH5rWe8A\"/>\n</PROPERTIES>\n"));
    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (program.getFullPathName(), juce::ChildProcess::wantStdErr));
    const bool shown = standaloneWindowShows();
    EXPECT_TRUE (shown);
    // (a window of the last test's program may still be on the screen: the file says when
    // this one has started)
    EXPECT_TRUE (pumpUntil ([&] { return ! settings.loadFileAsString().contains ("-1.6Ihbk4FYkImH5rWe8A"); }, 15000));
    EXPECT_TRUE (standalone.isRunning()) << standalone.readAllProcessOutput();
    standalone.kill();
}

// A file dragged from a GTK3 and from a Qt 5 program (what file managers are), moved by
// xdotool, onto the Standalone's window: each drag ends taken (the toolkit's own word).
TEST (Standalone, AFileDraggedFromGtk3AndQtProgramsIsTaken)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "xdotool is not installed";
    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (juce::File (TOLLBELL_STANDALONE).getFullPathName(), 0));
    ASSERT_TRUE (standaloneWindowShows());
    juce::Rectangle<int> window;
    for (const auto& w : topLevelWindows())
        if (w.getWidth() >= 540 && w.getHeight() >= 620 && w.getWidth() < 700)
            window = w;

    expectToolkitDragsTaken (window.getCentre(),
                             []
                             {
                                 // The import's notice, which a taken drop opens, is answered
                                 // so the next drop is taken.
                                 juce::ChildProcess escape;
                                 if (escape.start (juce::StringArray { "xdotool", "key", "Escape" }))
                                     escape.waitForProcessToFinish (5000);
                                 pumpFor (500);
                             });
    standalone.kill();
}
