// The editor window: its layout at any size, and controls that drive the processor and
// follow it. Message thread with a real message loop, under Xvfb.
#include "cues/ProjectOutputPaths.h"
#include "editor/ConfirmDialog.h"
#include "editor/EditorLayout.h"
#include "editor/PluginEditor.h"
#include "editor/SettingsPanel.h"
#include "editor/StatusIndicator.h"
#include "locale/UiLocale.h"
#include "style/FallbackTypeface.h"
#include "style/UiFonts.h"
#include "support/AllocationCounter.h"
#include "support/Contrast.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedUiLanguage.h"
#include "timeline/HostKind.h"
#include "timeline/MidiTimelineImporter.h"

#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <map>

using namespace tollbell;
using namespace tollbell::test;

TEST (EditorLayout, FollowsTheDesignAtAnySizeAndKeepsEverythingInside)
{
    // The design size, exactly.
    const auto L = EditorLayout::compute (540, 620, false, false, 20);
    EXPECT_EQ (L.title, juce::Rectangle<int> (26, 18, 100, 26));
    EXPECT_EQ (L.tabWell, juce::Rectangle<int> (188, 17, 164, 34));
    EXPECT_EQ (L.workTab, juce::Rectangle<int> (192, 21, 76, 26));
    EXPECT_EQ (L.settingsTab, juce::Rectangle<int> (272, 21, 76, 26));
    EXPECT_EQ (L.mute, juce::Rectangle<int> (486, 18, 28, 28));
    EXPECT_EQ (L.uiLanguage, juce::Rectangle<int> (452, 18, 28, 28));
    EXPECT_EQ (L.statusPanel, juce::Rectangle<int> (24, 66, 492, 190));
    EXPECT_EQ (L.controlWell, juce::Rectangle<int> (24, 266, 492, 98));
    EXPECT_EQ (L.actionRow.getY(), 374);
    EXPECT_EQ (L.waveformWell.getHeight(), 112 + 8);
    EXPECT_EQ (L.settingsPage, juce::Rectangle<int> (12, 66, 516, 542));

    for (const auto& [w, h] : { std::pair { 405, 465 }, std::pair { 540, 620 }, std::pair { 700, 804 }, std::pair { 945, 1085 } })
    {
        SCOPED_TRACE (std::to_string (w) + "x" + std::to_string (h));
        for (bool military : { false, true })
            for (bool chinese : { false, true })
            {
                const auto layout = EditorLayout::compute (w, h, military, chinese, juce::roundToInt (20.0f * static_cast<float> (h) / 620.0f));
                const juce::Rectangle<int> window (0, 0, w, h);
                const juce::Rectangle<int> parts[] = { layout.title,       layout.tabWell,   layout.mute,     layout.uiLanguage,   layout.statusPanel,
                                                       layout.controlWell, layout.actionRow, layout.generate, layout.waveformWell, layout.footer };
                for (const auto& part : parts)
                    EXPECT_TRUE (window.contains (part)) << part.toString();
                // The body's parts follow one another without overlapping.
                EXPECT_LE (layout.statusPanel.getBottom(), layout.controlWell.getY());
                EXPECT_LE (layout.controlWell.getBottom(), layout.actionRow.getY());
                EXPECT_LE (layout.actionRow.getBottom(), layout.waveformWell.getY());
                EXPECT_LE (layout.waveformWell.getBottom(), layout.footer.getY());
                EXPECT_LE (layout.startGroup.getRight(), layout.generate.getX());
                EXPECT_LE (layout.generate.getRight(), layout.endGroup.getX());
                EXPECT_FALSE (layout.workTab.intersects (layout.settingsTab));
                EXPECT_NEAR (layout.fontScale, std::max (static_cast<float> (h) / 620.0f, 0.75f), 1e-6f);
            }
    }
}

// The largest window fits the screen's work area with a host's frame around it, keeps the
// window's proportions, and is never below the smallest; the editor applies it once a host
// window holds it (a window made larger than the screen allows shrinks to it), so its
// resize corner stays on the screen.
TEST (EditorLayout, TheLargestWindowFitsTheScreen)
{
    struct Case
    {
        juce::Rectangle<int> workArea;
        juce::Point<int> largest;
    };
    const Case cases[] = {
        { { 0, 0, 2560, 1440 }, { 945, 1085 } }, // room for the largest design size
        { { 0, 0, 1920, 1080 }, { 801, 919 } },  // 1080 - 160 = 920 px of room
        { { 0, 0, 1280, 1000 }, { 731, 839 } },  // the screen where the corner went off it
        { { 0, 24, 1366, 744 }, { 508, 583 } },  // a laptop with a top panel
        { { 0, 0, 1366, 768 }, { 529, 607 } },   // the same laptop without one
        { { 0, 0, 1024, 600 }, { 405, 465 } },   // a netbook: the smallest fits
        { { 0, 0, 800, 480 }, { 405, 465 } },    // never below the smallest
    };
    for (const auto& c : cases)
    {
        const auto largest = EditorLayout::largestSizeWithin (c.workArea);
        EXPECT_EQ (largest, c.largest) << c.workArea.toString();
        EXPECT_LE (largest.x, EditorLayout::maxWidth);
        EXPECT_NEAR (static_cast<double> (largest.x) / largest.y, 540.0 / 620.0, 0.003) << c.workArea.toString();
    }
}

TEST (Editor, OnAScreenItsLargestSizeFitsThatScreen)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    base->setSize (EditorLayout::maxWidth, EditorLayout::maxHeight);
    base->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (base->getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto expected = EditorLayout::largestSizeWithin (display->userArea);
    ASSERT_NE (base->getConstrainer(), nullptr);
    EXPECT_EQ (base->getConstrainer()->getMaximumWidth(), expected.x);
    EXPECT_EQ (base->getConstrainer()->getMaximumHeight(), expected.y);
    EXPECT_LE (base->getHeight() + EditorLayout::hostFrameHeight,
               std::max (display->userArea.getHeight(), EditorLayout::minHeight + EditorLayout::hostFrameHeight));
    base->removeFromDesktop();
}

// A host whose window takes the editor's size when it attaches the editor as the smallest
// it may be, and follows the editor growing (Ardour's, measured): the host reads the smallest
// size, then the editor takes its opening size, and its corner resizes it both ways between
// the smallest size and the largest the screen holds. Every other host meets the editor at
// its opening size.
TEST (Editor, InAHostThatKeepsTheAttachedSizeTheCornerStillResizesBothWays)
{
    const auto ardour = linuxHostFor ("/usr/lib/ardour7/ardour-7.3.0~ds0", "VST3");
    ASSERT_TRUE (ardour && ardour->windowNeverBelowAttachedSize);
    for (const bool keepsAttachedSize : { true, false })
    {
        SCOPED_TRACE (keepsAttachedSize);
        TollbellAudioProcessor processor (keepsAttachedSize ? *ardour : HostTraits::of (HostKind::Generic));
        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
        base->addToDesktop (0);
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (base->getScreenBounds());
        ASSERT_NE (display, nullptr);
        const auto largest = EditorLayout::largestSizeWithin (display->userArea);
        const auto opening = juce::Point<int> (std::min (EditorLayout::designWidth, largest.x), std::min (EditorLayout::designHeight, largest.y));
        // What the host reads as it attaches the editor.
        EXPECT_EQ (base->getWidth(), keepsAttachedSize ? EditorLayout::minWidth : opening.x);
        EXPECT_EQ (base->getHeight(), keepsAttachedSize ? EditorLayout::minHeight : opening.y);
        pumpFor (50);
        EXPECT_EQ (juce::Point<int> (base->getWidth(), base->getHeight()), opening);
        // The corner: as small and as large as it goes, keeping the proportions.
        auto* corner = base->getConstrainer();
        ASSERT_NE (corner, nullptr);
        corner->setBoundsForComponent (base.get(), base->getBounds().withSize (100, 100), false, false, true, true);
        EXPECT_EQ (juce::Point<int> (base->getWidth(), base->getHeight()), juce::Point<int> (EditorLayout::minWidth, EditorLayout::minHeight));
        corner->setBoundsForComponent (base.get(), base->getBounds().withSize (3000, 3000), false, false, true, true);
        EXPECT_EQ (base->getWidth(), largest.x);
        EXPECT_NEAR (base->getHeight(), largest.y, 1);
        base->removeFromDesktop();
    }
}

TEST (Editor, ControlsDriveTheProcessorAndFollowIt)
{
    EnglishUi english;
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.prepareToPlay (48000.0, 512);
    processor.setBarReadingMode (BarReadingMode::Tactical); // stored in the project before the window opens
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);

    // Opening the window keeps the session's settings and shows them.
    EXPECT_EQ (processor.getWorkflowSnapshot().render.mode, BarReadingMode::Tactical);
    EXPECT_EQ (widget<juce::ComboBox> (editor, "readingMode").getSelectedId(), 2);
    EXPECT_EQ (editor.getPalette().theme, UiVisualTheme::Military);
    EXPECT_EQ (editor.getWidth(), 540);
    EXPECT_EQ (widget<juce::Label> (editor, "ledDisplay").getText(), "Not Ready");
    EXPECT_FALSE (widget<juce::TextButton> (editor, "generate").isEnabled()); // nothing to generate from yet

    // The reading mode switches the session and the theme.
    widget<juce::ComboBox> (editor, "readingMode").setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.getWorkflowSnapshot().render.mode, BarReadingMode::Standard);
    EXPECT_EQ (editor.getPalette().theme, UiVisualTheme::Airport);

    // Toggles reach the session's options.
    widget<juce::ToggleButton> (editor, "tempoPreview").setToggleState (false, juce::sendNotificationSync);
    widget<juce::ToggleButton> (editor, "tempoPreview").onClick();
    EXPECT_FALSE (processor.getWorkflowSnapshot().render.previews.announceTempoPreview);
    widget<juce::ToggleButton> (editor, "barCues").setToggleState (false, juce::sendNotificationSync);
    widget<juce::ToggleButton> (editor, "barCues").onClick();
    EXPECT_FALSE (processor.getWorkflowSnapshot().render.bars.announceBars);
    widget<juce::ToggleButton> (editor, "mute").setToggleState (true, juce::dontSendNotification);
    widget<juce::ToggleButton> (editor, "mute").onClick();
    EXPECT_TRUE (processor.getWorkflowSnapshot().previewMuted);

    // A MIDI import done through the processor shows on the next ticks, and Generate and
    // Clear come alive once the generation it started has ended.
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    ASSERT_TRUE (pumpUntil (
        [&] { return widget<juce::TextButton> (editor, "generate").isEnabled() && processor.getWorkflowSnapshot().state == WorkflowState::Ready; },
        20000));
    EXPECT_TRUE (widget<juce::TextButton> (editor, "clear").isEnabled());
    EXPECT_EQ (widget<juce::Label> (editor, "ledDisplay").getText(), "Ready");
    EXPECT_EQ (widget<juce::Label> (editor, "statusMessage").getText(), "Generation complete — press play");

    // Switching the UI language re-words what is on screen, the status message too (the
    // announcement language is the user's own here, so it does not follow and regenerate).
    processor.setAnnouncementLanguageOverride (true);
    {
        ChineseUi chinese;
        editor.refreshLocalizedUi();
        EXPECT_EQ (widget<juce::Label> (editor, "statusMessage").getText(), u ("生成完成，请播放"));
        EXPECT_EQ (widget<juce::TextButton> (editor, "workTab").getButtonText(), u ("工作"));
        EXPECT_EQ (widget<juce::Label> (editor, "ledDisplay").getText(), u ("已就绪"));
    }

    // Clear empties the session.
    widget<juce::TextButton> (editor, "clear").onClick();
    ASSERT_TRUE (settle (processor));
    EXPECT_FALSE (processor.getAnalysis().timeline.isValid());
    base.reset(); // closing the window leaves a usable instance
    EXPECT_FALSE (processor.isAsyncSuspended());
}

TEST (Editor, AnIdleTickCostsNothing)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
    editor.refreshFromProcessor();
    pumpFor (100);

    size_t allocations = 0;
    {
        ScopedAllocationCounter counter;
        for (int i = 0; i < 10; ++i)
            editor.refreshFromProcessor (true);
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0u); // nothing changed: no text built, nothing repainted
}

TEST (Editor, ClosingMidWorkLeavesNoCallbackAndAUsableInstance)
{
    EnglishUi english;
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.prepareToPlay (48000.0, 512);
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    ASSERT_TRUE (pumpUntil ([&] { return processor.getWorkflowSnapshot().state == WorkflowState::Ready; }, 20000));

    bool continued = false, answered = false;
    {
        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
        auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
        widget<juce::TextButton> (editor, "generate").onClick(); // a generation runs...
        editor.beginAsyncBusy();                                 // ...a busy phase...
        editor.endAsyncBusy ([&continued] { continued = true; });
        ConfirmDialog::showOkCancel (&editor, editor.getPalette(), 1.0f, "Replace", "Sure?", "OK", "Cancel", [&answered] (bool) { answered = true; });
    } // ...and a dialog is open when the window closes
    pumpFor (600);
    EXPECT_FALSE (continued);
    EXPECT_FALSE (answered);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The instance is usable: not stuck generating, and a new generation runs to the end.
    const auto state = processor.getWorkflowSnapshot().state;
    EXPECT_TRUE (state == WorkflowState::Recorded || state == WorkflowState::Ready) << workflowStateName (state);
    processor.startSpeechGeneration();
    EXPECT_TRUE (pumpUntil ([&] { return processor.getWorkflowSnapshot().state == WorkflowState::Ready && processor.isPreviewReady(); }, 20000));
}

TEST (Editor, AGenerationLocksTheControlsUntilItEnds)
{
    EnglishUi english;
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.prepareToPlay (48000.0, 512);
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);

    processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    editor.refreshFromProcessor();
    ASSERT_EQ (processor.getWorkflowSnapshot().state, WorkflowState::Generating);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &widget<juce::TextButton> (editor, "generate"), &widget<juce::TextButton> (editor, "clear"),
                                                   &widget<juce::TextButton> (editor, "workTab"), &widget<juce::TextButton> (editor, "settingsTab"),
                                                   &widget<juce::ComboBox> (editor, "readingMode"), &widget<juce::ToggleButton> (editor, "barCues"),
                                                   &widget<juce::ToggleButton> (editor, "customStart") })
        EXPECT_FALSE (c->isEnabled()) << c->getName();
    EXPECT_TRUE (widget<GeneratingOverlay> (editor, "busyOverlay").isVisible());
    EXPECT_TRUE (widget<juce::Label> (editor, "ledDisplay").getText().isEmpty()); // the spinner takes the bar display's place

    // A mode change attempted meanwhile snaps back and leaves the session alone.
    widget<juce::ComboBox> (editor, "readingMode").setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (widget<juce::ComboBox> (editor, "readingMode").getSelectedId(), 1);
    EXPECT_EQ (processor.getWorkflowSnapshot().render.mode, BarReadingMode::Standard);

    ASSERT_TRUE (pumpUntil ([&] { return widget<juce::TextButton> (editor, "generate").isEnabled(); }, 20000));
    EXPECT_FALSE (widget<GeneratingOverlay> (editor, "busyOverlay").isVisible());
    EXPECT_TRUE (widget<juce::ComboBox> (editor, "readingMode").isEnabled());
}

namespace
{
// An instance with its editor open and a host play head, the example song imported and its
// cues generated and loaded.
struct EditorWithTheExampleSong
{
    EditorWithTheExampleSong()
    {
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 512);
        base.reset (processor.createEditor());
        const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
        processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
        ready = waitUntilLoaded();
    }

    bool waitUntilLoaded()
    {
        return pumpUntil (
            [&] { return processor.getWorkflowSnapshot().waveformReady && ! widget<GeneratingOverlay> (editor(), "busyOverlay").isVisible(); },
            20000);
    }

    TollbellAudioProcessorEditor& editor() { return static_cast<TollbellAudioProcessorEditor&> (*base); }

    TollbellAudioProcessor processor { HostKind::Generic };
    FakePlayHead head;
    std::unique_ptr<juce::AudioProcessorEditor> base;
    bool ready = false;
};
} // namespace

TEST (Editor, TheWaveformFollowsWhereTheHostPlays)
{
    EditorWithTheExampleSong t;
    ASSERT_TRUE (t.ready);
    auto& processor = t.processor;
    auto& head = t.head;
    auto& editor = t.editor();

    playBlock (processor, head, playingAt (96000));
    editor.refreshFromProcessor (true);
    ASSERT_TRUE (widget<WaveformView> (editor, "waveform").getPlayPosition().has_value());
    EXPECT_DOUBLE_EQ (*widget<WaveformView> (editor, "waveform").getPlayPosition(), 2.0);

    playBlock (processor, head, playingAt (144000, 48000.0, false)); // stopped: no line
    editor.refreshFromProcessor (true);
    EXPECT_FALSE (widget<WaveformView> (editor, "waveform").getPlayPosition().has_value());
}

// A settings change that does not render by itself takes the WAV away and leaves the state
// the display table reads as "Ready": the Generate button then asks to be pressed, the
// waveform's place says the cues must be made, and the preview is silent, not stale. Once
// generated, all three are as before.
TEST (Editor, CuesOutOfDateAfterASettingsChangeCannotBeMissed)
{
    EnglishUi english;
    EditorWithTheExampleSong t;
    ASSERT_TRUE (t.ready);
    auto& processor = t.processor;
    auto& head = t.head;
    auto& editor = t.editor();
    auto& generate = widget<juce::TextButton> (editor, "generate");
    auto& waveform = widget<WaveformView> (editor, "waveform");
    editor.refreshFromProcessor (true);
    EXPECT_FALSE (StyleProperty::has (generate, StyleProperty::callsForAttention));
    auto loudest = [&]
    {
        const auto out = playBlock (processor, head, playingAt (48000 + 4800));
        return out.getMagnitude (0, 0, out.getNumSamples());
    };
    EXPECT_GT (loudest(), 0.0f); // bar 1's words under the play line

    auto options = processor.getWorkflowSnapshot().render.previews;
    options.announceTempoPreview = ! options.announceTempoPreview;
    processor.setPreviewCueOptions (options);
    playBlock (processor, head, playingAt (0, 48000.0, false)); // the host stopped: the display shows the state
    editor.refreshFromProcessor (true);
    EXPECT_EQ (processor.getWorkflowSnapshot().state, WorkflowState::Recorded);
    EXPECT_EQ (widget<juce::Label> (editor, "ledDisplay").getText(), "Ready"); // the display table's word, kept
    EXPECT_TRUE (StyleProperty::has (generate, StyleProperty::callsForAttention));
    EXPECT_EQ (waveform.emptyText(), "Settings changed: press Generate Cues to hear them");
    EXPECT_EQ (loudest(), 0.0f);
    {
        ChineseUi chinese;
        EXPECT_EQ (waveform.emptyText(), u ("设置已更改：请点击「生成报号」后再播放"));
    }

    generate.onClick();
    ASSERT_TRUE (t.waitUntilLoaded());
    editor.refreshFromProcessor (true);
    EXPECT_FALSE (StyleProperty::has (generate, StyleProperty::callsForAttention));
    EXPECT_GT (loudest(), 0.0f);
}

// The click of its own generated with the cues: the waveform shows its row (its file the one
// beside the cues) and the row's mute is the preview's click mute; turned off, the row goes.
TEST (Editor, TheClickOfItsOwnIsARowOfTheWaveformWithItsMute)
{
    TollbellAudioProcessor processor (HostKind::Generic);
    FakePlayHead head;
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 512);
    ClickTrack::Options click;
    click.enabled = true;
    processor.setClickOptions (click);
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    auto& waveform = widget<WaveformView> (editor, "waveform");
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            editor.refreshFromProcessor (true);
            return processor.getWorkflowSnapshot().waveformReady && waveform.showsClickRow();
        },
        20000));
    EXPECT_EQ (waveform.currentClickFile(), ProjectOutputPaths::clickWavFileBeside (waveform.currentFile()));

    auto& mute = widget<juce::ToggleButton> (editor, "clickMute");
    EXPECT_TRUE (mute.isVisible());
    mute.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return processor.isPreviewClickMuted(); }));
    processor.setPreviewClickMuted (false);
    editor.refreshFromProcessor (true);
    EXPECT_FALSE (mute.getToggleState());

    click.enabled = false;
    processor.setClickOptions (click);
    processor.startSpeechGeneration();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            editor.refreshFromProcessor (true);
            return ! waveform.showsClickRow() && processor.getWorkflowSnapshot().waveformReady;
        },
        20000));
    EXPECT_FALSE (mute.isVisible());
}

TEST (Editor, ANumberBoxKeepsItsFontWhileEdited)
{
    EnglishUi english;
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
    for (auto* slider : { &widget<juce::Slider> (editor, "customStartBar"), &widget<juce::Slider> (editor, "customEndBar") })
    {
        juce::Label* box = nullptr;
        for (auto* child : slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);
        const auto shown = editor.getLookAndFeel().getLabelFont (*box);
        box->showEditor();
        auto* typing = box->getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        EXPECT_FLOAT_EQ (typing->getFont().getHeight(), shown.getHeight());
        EXPECT_EQ (typing->getFont().getTypefacePtr(), shown.getTypefacePtr());
        box->hideEditor (true);
    }

    // Its colours follow the theme whichever theme it was made in.
    for (auto mode : { BarReadingMode::Tactical, BarReadingMode::Standard, BarReadingMode::Tactical })
    {
        widget<juce::ComboBox> (editor, "readingMode").setSelectedId (mode == BarReadingMode::Tactical ? 2 : 1, juce::sendNotificationSync);
        for (auto* child : widget<juce::Slider> (editor, "customStartBar").getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), themePaletteFor (mode).control);
                EXPECT_EQ (label->findColour (juce::Label::textColourId), themePaletteFor (mode).textPrimary);
            }
    }
}

namespace
{
// The labels a window shows (it need not be on the screen for that).
void collectLabels (juce::Component& c, std::vector<juce::Label*>& labels)
{
    if (! c.isVisible())
        return;
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        labels.push_back (label);
    for (auto* child : c.getChildren())
        collectLabels (*child, labels);
}

// Opens an editor on each page in each theme and language, shown as a host shows it, and
// hands it over; `prepare` runs before the page is chosen.
void forEveryPageAndLook (const std::function<void (TollbellAudioProcessorEditor&)>& prepare,
                          const std::function<void (TollbellAudioProcessorEditor&, BarReadingMode, int page)>& check)
{
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
        for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
            for (int page : { 0, 1 })
            {
                ScopedUiLanguage guard (language);
                TollbellAudioProcessor processor (HostKind::Generic);
                processor.prepareToPlay (48000.0, 512);
                processor.setBarReadingMode (mode);
                std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
                auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
                if (prepare)
                    prepare (editor);
                editor.setVisible (true);
                (page == 0 ? widget<juce::TextButton> (editor, "workTab") : widget<juce::TextButton> (editor, "settingsTab")).onClick();
                pumpFor (100);
                check (editor, mode, page);
            }
}
} // namespace

namespace
{
// What `forEveryPageAndLook` prepares: the expanders and the custom bars open, or left closed.
std::function<void (TollbellAudioProcessorEditor&)> openExpandersAndCustomBars (bool open)
{
    return [open] (TollbellAudioProcessorEditor& editor)
    {
        if (! open)
            return;
        for (const char* name : { "reportExpander", "logExpander", "customStart", "customEnd" })
            if (auto* toggle = findWidget<juce::Button> (editor, name))
                toggle->setToggleState (true, juce::sendNotificationSync);
    };
}
} // namespace

// Every text on the Work and Settings pages reads at 4.5:1 against what is drawn behind it
// (3:1 for large text), in both themes and languages, measured on the rendered window's
// pixels: each label as it is drawn (its colour, its alpha, its enabled state, its font:
// small text never reaches its full ink), with the expanders and the custom bars closed
// and open.
TEST (Editor, EveryTextReadsAgainstItsBackground)
{
    for (const bool open : { false, true })
        forEveryPageAndLook (openExpandersAndCustomBars (open),
                             [open] (TollbellAudioProcessorEditor& editor, BarReadingMode mode, int page)
                             {
                                 const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                                 std::vector<juce::Label*> labels;
                                 collectLabels (editor, labels);
                                 int checked = 0;
                                 for (auto* label : labels)
                                 {
                                     if (label->getText().trim().isEmpty() || label->isBeingEdited() || label->getHeight() < 4
                                         || label->findColour (juce::Label::textColourId).isTransparent())
                                         continue; // (a label without ink is painted by its window: the bar display)
                                     const auto area = editor.getLocalArea (label, label->getLocalBounds());
                                     bool shown = editor.getLocalBounds().contains (area);
                                     for (juce::Component* c = label; c != nullptr && c != &editor; c = c->getParentComponent())
                                     {
                                         shown = shown && c->isVisible();
                                         if (auto* viewport = dynamic_cast<juce::Viewport*> (c))
                                             shown = shown && editor.getLocalArea (viewport, viewport->getLocalBounds()).contains (area);
                                     }
                                     if (! shown)
                                         continue; // hidden, or scrolled out of the page's view
                                     ++checked;
                                     const bool large = label->getFont().getHeight() >= 24.0f;
                                     EXPECT_GE (inkContrast (image, area), large ? 3.0 : 4.5)
                                         << "\"" << label->getText() << "\", " << (mode == BarReadingMode::Tactical ? "military" : "airport")
                                         << ", page " << page << (open ? ", open" : ", closed");
                                 }
                                 EXPECT_GT (checked, page == 0 ? 12 : 4);
                             });
}

namespace
{
// The Han characters a window draws: the height of the font each is drawn in, in pixels, as
// the renderer asks the Chinese face for it.
std::vector<float> hanFontHeights, hanInkHeights;

void noteHanGlyph (const juce::Typeface& member, float inkHeight, float fontHeight)
{
    // A Han character's ink fills most of the font's height; punctuation and the Latin
    // letters of a Chinese face are lower and are not counted.
    if (&member == getCachedChineseTypeface().get() && fontHeight > 0.0f && inkHeight >= 0.55f * fontHeight)
    {
        hanFontHeights.push_back (fontHeight);
        hanInkHeights.push_back (inkHeight);
    }
}
} // namespace

// Han characters need about 12 pixels for their strokes to be told apart: every Chinese text
// of the Work and Settings pages, captions, status rows, number boxes and the language
// emblem included, is drawn in a font at least that high at the window's default size, in
// both themes, with the expanders and custom bars closed and open. Measured on the glyphs
// the renderer draws, so a text drawn by any component counts.
TEST (Editor, ChineseTextIsDrawnAtLeastTwelvePixelsHigh)
{
    ASSERT_NE (getCachedChineseTypeface(), nullptr);
    FallbackTypeface::setGlyphObserver (noteHanGlyph);
    for (const bool open : { false, true })
        forEveryPageAndLook (openExpandersAndCustomBars (open),
                             [open] (TollbellAudioProcessorEditor& editor, BarReadingMode mode, int page)
                             {
                                 if (UiLocale::isEnglish())
                                     return;
                                 EXPECT_EQ (editor.getWidth(), EditorLayout::designWidth);
                                 juce::RenderingHelpers::SoftwareRendererSavedState::clearGlyphCache();
                                 hanFontHeights.clear();
                                 editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                                 ASSERT_GT (hanFontHeights.size(), 10u);
                                 const auto lower = std::count_if (hanFontHeights.begin(), hanFontHeights.end(), [] (float h) { return h < 12.0f; });
                                 EXPECT_EQ (lower, 0) << (mode == BarReadingMode::Tactical ? "military" : "airport") << ", page " << page
                                                      << (open ? ", open" : ", closed") << ": the lowest "
                                                      << *std::min_element (hanFontHeights.begin(), hanFontHeights.end()) << " px";
                             });
    FallbackTypeface::setGlyphObserver (nullptr);
}

// The switch for the click's own output is on the Settings page only where the host cannot
// say whether it listens to that output (an LV2 host), under the split feed's; it sets the
// instance's choice; elsewhere (a VST3 host turns the output on itself) it is not shown.
TEST (Editor, TheClickOutputSwitchIsShownWhereTheHostCannotSay)
{
    EnglishUi english;
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool lv2 = wrapper == juce::AudioProcessor::wrapperType_LV2;
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        TollbellAudioProcessor processor (HostKind::Generic);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
        auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
        widget<juce::TextButton> (editor, "settingsTab").onClick();
        ASSERT_TRUE (pumpUntil (
            [&] { return widget<juce::ToggleButton> (widget<SettingsPanel> (editor, "settingsPage"), "clickOutputSwitch").isVisible() == lv2; }));
        auto& page = widget<SettingsPanel> (editor, "settingsPage");
        auto& clickOutput = widget<juce::ToggleButton> (page, "clickOutputSwitch");
        if (! lv2)
            continue;
        const auto split = widget<juce::ToggleButton> (page, "splitFeedSwitch").getBounds();
        EXPECT_GE (clickOutput.getY(), split.getBottom());
        EXPECT_LE (clickOutput.getBottom(), widget<juce::ToggleButton> (page, "reportExpander").getY());
        EXPECT_EQ (clickOutput.getX(), split.getX());
        EXPECT_TRUE (clickOutput.getButtonText().contains ("own output"));
        clickOutput.setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (processor.isClickOutputChosen());
    }
}

// The Settings page's switch captions in Chinese: a Han character's ink is 10 px or more at
// the design size, and grows with the window (the combo texts beside them did, the captions
// stayed at 9 px in a maximised window).
TEST (Editor, ChineseSwitchCaptionsReadAndGrowWithTheWindow)
{
    ChineseUi chinese;
    ASSERT_NE (getCachedChineseTypeface(), nullptr);
    TollbellAudioProcessor processor (HostKind::Generic);
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
    widget<juce::TextButton> (editor, "settingsTab").onClick();
    auto& page = widget<SettingsPanel> (editor, "settingsPage");
    auto smallestCaptionInk = [&]() -> float
    {
        float smallest = 1000.0f;
        FallbackTypeface::setGlyphObserver (noteHanGlyph);
        for (const auto* name :
             { "sectionsSwitch", "countInSwitch", "countSectionsSwitch", "clickSwitch", "clickMixedSwitch", "clickDottedSwitch", "splitFeedSwitch" })
        {
            auto& caption = widget<juce::ToggleButton> (page, name);
            juce::RenderingHelpers::SoftwareRendererSavedState::clearGlyphCache();
            hanInkHeights.clear();
            caption.createComponentSnapshot (caption.getLocalBounds(), true, 1.0f);
            if (hanInkHeights.empty())
            {
                ADD_FAILURE() << name << " drew no Han character";
                continue;
            }
            // A full-height character's ink (the caption's tallest): flat ones such as 四 are lower.
            smallest = std::min (smallest, *std::max_element (hanInkHeights.begin(), hanInkHeights.end()));
        }
        FallbackTypeface::setGlyphObserver (nullptr);
        return smallest;
    };
    const auto atDesignSize = smallestCaptionInk();
    EXPECT_GE (atDesignSize, 10.0f);
    editor.setSize (EditorLayout::maxWidth, EditorLayout::maxHeight);
    EXPECT_GE (smallestCaptionInk(), atDesignSize * 1.5f);
}

// Generate is out of use without a timeline, and looks it; a press on it then says what to
// do. An error reads in the theme's error colour.
TEST (Editor, GenerateWithoutATimelineSaysWhatToDoAndErrorsReadAsErrors)
{
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
    {
        ScopedUiLanguage guard (language);
        TollbellAudioProcessor processor (HostKind::Generic);
        processor.prepareToPlay (48000.0, 512);
        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
        auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
        editor.setVisible (true);
        pumpFor (100);
        ASSERT_FALSE (widget<juce::TextButton> (editor, "generate").isEnabled());

        // Drawn out of use: its face is much darker than when it can be pressed.
        auto faceBrightness = [&editor]
        {
            const auto shot = editor.createComponentSnapshot (widget<juce::TextButton> (editor, "generate").getBounds(), true, 1.0f);
            double sum = 0.0;
            for (int x = 4; x < shot.getWidth() - 4; ++x)
                sum += shot.getPixelAt (x, shot.getHeight() / 4).getBrightness();
            return sum / (shot.getWidth() - 8);
        };
        const auto outOfUse = faceBrightness();
        widget<juce::TextButton> (editor, "generate").setEnabled (true);
        const auto inUse = faceBrightness();
        widget<juce::TextButton> (editor, "generate").setEnabled (false);
        EXPECT_LT (outOfUse, inUse * 0.7) << outOfUse << " vs " << inUse;

        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent press (mouse, { 10.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &widget<juce::TextButton> (editor, "generate"),
                                      &widget<juce::TextButton> (editor, "generate"), juce::Time::getCurrentTime(), { 10.0f, 10.0f },
                                      juce::Time::getCurrentTime(), 1, false);
        editor.mouseUp (press);
        juce::TooltipWindow* tips = nullptr;
        for (auto* child : editor.getChildren())
            if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
                tips = window;
        ASSERT_NE (tips, nullptr);
        EXPECT_TRUE (tips->isVisible());
        EXPECT_TRUE (editor.generateWithoutTimelineHint().contains ("MIDI"));

        processor.prepareToPlay (5.0e9, 512); // an error: a rate no project has
        ASSERT_TRUE (pumpUntil ([&] { return widget<juce::Label> (editor, "statusMessage").getText().contains ("5000000000"); }))
            << widget<juce::Label> (editor, "statusMessage").getText() << " / " << processor.getWorkflowSnapshot().statusMessage();
        EXPECT_EQ (widget<juce::Label> (editor, "statusMessage").findColour (juce::Label::textColourId), editor.getPalette().error);
        processor.prepareToPlay (48000.0, 512);
        ASSERT_TRUE (pumpUntil ([&] { return ! widget<juce::Label> (editor, "statusMessage").getText().contains ("5000000000"); }));
        EXPECT_EQ (widget<juce::Label> (editor, "statusMessage").findColour (juce::Label::textColourId), editor.getPalette().textMuted);
    }
}

// The window is painted to its edges in both themes (an unpainted frame shows whatever the
// host had there).
TEST (Editor, TheWholeWindowIsPainted)
{
    for (auto mode : { BarReadingMode::Standard, BarReadingMode::Tactical })
    {
        TollbellAudioProcessor processor (HostKind::Generic);
        processor.setBarReadingMode (mode);
        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
        const auto shot = base->createComponentSnapshot (base->getLocalBounds(), true, 1.0f);
        for (const auto& [x, y] :
             { std::pair { 0, 0 }, std::pair { 5, shot.getHeight() / 2 }, std::pair { shot.getWidth() - 1, shot.getHeight() / 3 },
               std::pair { shot.getWidth() / 2, shot.getHeight() - 6 } })
        {
            EXPECT_EQ (shot.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
            EXPECT_EQ (shot.getPixelAt (x, y), themePaletteFor (mode).background) << x << "," << y;
        }
    }
}

namespace
{
// Whatever answers a click: buttons (a slider's +/- included), sliders, combo boxes, labels
// that can be edited, the indicators and table rows.
bool answersClicks (juce::Component& c)
{
    if (dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr)
        return true;
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        return slider->getSliderStyle() != juce::Slider::IncDecButtons; // its buttons and box are checked instead
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->isEditableOnSingleClick() || label->isEditableOnDoubleClick();
    return dynamic_cast<StatusIndicator*> (&c) != nullptr;
}

void collectClickable (juce::Component& c, std::vector<juce::Component*>& found)
{
    if (! c.isVisible())
        return;
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    if (c.isEnabled() && self && answersClicks (c))
        found.push_back (&c);
    for (auto* child : c.getChildren())
        collectClickable (*child, found);
}
} // namespace

// Everything that answers a click offers at least 24 x 24 px to the pointer at scale 1, on
// both pages, in both themes and languages (what it draws may be smaller).
TEST (Editor, EveryClickableControlIsAtLeast24PxSquareAtScaleOne)
{
    forEveryPageAndLook (
        [] (TollbellAudioProcessorEditor& editor)
        {
            editor.setSize (540, 620);
            for (auto* toggle : { &widget<juce::ToggleButton> (editor, "customStart"), &widget<juce::ToggleButton> (editor, "customEnd") })
                toggle->triggerClick(); // the bar spinners come into use
        },
        [] (TollbellAudioProcessorEditor& editor, BarReadingMode mode, int page)
        {
            std::vector<juce::Component*> clickable;
            collectClickable (editor, clickable);
            EXPECT_GT (clickable.size(), page == 0 ? 10u : 4u);
            for (auto* c : clickable)
            {
                const auto area = editor.getLocalArea (c, c->getLocalBounds());
                EXPECT_TRUE (area.getWidth() >= 24 && area.getHeight() >= 24)
                    << typeid (*c).name() << " \"" << c->getName() << "\" " << c->getTitle() << " " << area.toString() << ", "
                    << (mode == BarReadingMode::Tactical ? "military" : "airport") << ", page " << page;
            }
        });
}
