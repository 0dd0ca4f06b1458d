// The dialog shell and the status indicators, with real windows under Xvfb. Message thread.
#include "editor/AnnouncementLanguageIndicator.h"
#include "editor/ConfirmDialog.h"
#include "editor/PluginDialogShell.h"
#include "editor/VoicePackIndicator.h"
#include "support/DialogDriver.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedUiLanguage.h"
#include "support/X11Driver.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// A plain component with fixed bounds that every dialog in these tests is shown against as its
// owner, so deleting it can be tested at the end of a scope.
struct Editorish : juce::Component
{
    Editorish() { setBounds (100, 100, 600, 400); }
};
} // namespace

TEST (Dialogs, EachAnswerArrivesOnceWithItsValues)
{
    const auto palette = themePaletteFor (BarReadingMode::Standard);
    Editorish editor;

    struct Case
    {
        const char* click;
        bool tick;
        bool ok;
    };
    // Each case is traced to one expected answer: Import unticked gives (true, false), Cancel
    // ticked gives (false, true), and Import ticked gives (true, true). The option's state is
    // reported even when the answer is Cancel.
    for (const auto& c : { Case { "Import", false, true }, Case { "Cancel", true, false }, Case { "Import", true, true } })
    {
        // Answers are collected in a vector rather than a flag, so a duplicate delivery would show
        // up as a second entry.
        std::vector<std::pair<bool, bool>> answers;
        ConfirmDialog::showOkCancelWithOption (&editor, palette, 1.0f, "Notice", "Message", "Import", "Cancel", "Don't show again",
                                               [&answers] (bool ok, bool option) { answers.emplace_back (ok, option); });
        auto* window = openDialog();
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isAlwaysOnTop());
        EXPECT_EQ (window->getWidth(), 392);
        // Setting the toggle with sendNotification runs the same path a user tick would, so the
        // dialog's own listener sees the change.
        if (c.tick)
            findChild<juce::ToggleButton> (*window, "Don't show again")->setToggleState (true, juce::sendNotification);
        auto* button = findChild<juce::TextButton> (*window, c.click);
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        button->triggerClick(); // a second click on the closing dialog answers nothing more
        ASSERT_TRUE (pumpUntil ([&] { return ! answers.empty() && noDialogOpen(); }, 5000));
        // Extra pumping after the close gives any late or deferred second answer time to arrive
        // before the count is checked.
        pumpFor (50);
        ASSERT_EQ (answers.size(), 1u);
        EXPECT_EQ (answers[0], std::make_pair (c.ok, c.tick)) << c.click;
    }

    // Escape answers a question as Cancel and dismisses a message.
    std::vector<bool> okAnswers;
    ConfirmDialog::showOkCancel (&editor, palette, 1.0f, "Replace", "Sure?", "OK", "Cancel", [&okAnswers] (bool ok) { okAnswers.push_back (ok); });
    ASSERT_NE (openDialog(), nullptr);
    // The escape key is fed straight into the window's component-level key handler rather than
    // through the X server. The cast reaches that Component method on the opened window.
    static_cast<juce::Component*> (openDialog())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return noDialogOpen(); }, 5000));
    EXPECT_EQ (okAnswers, std::vector<bool> { false });

    ConfirmDialog::showMessage (&editor, palette, 1.0f, "MIDI Import", "Invalid MIDI file format", "Dismiss");
    ASSERT_NE (openDialog(), nullptr);
    static_cast<juce::Component*> (openDialog())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return noDialogOpen(); }, 5000));
}

TEST (Dialogs, DraggingTheBackgroundMovesTheWindowAndALongMessageMakesItTaller)
{
    const auto palette = themePaletteFor (BarReadingMode::Tactical);
    Editorish editor;
    // A null callback is passed here, so the dialog must close without answering anyone.
    ConfirmDialog::showOkCancel (&editor, palette, 1.0f, "Short", "One line.", "OK", "Cancel", nullptr);
    auto* window = openDialog();
    ASSERT_NE (window, nullptr);
    const int shortHeight = window->getHeight();
    auto* content = window->getContentComponent();
    ASSERT_NE (content, nullptr);

    // Real pointer events: a press on the background drags the window along.
    pumpFor (200);
    const auto before = window->getScreenPosition();
    // Content point (30, 25) lies on the dialog background near the title, away from the buttons,
    // so a press there starts a window drag.
    const auto title = content->localPointToGlobal (juce::Point<int> (30, 25));
    pressAt (title);
    pumpFor (100);
    // Five steps of (8, 5) add up to the (40, 25) offset expected once the pointer is released.
    for (int step = 1; step <= 5; ++step)
    {
        moveTo (title + juce::Point<int> (8 * step, 5 * step));
        pumpFor (40);
    }
    release();
    // The X server and the window manager may take a while under load: wait for the move.
    pumpUntil ([&] { return window->getScreenPosition() == before + juce::Point<int> (40, 25); }, 5000);
    EXPECT_EQ (window->getScreenPosition(), before + juce::Point<int> (40, 25));

    // A press on a button never drags: the window stays while the pointer moves, and letting
    // go on the button clicks it.
    auto* cancel = findChild<juce::TextButton> (*window, "Cancel");
    const auto onButton = cancel->localPointToGlobal (cancel->getLocalBounds().getCentre());
    pressAt (onButton);
    pumpFor (100);
    // The pointer moves 30 pixels right while still pressed; the window position must not change
    // during this move.
    moveTo (onButton + juce::Point<int> (30, 0));
    pumpFor (100);
    EXPECT_EQ (window->getScreenPosition(), before + juce::Point<int> (40, 25));
    release();
    // Releasing the press clicks Cancel, and that click is what closes the dialog here.
    ASSERT_TRUE (pumpUntil ([&] { return noDialogOpen(); }, 5000));

    // Forty repeats of a 27-character sentence give 1080 characters. The text wraps over many
    // lines, so the dialog must grow by more than 100 pixels.
    ConfirmDialog::showOkCancel (&editor, palette, 1.0f, "Long", juce::String::repeatedString ("A long message that wraps. ", 40), "OK", "Cancel",
                                 nullptr);
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_GT (openDialog()->getHeight(), shortHeight + 100);
    findChild<juce::TextButton> (*openDialog(), "OK")->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return noDialogOpen(); }, 5000));

    // The message font's floor at small scales.
    EXPECT_EQ (measurePluginDialogFittedTextHeight ({}, 100, 13.0f), 0);
    EXPECT_EQ (measurePluginDialogFittedTextHeight ("x", 0, 13.0f), 0);
}

TEST (Dialogs, AnEditorDeletedWhileItsDialogIsOpenGetsNoAnswer)
{
    const auto palette = themePaletteFor (BarReadingMode::Standard);
    int answers = 0;
    {
        // The editor is destroyed at the end of this scope while its dialog is still open.
        Editorish editor;
        ConfirmDialog::showOkCancel (&editor, palette, 1.0f, "Replace", "Sure?", "OK", "Cancel", [&answers] (bool) { ++answers; });
        ASSERT_NE (openDialog(), nullptr);
    }
    EXPECT_TRUE (pumpUntil ([&] { return noDialogOpen(); }, 5000));
    // The dialog closes on its own after the owner is gone. Further pumping lets any deferred
    // callback run, and the count must stay at zero.
    pumpFor (100);
    EXPECT_EQ (answers, 0);
}

TEST (Indicators, AChoiceReachesTheOwnerOnceAndTheTextFollowsOnlyTheOwner)
{
    EnglishUi english;
    VoicePackIndicator voice;
    std::vector<SpeechVoicePack> chosen;
    voice.onChange = [&chosen] (SpeechVoicePack pack) { chosen.push_back (pack); };
    const auto catalog = SpeechAssetLibrary::buildVoicePackCatalog();
    // The catalog must hold exactly two packs, because menu ids 1 and 2 below are mapped onto
    // these entries. Id 0 means the menu was dismissed.
    ASSERT_EQ (catalog.size(), 2u);

    voice.setMenuOpen (true);
    voice.handleMenuResult (2, catalog); // Female
    EXPECT_FALSE (voice.isMenuOpen());
    EXPECT_EQ (chosen, std::vector<SpeechVoicePack> { SpeechVoicePack::Female });
    EXPECT_EQ (voice.getValue(), SpeechVoicePack::Male); // until the owner pushes it in
    voice.handleMenuResult (1, catalog);                 // the value already shown: nothing
    voice.handleMenuResult (0, catalog);                 // dismissed: nothing
    auto notInstalled = catalog;
    // The Female entry is marked as not installed, so picking it is ignored and the count of
    // choices stays at one.
    notInstalled[1].installed = false;
    voice.handleMenuResult (2, notInstalled);
    EXPECT_EQ (chosen.size(), 1u);
    // Only setValue changes what the indicator shows; a menu choice just reports the pick to
    // onChange.
    voice.setValue (SpeechVoicePack::Female);
    EXPECT_EQ (voice.getValue(), SpeechVoicePack::Female);

    AnnouncementLanguageIndicator language;
    std::vector<AnnouncementLanguage> languages;
    language.onChange = [&languages] (AnnouncementLanguage l) { languages.push_back (l); };
    language.handleMenuResult (1); // Chinese: already shown
    // Id 2 picks English, which differs from the Chinese value shown, so it is reported. The shown
    // value still stays Chinese afterwards.
    language.handleMenuResult (2);
    language.handleMenuResult (0);
    EXPECT_EQ (languages, std::vector<AnnouncementLanguage> { AnnouncementLanguage::English });
    EXPECT_EQ (language.getValue(), AnnouncementLanguage::Chinese);
}
