// The waveform view, the spinner and the overlays: values in, pixels and files out.
// Message thread, offscreen (software renderer) under Xvfb.
#include "Scenes.h"
#include "preview/GeneratingOverlay.h"
#include "preview/UiSpinner.h"
#include "preview/WaveformView.h"
#include "support/Contrast.h"
#include "support/ScopedUiLanguage.h"
#include "support/SpeechPackFixtures.h"
#include "timeline/MidiTimelineImporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
struct ViewRig
{
    ViewRig()
    {
        wav = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Tollbelled_cue_3.wav");
        const auto bytes = wavBytes ({ burst (48000) });
        wav.replaceWithData (bytes.getData(), bytes.getSize());
        juce::AudioBuffer<float> buffer (1, 48000);
        for (int i = 0; i < 48000; ++i)
            buffer.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
        thumbnail.reset (1, 48000.0, 48000);
        thumbnail.addBlock (0, buffer, 0, 48000);
        view.setSize (400, 100);
        view.setVoiceTag ("female");
        view.setOutputFile (wav);
    }

    juce::MouseEvent dragBy (int pixels, float y = 50.0f)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> down (10.0f, y), at (10.0f + static_cast<float> (pixels), y);
        return {
            source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1, true
        };
    }

    juce::File dragFolder() const { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tollbell"); }

    juce::File wav;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 1 };
    juce::AudioThumbnail thumbnail { 512, formats, cache };
    juce::AudioThumbnail clickThumbnail { 512, formats, cache };
    WaveformView view { thumbnail, {}, {}, &clickThumbnail };
};
} // namespace

TEST (WaveformView, DragCopiesAreFreshByteIdenticalAndNamedForTheRender)
{
    ViewRig rig;
    // The name carries the WAV's modification time to the millisecond.
    const std::chrono::sys_time<std::chrono::milliseconds> modified { std::chrono::milliseconds (1797149316294) };
    std::filesystem::last_write_time (rig.wav.getFullPathName().toStdString(), std::chrono::file_clock::from_sys (modified));
    const auto name = WaveformView::dragFileName (rig.wav, "female");
    EXPECT_EQ (name, "drag_Tollbelled_cue_3_female_t1797149316294.wav");
    EXPECT_TRUE (WaveformView::dragFileName (juce::File ("/x/.wav"), {}).startsWith ("drag_export_t"));

    rig.dragFolder().getChildFile (name).deleteFile();
    rig.view.mouseDown (rig.dragBy (0));
    rig.view.mouseDrag (rig.dragBy (7)); // below the threshold: nothing
    EXPECT_FALSE (rig.dragFolder().getChildFile (name).exists());
    rig.view.mouseDrag (rig.dragBy (8)); // the drag copy exists before the system drag starts
    const auto copy = rig.dragFolder().getChildFile (name);
    ASSERT_TRUE (copy.existsAsFile());
    juce::MemoryBlock original, copied;
    rig.wav.loadFileAsData (original);
    copy.loadFileAsData (copied);
    EXPECT_TRUE (original == copied);

    // A second drag makes its copy afresh.
    copy.replaceWithText ("stale");
    rig.view.mouseUp (rig.dragBy (8));
    rig.view.mouseDown (rig.dragBy (0));
    rig.view.mouseDrag (rig.dragBy (12));
    copied.reset(); // loading appends
    copy.loadFileAsData (copied);
    EXPECT_TRUE (original == copied);
}

// The click's own WAV is a second row under the cues': shown only while its file is there
// and its waveform loaded, dragged out from that row (its copy named as the cues' are), with
// a mute of its own; the cues keep the rest of the view and their hint.
TEST (WaveformView, TheClickHasARowOfItsOwnDraggedOutAndMutedThere)
{
    ViewRig rig;
    const auto click = rig.wav.getSiblingFile ("Tollbelled_click_3.wav");
    auto clickSamples = burst (48000);
    std::fill (clickSamples.begin() + 4800, clickSamples.end(), 0.0f);
    const auto bytes = wavBytes ({ clickSamples });
    click.replaceWithData (bytes.getData(), bytes.getSize());
    bool mutedSaid = false;
    int said = 0;
    rig.view.onClickMuteChanged = [&] (bool muted)
    {
        mutedSaid = muted;
        ++said;
    };

    // No row: no file named, or its waveform not loaded.
    rig.view.showLoadedWaveform();
    EXPECT_FALSE (rig.view.showsClickRow());
    rig.view.setClickFile (click);
    EXPECT_FALSE (rig.view.showsClickRow());
    EXPECT_EQ (rig.view.cueRow(), rig.view.getLocalBounds().withTrimmedTop (rig.view.hintRowHeight()));
    EXPECT_EQ (rig.view.sourceAt ({ 10.0f, 95.0f }), rig.wav);

    juce::AudioBuffer<float> ticks (1, 48000);
    ticks.clear();
    for (int i = 0; i < 4800; ++i) // half-way: clear of the row's name at its left
        ticks.setSample (0, 24000 + i, 0.8f * std::sin (static_cast<float> (i) * 0.2f));
    rig.clickThumbnail.reset (1, 48000.0, 48000);
    rig.clickThumbnail.addBlock (0, ticks, 0, 48000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the waveform's change reaches the view
    ASSERT_TRUE (rig.view.showsClickRow());
    const auto row = rig.view.clickRow(), cues = rig.view.cueRow();
    EXPECT_EQ (row.getBottom(), 100);
    EXPECT_EQ (cues.getBottom(), row.getY());
    EXPECT_GE (row.getHeight(), 22);
    EXPECT_GT (cues.getHeight(), row.getHeight());
    EXPECT_LE (rig.view.hintStrip().getBottom(), cues.getY()); // above the waveform, never over it
    EXPECT_TRUE (rig.view.clickMuteButton().isVisible());
    EXPECT_TRUE (row.contains (rig.view.clickMuteButton().getBounds()));
    // At the smallest and the largest window's sizes too, in both languages: the hint stays on
    // the cues' row and the mute on the click's.
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
        for (const auto& [width, height, scale] : { std::tuple { 357, 84, 0.75f }, std::tuple { 833, 196, 1.75f } })
        {
            ScopedUiLanguage guard (language);
            rig.view.setScale (scale);
            rig.view.setSize (width, height);
            SCOPED_TRACE (juce::String (width) + "x" + juce::String (height));
            EXPECT_TRUE (rig.view.getLocalBounds().reduced (2).contains (rig.view.hintStrip()));
            EXPECT_FALSE (rig.view.cueRow().intersects (rig.view.hintStrip()));
            EXPECT_GE (rig.view.hintStrip().getHeight(), juce::roundToInt (rig.view.hintFont().getHeight()));
            EXPECT_TRUE (rig.view.clickRow().contains (rig.view.clickMuteButton().getBounds()));
            EXPECT_GE (rig.view.clickMuteButton().getHeight(), 12);
        }
    rig.view.setScale (1.0f);
    rig.view.setSize (400, 100);

    // Each row drags its own file; the copy's name follows the same rule.
    const auto clickCopy = rig.dragFolder().getChildFile (WaveformView::dragFileName (click, "female"));
    const auto cueCopy = rig.dragFolder().getChildFile (WaveformView::dragFileName (rig.wav, "female"));
    EXPECT_TRUE (clickCopy.getFileName().startsWith ("drag_Tollbelled_click_3_female_t"));
    clickCopy.deleteFile();
    cueCopy.deleteFile();
    const float inRow = static_cast<float> (row.getCentreY()), inCues = static_cast<float> (cues.getCentreY());
    rig.view.mouseDown (rig.dragBy (0, inRow));
    rig.view.mouseDrag (rig.dragBy (10, inRow));
    rig.view.mouseUp (rig.dragBy (10, inRow));
    ASSERT_TRUE (clickCopy.existsAsFile());
    EXPECT_FALSE (cueCopy.exists());
    juce::MemoryBlock original, copied;
    click.loadFileAsData (original);
    clickCopy.loadFileAsData (copied);
    EXPECT_TRUE (original == copied);
    rig.view.mouseDown (rig.dragBy (0, inCues));
    rig.view.mouseDrag (rig.dragBy (10, inCues));
    EXPECT_TRUE (cueCopy.existsAsFile());

    // Its mute says what the user chose; what the owner pushes back says nothing.
    rig.view.clickMuteButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (said, 1);
    EXPECT_TRUE (mutedSaid);
    rig.view.setClickMuted (false);
    EXPECT_FALSE (rig.view.clickMuteButton().getToggleState());
    EXPECT_EQ (said, 1);

    // Drawn: the ticks in the row, the row's name beside its mute.
    const auto shot = rig.view.createComponentSnapshot (rig.view.getLocalBounds(), true, 1.0f);
    const auto ink = themePaletteFor (BarReadingMode::Standard).accent;
    bool tickDrawn = false;
    for (int y = row.getY() + 2; y < row.getBottom() - 2 && ! tickDrawn; ++y)
        for (int x = 190; x < 250 && ! tickDrawn; ++x)
            tickDrawn = shot.getPixelAt (x, y) == ink.withAlpha (1.0f);
    EXPECT_TRUE (tickDrawn);

    // The click turned off: its file goes and the preview's reload clears its waveform; the
    // row goes with it.
    click.deleteFile();
    rig.clickThumbnail.clear();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (rig.view.showsClickRow());
    EXPECT_FALSE (rig.view.clickMuteButton().isVisible());
    EXPECT_EQ (rig.view.cueRow(), rig.view.getLocalBounds().withTrimmedTop (rig.view.hintRowHeight()));
}

TEST (WaveformView, NoDragWhileLoadingOrWithoutAWav)
{
    ViewRig rig;
    const auto copy = rig.dragFolder().getChildFile (WaveformView::dragFileName (rig.wav, "female"));
    copy.deleteFile();

    rig.view.startLoading();
    rig.view.mouseDown (rig.dragBy (0));
    rig.view.mouseDrag (rig.dragBy (20));
    EXPECT_FALSE (copy.exists());
    rig.view.endLoadingWithoutWaveform();

    rig.wav.deleteFile(); // removed behind the view's back
    rig.view.mouseDown (rig.dragBy (0));
    rig.view.mouseDrag (rig.dragBy (20));
    EXPECT_EQ (rig.view.prepareDragFile(), juce::File());
    EXPECT_FALSE (copy.exists());
    const auto image = rig.view.createComponentSnapshot (rig.view.getLocalBounds()); // paints without a file
    EXPECT_TRUE (image.isValid());
}

// The hint sits in a row of its own above the waveform, and reads at 4.5:1 there, whatever
// the theme, language and size (the smallest window's view included).
TEST (WaveformView, TheHintReadsOnItsStripAtEverySize)
{
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
        for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
            for (const auto& [width, height, scale] :
                 { std::tuple { 357, 84, 0.75f }, std::tuple { 476, 112, 1.0f }, std::tuple { 833, 196, 1.75f } })
            {
                ScopedUiLanguage guard (language);
                ViewRig rig;
                rig.view.setPalette (themePaletteFor (mode));
                rig.view.setScale (scale);
                rig.view.setSize (width, height);
                rig.view.showLoadedWaveform();
                const auto strip = rig.view.hintStrip();
                SCOPED_TRACE (rig.view.hintText() + " " + strip.toString());
                EXPECT_TRUE (rig.view.getLocalBounds().reduced (2).contains (strip));
                EXPECT_FALSE (rig.view.cueRow().intersects (strip)); // a row of its own: no peak under the text
                EXPECT_GE (strip.getHeight(), juce::roundToInt (rig.view.hintFont().getHeight()));

                const auto shot = rig.view.createComponentSnapshot (rig.view.getLocalBounds(), true, 1.0f);
                const auto behind = backgroundOf (shot, strip.reduced (2));
                EXPECT_GE (contrast (themePaletteFor (mode).textSecondary, behind), 4.5) << behind.toString();
                // Somewhere on the strip the text is drawn in its colour.
                bool inked = false;
                for (int y = strip.getY(); y < strip.getBottom() && ! inked; ++y)
                    for (int x = strip.getX(); x < strip.getRight() && ! inked; ++x)
                        inked = contrast (shot.getPixelAt (x, y), behind) >= 4.5;
                EXPECT_TRUE (inked);
            }
}

TEST (WaveformView, PlayPositionRepaintsOnlyItsStrip)
{
    ViewRig rig;
    rig.view.setPlayPosition (0.25);
    EXPECT_LE (rig.view.getLastPlayPositionRepaint().getWidth(), 5);
    rig.view.setPlayPosition (0.26);
    const auto strip = rig.view.getLastPlayPositionRepaint();
    EXPECT_LE (strip.getWidth(), 5 + (rig.view.playPositionX (0.26) - rig.view.playPositionX (0.25)));
    EXPECT_EQ (strip.getHeight(), 100);
    EXPECT_LT (strip.getWidth() * strip.getHeight(), 400 * 100 / 20); // a strip, not the view
}

TEST (WaveformView, ScreensShowThePlayLineAndTheCuesWhereTheRenderPutThem)
{
    const auto* scene = screens::findScene ("waveform");
    ASSERT_NE (scene, nullptr);
    const auto image = screens::render (*scene, BarReadingMode::Standard, screens::Language::English, 1.0f);
    const auto background = themePaletteFor (BarReadingMode::Standard).panelInset;
    // Ink below the hint's row and away from the centre line (silence draws a one-pixel line
    // there, found in the quiet end of bar 1).
    const int waveformTop = 28;
    int centre = image.getHeight() / 2;
    auto columnHasInk = [&] (int x, juce::Colour than)
    {
        for (int y = waveformTop; y < image.getHeight() - 30; ++y)
            if (std::abs (y - centre) > 3 && image.getPixelAt (x, y) != than)
                return true;
        return false;
    };

    // The example song: 48,000 samples of pickup, then 2-second bars at 120 bpm for bars
    // 1-8 (the scene puts the play line at bar 5's start).
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    const auto timeline = *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline;
    const double length = static_cast<double> (timeline.totalSamples) / 48000.0;
    auto xOf = [&] (double seconds) { return 2 + juce::roundToInt (seconds / length * (image.getWidth() - 4 - 1)); };

    const int quietX = xOf (static_cast<double> (timeline.barBeatToSample (1, 1.0)) / 48000.0 + 1.6);
    for (int y = waveformTop; y < image.getHeight(); ++y)
        if (image.getPixelAt (quietX, y) != background)
        {
            centre = y;
            break;
        }

    const int playX = xOf (static_cast<double> (timeline.barBeatToSample (5, 1.0)) / 48000.0);
    const int lineY = image.getHeight() - 5;                           // under the waveform, where nothing else is drawn
    EXPECT_GT (image.getPixelAt (playX, lineY).getBrightness(), 0.8f); // the line is white, over the waveform
    EXPECT_LT (image.getPixelAt (playX + 3, lineY).getBrightness(), 0.2f);

    for (int bar : { 1, 2, 3, 6, 7 })
    {
        const double start = static_cast<double> (timeline.barBeatToSample (bar, 1.0)) / 48000.0;
        EXPECT_TRUE (columnHasInk (xOf (start) + 1, background)) << "bar " << bar << " has no cue at its start";
        EXPECT_FALSE (columnHasInk (xOf (start + 1.6), background)) << "bar " << bar << " sounds late in the bar";
    }

    // The waveform is drawn at full strength in both themes (the military grid's alpha once
    // carried into it): where the first cue sounds, the centre row is the waveform colour.
    for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
    {
        const auto themed = screens::render (*scene, mode, screens::Language::English, 1.0f);
        const auto ink = themePaletteFor (mode).accentAlt;
        const auto x = xOf (static_cast<double> (timeline.barBeatToSample (1, 1.0)) / 48000.0) + 2;
        const auto drawn = themed.getPixelAt (x, themed.getHeight() / 2);
        EXPECT_LE (
            std::abs (drawn.getRed() - ink.getRed()) + std::abs (drawn.getGreen() - ink.getGreen()) + std::abs (drawn.getBlue() - ink.getBlue()), 12)
            << drawn.toString() << " is not " << ink.toString();
    }
}

TEST (Overlays, SpinnerGeometryAndTheLitArc)
{
    EXPECT_NEAR (UiSpinner::radiusFor ({ 0, 0, 100, 60 }), 22.8f, 1e-4f);
    EXPECT_NEAR (UiSpinner::baseWidthFor (1.0f, 58.0f), 3.19f, 1e-4f);
    EXPECT_FLOAT_EQ (UiSpinner::baseWidthFor (1.0f, 30.0f), 2.5f);

    const auto palette = themePaletteFor (BarReadingMode::Tactical);
    GeneratingOverlay overlay;
    overlay.setPalette (palette);
    overlay.setSize (200, 200);
    const auto dimmedOnly = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
    overlay.setSpinnerArea ({ 50, 50, 100, 100 });
    overlay.setSpinnerPhase (0.0f);
    const auto spinning = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);

    // Angle 0 is 12 o'clock; the arc runs clockwise: a point at 3 o'clock on the radius is lit.
    const juce::Point<int> threeOClock (100 + juce::roundToInt (0.38f * 100.0f), 100);
    const auto lit = spinning.getPixelAt (threeOClock.x, threeOClock.y);
    EXPECT_GT (lit.getGreen(), 200) << lit.toDisplayString (true);
    EXPECT_EQ (dimmedOnly.getPixelAt (threeOClock.x, threeOClock.y), dimmedOnly.getPixelAt (5, 5)); // no spinner: only the dimming
}
