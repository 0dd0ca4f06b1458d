// The Settings page: its layout, the voice catalog's clicks, the report form, the debug
// table, and the actions that leave through the editor (update check, report). Real
// dialogs under Xvfb.
#include "editor/PluginEditor.h"
#include "support/DialogDriver.h"
#include "support/MakerAddresses.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedUiLanguage.h"

#include "support/Widgets.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// Fixture that gives each test a processor for a generic host and its editor with the Settings
// page already shown; statusOf and click reach into the voice table's catalog model, so tests can
// drive rows without mouse events.
struct SettingsUnderTest
{
    SettingsUnderTest()
        : processor (HostKind::Generic)
    {
        // The 48000 Hz rate prepared here is what the sample-rate line is expected to show in
        // LaysOutItsColumnAtTheEditorsScale.
        processor.prepareToPlay (48000.0, 512);
        // createEditor hands back a raw pointer; base owns it from here on.
        base.reset (processor.createEditor());
        // Calls the tab's handler directly, so the Settings page is the shown page before any test
        // looks it up.
        widget<juce::TextButton> (editor(), "settingsTab").onClick();
    }
    // The editor is released before the processor it was created from, whatever order the fields
    // are declared in.
    ~SettingsUnderTest() { base.reset(); }

    // The static_cast relies on this processor's createEditor building a
    // TollbellAudioProcessorEditor.
    TollbellAudioProcessorEditor& editor() { return static_cast<TollbellAudioProcessorEditor&> (*base); }
    SettingsPanel& page() { return widget<SettingsPanel> (editor(), "settingsPage"); }
    // Scans the voice table model's catalog for the entry whose pack matches and returns that
    // entry's status text; a pack not in the catalog gives an empty string.
    juce::String statusOf (SpeechVoicePack pack)
    {
        auto& table = widget<juce::TableListBox> (page(), "voiceTable");
        auto* model = static_cast<SettingsPanel::VoicePackCatalogModel*> (table.getModel());
        for (const auto& entry : model->catalog)
            if (entry.pack == pack)
                return model->statusTextFor (entry);
        return {};
    }
    // Row 0 stands for Male and every other pack for row 1, so this relies on the catalog listing
    // Male first and Female second; clicks is 1 for a single click and 2 for a double click.
    void click (SpeechVoicePack pack, int clicks)
    {
        auto* model = static_cast<SettingsPanel::VoicePackCatalogModel*> (widget<juce::TableListBox> (page(), "voiceTable").getModel());
        model->statusClicked (pack == SpeechVoicePack::Male ? 0 : 1, clicks);
    }

    // Declared before base, so by member order it would also outlive the editor.
    TollbellAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> base;
};
} // namespace

TEST (SettingsPanel, LaysOutItsColumnAtTheEditorsScale)
{
    EnglishUi english;
    SettingsUnderTest t;
    // The two sizes share one aspect ratio, so the height alone sets the scale.
    for (const auto& [w, h] : { std::pair { 540, 620 }, std::pair { 945, 1085 } })
    {
        SCOPED_TRACE (std::to_string (w));
        t.editor().setSize (w, h);
        auto& p = t.page();
        // The scale is the height over 620: 1.0 at 540x620 and 1085 / 620 = 1.75 at 945x1085,
        // where q(16) is 28 and q(340) is 595.
        const float f = static_cast<float> (h) / 620.0f;
        const auto q = [f] (float x) { return static_cast<int> (std::lround (x * f)); };
        // cw is the scroll view's usable width, m the side margin, inner the column width between
        // the margins, and v the voice table's width, capped at q(340) and at inner.
        const int cw = widget<juce::Viewport> (p, "settingsScroll").getMaximumVisibleWidth(), m = q (16), inner = cw - 2 * m,
                  v = std::min (q (340), inner);
        EXPECT_EQ (widget<juce::Label> (p, "voicePackLabel").getBounds(), juce::Rectangle<int> (m, 0, inner, q (16)));
        // The table is centred in the column and starts below the label plus an 8-unit gap: at
        // scale 1, y is 16 + 8 = 24 and the height is 108.
        EXPECT_EQ (widget<juce::TableListBox> (p, "voiceTable").getBounds(), juce::Rectangle<int> (m + (inner - v) / 2, q (16) + q (8), v, q (108)));
        EXPECT_GE (widget<juce::TextButton> (p, "softwareUpdate").getWidth(), q (76));
        EXPECT_LE (widget<juce::TextButton> (p, "softwareUpdate").getRight(), m + inner);
        // Row height 26 scaled, at least 1: at scale 1.75 that is lround(45.5) = 46.
        EXPECT_EQ (widget<juce::TableListBox> (p, "voiceTable").getRowHeight(), std::max (1, static_cast<int> (std::lround (26.0f * f))));
        // At least q(68) stays free below the scroll view: 68 px at scale 1, 119 px at 1.75.
        EXPECT_LE (widget<juce::Viewport> (p, "settingsScroll").getBottom(), p.getHeight() - q (68));
        for (auto* c : std::initializer_list<juce::Component*> { &widget<juce::Label> (p, "sampleRateLine"), &widget<juce::Label> (p, "versionLine"),
                                                                 &widget<juce::ToggleButton> (p, "reportExpander"),
                                                                 &widget<juce::ToggleButton> (p, "logExpander") })
            EXPECT_TRUE (widget<juce::Component> (p, "settingsContent").getLocalBounds().contains (c->getBounds())) << c->getBounds().toString();
        // The voice table's columns fit its visible width: no sideways scroll bar.
        EXPECT_LE (widget<juce::TableListBox> (p, "voiceTable").getHeader().getTotalWidth(),
                   widget<juce::TableListBox> (p, "voiceTable").getVisibleRowWidth());
        // The header's columns fit the visible row width, so no sideways scroll bar is shown.
        EXPECT_FALSE (widget<juce::TableListBox> (p, "voiceTable").getHorizontalScrollBar().isVisible());
    }
    // After the size loop, these texts are read at the last size, 945x1085.
    EXPECT_EQ (widget<juce::Label> (t.page(), "sampleRateLine").getText(), "Sample rate: 48000 Hz");
    EXPECT_TRUE (widget<juce::Label> (t.page(), "versionLine").getText().startsWith ("Version: 1.5.1"));
}

TEST (SettingsPanel, AVoiceIsMarkedByAClickAndTakenByADoubleClickOnReturn)
{
    EnglishUi english;
    SettingsUnderTest t;
    // Male is the voice a new instance starts with; the rest of the test builds on it.
    ASSERT_EQ (t.processor.getWorkflowSnapshot().render.voice, SpeechVoicePack::Male);
    EXPECT_EQ (t.statusOf (SpeechVoicePack::Male), juce::String (juce::CharPointer_UTF8 ("Installed \xc2\xb7 Current")));

    // A single click on the current voice changes nothing; the plain Female status below shows
    // that no other row was marked.
    t.click (SpeechVoicePack::Male, 1); // the current voice: nothing
    EXPECT_EQ (t.statusOf (SpeechVoicePack::Female), "Installed");
    // A single click only marks the row; the session's voice stays Male.
    t.click (SpeechVoicePack::Female, 1); // marked, the session keeps its voice
    EXPECT_EQ (t.statusOf (SpeechVoicePack::Female), juce::String (juce::CharPointer_UTF8 ("Installed \xc2\xb7 Selected")));
    // A trip to the Work page and back neither takes the marked voice nor clears the mark.
    widget<juce::TextButton> (t.editor(), "workTab").onClick();
    widget<juce::TextButton> (t.editor(), "settingsTab").onClick();
    EXPECT_EQ (t.processor.getWorkflowSnapshot().render.voice, SpeechVoicePack::Male);
    EXPECT_EQ (t.statusOf (SpeechVoicePack::Female), juce::String (juce::CharPointer_UTF8 ("Installed \xc2\xb7 Selected"))); // the mark stays

    // A double click does not switch the voice at once: the voice is still Male right after it.
    t.click (SpeechVoicePack::Female, 2); // taken when the Work page is shown again
    EXPECT_EQ (t.processor.getWorkflowSnapshot().render.voice, SpeechVoicePack::Male);
    // Showing the Work page again is the step that takes the double-clicked voice.
    widget<juce::TextButton> (t.editor(), "workTab").onClick();
    EXPECT_EQ (t.processor.getWorkflowSnapshot().render.voice, SpeechVoicePack::Female);
    widget<juce::TextButton> (t.editor(), "settingsTab").onClick();
    // The statuses swap: Female is now the current voice and Male is plainly installed.
    EXPECT_EQ (t.statusOf (SpeechVoicePack::Female), juce::String (juce::CharPointer_UTF8 ("Installed \xc2\xb7 Current")));
    EXPECT_EQ (t.statusOf (SpeechVoicePack::Male), "Installed");
}

TEST (SettingsPanel, TheReportIsConfirmedBeforeItLeaves)
{
    EnglishUi english;
    SettingsUnderTest t;
    juce::StringArray sent;
    // Collects every text that the page hands on for sending; it stays empty unless Send is
    // answered.
    t.page().onIssueReport = [&sent] (const juce::String& text) { sent.add (text); };
    // The toggle is set without notification and onClick is called directly, so the handler sees
    // the expanded state and shows the form.
    widget<juce::ToggleButton> (t.page(), "reportExpander").setToggleState (true, juce::dontSendNotification);
    widget<juce::ToggleButton> (t.page(), "reportExpander").onClick();
    EXPECT_TRUE (widget<juce::TextEditor> (t.page(), "reportText").isVisible() && widget<juce::TextButton> (t.page(), "sendReport").isVisible());

    // A text made only of spaces counts as empty and is answered with a prompt, not a
    // confirmation.
    widget<juce::TextEditor> (t.page(), "reportText").setText ("   ");
    widget<juce::TextButton> (t.page(), "sendReport").onClick();
    EXPECT_EQ (waitForDialogMessage(), "Please briefly describe the issue first.");
    ASSERT_TRUE (answerDialog ("Dismiss"));

    // The surrounding spaces are trimmed: the summary line and the sent text both read "bar 9 is
    // late".
    widget<juce::TextEditor> (t.page(), "reportText").setText ("  bar 9 is late  ");
    widget<juce::TextButton> (t.page(), "sendReport").onClick();
    const auto confirmation = waitForDialogMessage();
    EXPECT_TRUE (confirmation.startsWith ("The following will be sent to " + MakerAddresses::supportMailbox() + " (local paths redacted):\n\n"));
    EXPECT_TRUE (confirmation.endsWith ("Summary:\nbar 9 is late"));
    // No timeline has been imported in this test, so the timeline-data line is left out.
    EXPECT_FALSE (confirmation.contains ("Timeline data")); // no timeline yet
    // Cancel closes the confirmation and sends nothing.
    ASSERT_TRUE (answerDialog ("Cancel"));
    EXPECT_TRUE (sent.isEmpty());
    // Each press of Send asks again; only the Send answer calls onIssueReport.
    widget<juce::TextButton> (t.page(), "sendReport").onClick();
    ASSERT_TRUE (answerDialog ("Send"));
    EXPECT_EQ (sent, juce::StringArray ("bar 9 is late"));

    const auto long200 = juce::String::repeatedString ("x", 200);
    // A summary over 180 characters is cut to 180 and ends in "...": 200 x's become the first 180
    // followed by "...".
    EXPECT_TRUE (SettingsPanel::reportConfirmationText (long200, true).endsWith ("Summary:\n" + long200.substring (0, 180) + "..."));
    // Exactly 180 characters are kept whole, with no "...".
    EXPECT_TRUE (SettingsPanel::reportConfirmationText (long200.substring (0, 180), true).endsWith ("\n" + long200.substring (0, 180)));
    // With the second argument true, the confirmation names the timeline data that goes with the
    // report.
    EXPECT_TRUE (SettingsPanel::reportConfirmationText ("x", true).contains ("Timeline data (bars/BPM/time sig, no audio)"));
}

TEST (SettingsPanel, TheDebugTableShowsThePreviewRowsOrSaysThereAreNone)
{
    EnglishUi english;
    SettingsUnderTest t;
    auto& page = t.page();
    widget<juce::ToggleButton> (page, "logExpander").setToggleState (true, juce::dontSendNotification);
    // Expanded before any import: the empty-table label shows and the cue table stays hidden.
    widget<juce::ToggleButton> (page, "logExpander").onClick();
    EXPECT_TRUE (widget<juce::Label> (page, "emptyTableLabel").isVisible());
    EXPECT_EQ (widget<juce::Label> (page, "emptyTableLabel").getText(), "No preview data yet");
    EXPECT_FALSE (widget<juce::TableListBox> (page, "cueTable").isVisible());

    // TOLLBELL_SOURCE_DIR is a build definition pointing at the source tree, where the example
    // song lives.
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    // The timeline is built at the fixture's 48000 Hz rate and handed to the processor as an
    // import from that file.
    t.processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    ASSERT_TRUE (
        pumpUntil ([&] { return widget<juce::TableListBox> (page, "cueTable").isVisible(); }, 20000)); // the editor's ticks bring the rows in
    EXPECT_FALSE (widget<juce::Label> (page, "emptyTableLabel").isVisible());
    // The page shows one row for each of the processor's preview rows.
    EXPECT_EQ (page.getNumRows(), static_cast<int> (t.processor.getCuePreviewRows().size()));
    EXPECT_GT (page.getNumRows(), 20);
    // Each row shows its own bar, tempo and signature, and cue text: bar 4 of the example.
    const auto rows = t.processor.getCuePreviewRows();
    // Index of the first row for bar 4; if there is none, it equals the row count and the
    // ASSERT_LT below stops the test before rows is indexed.
    const auto row4 = static_cast<int> (std::find_if (rows.begin(), rows.end(), [] (const CuePreviewRow& r) { return r.bar == 4; }) - rows.begin());
    ASSERT_LT (row4, page.getNumRows());
    // Column 1 holds the bar number, column 2 the row's tempoMeter text unchanged, and column 3
    // the cue text.
    EXPECT_EQ (page.cueTableText (row4, 1), "4");
    EXPECT_EQ (page.cueTableText (row4, 2), rows[static_cast<size_t> (row4)].tempoMeter);
    EXPECT_TRUE (page.cueTableText (row4, 2).contains ("4/4")) << page.cueTableText (row4, 2);
    EXPECT_EQ (page.cueTableText (row4, 3), juce::String (juce::CharPointer_UTF8 ("four \xc2\xb7 section: verse one")));

    widget<juce::ToggleButton> (page, "logExpander").setToggleState (false, juce::dontSendNotification);
    widget<juce::ToggleButton> (page, "logExpander").onClick();
    // Collapsed, the page hides both the table and the empty-table label.
    EXPECT_FALSE (widget<juce::TableListBox> (page, "cueTable").isVisible() || widget<juce::Label> (page, "emptyTableLabel").isVisible());
    // The test ends only once the processor has reached Ready after the import.
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().state == WorkflowState::Ready; }, 20000));
}

TEST (SettingsPanel, TheUpdateButtonEndsItsBusyPhaseWhateverTheAnswer)
{
    EnglishUi english;
    SettingsUnderTest t; // this build names no release service and no endpoint is set
    // triggerClick goes through the button itself, as a user's click would.
    widget<juce::TextButton> (t.page(), "softwareUpdate").triggerClick();
    EXPECT_TRUE (waitForDialogMessage().startsWith ("Cannot reach update server."));
    // The busy overlay is gone within 3000 while the error dialog is still open, so the busy phase
    // does not wait for the answer.
    ASSERT_TRUE (pumpUntil ([&] { return ! widget<GeneratingOverlay> (t.editor(), "busyOverlay").isVisible(); }, 3000));
    ASSERT_TRUE (answerDialog ("Dismiss"));
    // After the dialog, the button is enabled again for another check.
    EXPECT_TRUE (widget<juce::TextButton> (t.page(), "softwareUpdate").isEnabled()); // the busy phase has given the page back
    // A second check ends the same way, so the first one leaves no state behind that blocks it.
    widget<juce::TextButton> (t.page(), "softwareUpdate").triggerClick();            // and again
    EXPECT_TRUE (waitForDialogMessage().startsWith ("Cannot reach update server."));
    ASSERT_TRUE (answerDialog ("Dismiss"));
    ASSERT_TRUE (pumpUntil ([&] { return ! widget<GeneratingOverlay> (t.editor(), "busyOverlay").isVisible(); }, 3000));
}

TEST (SettingsPanel, TheLicenceAddressComesFromTheEnvironmentWhenSet)
{
    ScopedEnvironment env;
    env.set ("TOLLBELL_EULA_URL", "https://example.org/eula");
    // A set, non-empty TOLLBELL_EULA_URL is returned as given.
    EXPECT_EQ (SettingsPanel::licenceAddress(), "https://example.org/eula");
    ::setenv ("TOLLBELL_EULA_URL", "", 1);
    EXPECT_EQ (SettingsPanel::licenceAddress(), MakerAddresses::licenceAgreement());
    EXPECT_TRUE (MakerAddresses::licenceAgreement().endsWith ("/tb/eula/"));
}

// The pill buttons' texts lie inside their straight part with padding, in both languages,
// at the smallest and the largest window.
TEST (SettingsPanel, ButtonTextsStayInsideTheStraightPartOfTheirPill)
{
    // Every check below runs in both UI languages, each with a fresh fixture built under that
    // language.
    for (auto language : { UiLanguagePreference::English, UiLanguagePreference::Chinese })
    {
        ScopedUiLanguage guard (language);
        SettingsUnderTest t;
        widget<juce::ToggleButton> (t.page(), "reportExpander").setToggleState (true, juce::dontSendNotification);
        // Expanding the report form makes sendReport part of the layout that is measured.
        widget<juce::ToggleButton> (t.page(), "reportExpander").onClick();
        // The smallest size is at scale 465 / 620 = 0.75 and the largest at 1.75.
        for (const auto& [w, h] : { std::pair { 405, 465 }, std::pair { 540, 620 }, std::pair { 945, 1085 } })
        {
            t.editor().setSize (w, h);
            for (auto* button : { &widget<juce::TextButton> (t.page(), "softwareUpdate"), &widget<juce::TextButton> (t.page(), "sendReport") })
            {
                const int height = button->getHeight();
                // Text width measured with the font the editor's look-and-feel gives a button of
                // this height.
                const auto text = t.editor().getLookAndFeel().getTextButtonFont (*button, height).getStringWidthFloat (button->getButtonText());
                // A pill's two round ends together take one button height, so the text plus that
                // height must fit in the width: a button 30 high and 100 wide has room for 70 of
                // text.
                EXPECT_LE (text + static_cast<float> (height), static_cast<float> (button->getWidth()))
                    << button->getButtonText() << " at " << w << "x" << h;
            }
        }
    }
}

// The sections and count-in switches show the session's options, change them by a click
// (the cue list follows: the intro moves into the count-in), take no click while a render
// runs, and say what they do in the UI language.
TEST (SettingsPanel, TheSectionAndCountInSwitchesDriveTheSessionsOptions)
{
    EnglishUi english;
    SettingsUnderTest t;
    auto& page = t.page();
    // A new session speaks the sections and has no count-in.
    EXPECT_TRUE (widget<juce::ToggleButton> (page, "sectionsSwitch").getToggleState());
    EXPECT_FALSE (widget<juce::ToggleButton> (page, "countInSwitch").getToggleState());
    EXPECT_EQ (widget<juce::ToggleButton> (page, "sectionsSwitch").getButtonText(), "Speak the sections the markers name");

    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    t.processor.completeMidiImport (song, *MidiTimelineImporter::buildFromFile (song, 48000.0).timeline);
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().state == WorkflowState::Ready; }, 20000));
    settle (t.processor);
    // Cue text of the first preview row for the given bar, or an empty string when no row has that
    // bar.
    auto rowOfBar = [&] (int32_t bar)
    {
        for (const auto& row : t.processor.getCuePreviewRows())
            if (row.bar == bar)
                return row.cueText;
        return juce::String();
    };
    // Before the count-in is on, bar 1's cue says it is not spoken.
    EXPECT_TRUE (rowOfBar (1).contains ("not spoken")) << rowOfBar (1);

    // The switch stays disabled during the render's busy phase, so the click waits until it is
    // enabled.
    ASSERT_TRUE (pumpUntil ([&] { return widget<juce::ToggleButton> (page, "countInSwitch").isEnabled(); })); // once the render's busy phase is over
    widget<juce::ToggleButton> (page, "countInSwitch").triggerClick();
    // The click sets the second of the two section options; the first, sections on, is kept.
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.sections == SectionCueOptions { true, true }; }));
    settle (t.processor);
    // With the count-in on, a bar 0 row carries the count-in words.
    EXPECT_EQ (rowOfBar (0), "count-in: three four");
    // The state falls back to Recorded because the generated output was made with the old options.
    EXPECT_EQ (t.processor.getWorkflowSnapshot().state, WorkflowState::Recorded); // the output was for other options

    // While a render runs the switches take no click.
    t.processor.startSpeechGeneration();
    // startSpeechGeneration puts the state to Generating before it returns.
    ASSERT_EQ (t.processor.getWorkflowSnapshot().state, WorkflowState::Generating);
    // The switches are disabled once the page catches up with the running render.
    EXPECT_TRUE (pumpUntil ([&] { return ! widget<juce::ToggleButton> (page, "sectionsSwitch").isEnabled(); }));
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().state == WorkflowState::Ready; }, 20000));

    {
        ScopedUiLanguage chinese (UiLanguagePreference::Chinese);
        // refreshLocalizedUi re-reads the page's texts after the language guard has switched the
        // UI to Chinese.
        page.refreshLocalizedUi();
        EXPECT_EQ (widget<juce::ToggleButton> (page, "countInSwitch").getButtonText(),
                   juce::String (juce::CharPointer_UTF8 ("在首个计数小节前一小节数预备拍")));
        EXPECT_EQ (widget<juce::Label> (page, "cuesLabel").getText(), juce::String (juce::CharPointer_UTF8 ("段落、预备拍与节拍器")));
    }
}

// The click's switches, its ticks a beat, its level and its accent show the session's click
// (off in a new instance) and change it; a level between the list's steps is listed as it is.
TEST (SettingsPanel, TheClickSwitchesDriveTheSessionsClick)
{
    EnglishUi english;
    SettingsUnderTest t;
    auto& page = t.page();
    ClickTrack::Options kept;
    // -7.5 dB is not one of the level list's steps, so the list also carries an entry for this
    // level.
    kept.levelDb = -7.5;
    kept.accentDb = 9.0;
    t.processor.setClickOptions (kept);
    // Gives the page time to show the options set on the processor.
    pumpFor (200);
    auto& level = widget<juce::ComboBox> (page, "clickLevel");
    auto& accent = widget<juce::ComboBox> (page, "clickAccent");
    EXPECT_EQ (level.getText(), "Click level -7.5 dB");
    EXPECT_EQ (accent.getText(), "Accent +9 dB");
    // Seven listed steps from 0 to -24 dB, plus the entry for the session's own -7.5 dB.
    EXPECT_EQ (level.getNumItems(), 8); // 0 to -24 dB, and the project's own
    EXPECT_EQ (accent.getItemText (0), "Accent +12 dB");
    EXPECT_EQ (accent.getItemText (accent.getNumItems() - 1), "No accent");
    EXPECT_FALSE (widget<juce::ToggleButton> (page, "clickSwitch").getToggleState());
    // Item id 1 is the subdivision a new session starts with.
    EXPECT_EQ (widget<juce::ComboBox> (page, "clickSubdivision").getSelectedId(), 1);

    widget<juce::ToggleButton> (page, "clickSwitch").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.click.enabled; }));
    widget<juce::ToggleButton> (page, "clickDottedSwitch").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.click.dottedCompound; }));
    // sendNotificationSync runs the box's change handler before setSelectedId returns.
    widget<juce::ComboBox> (page, "clickSubdivision").setSelectedId (4, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.click.subdivision == 4; }));
    widget<juce::ToggleButton> (page, "clickMixedSwitch").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.click.mixedIntoCues; }));

    auto click = t.processor.getWorkflowSnapshot().render.click;
    // The switches and the subdivision leave the level and accent as they were.
    EXPECT_EQ (click.levelDb, -7.5);
    EXPECT_EQ (click.accentDb, 9.0);
    // The -12 dB item is found by its text, since the extra -7.5 dB entry can shift the indexes.
    for (int i = 0; i < level.getNumItems(); ++i)
        if (level.getItemText (i) == "Click level -12 dB")
            level.setSelectedItemIndex (i, juce::sendNotificationSync);
    // The last accent item, No accent, sets the accent to 0 dB.
    accent.setSelectedItemIndex (accent.getNumItems() - 1, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.click.levelDb == -12.0; }));
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getWorkflowSnapshot().render.click.accentDb == 0.0; }));
    click = t.processor.getWorkflowSnapshot().render.click;
    // Changing level and accent keeps the earlier switches and the subdivision of 4.
    EXPECT_TRUE (click.enabled && click.mixedIntoCues && click.dottedCompound);
    EXPECT_EQ (click.subdivision, 4);
    {
        ScopedUiLanguage chinese (UiLanguagePreference::Chinese);
        page.refreshLocalizedUi();
        EXPECT_EQ (level.getText(), juce::String (juce::CharPointer_UTF8 ("节拍器音量 -12 dB")));
        EXPECT_EQ (accent.getText(), juce::String (juce::CharPointer_UTF8 ("不加重音")));
    }
    // Turning the click off only clears enabled; the other click options are kept.
    widget<juce::ToggleButton> (page, "clickSwitch").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! t.processor.getWorkflowSnapshot().render.click.enabled; }));
    EXPECT_TRUE (widget<juce::ToggleButton> (page, "clickMixedSwitch").getToggleState()); // the rest kept for when it is on again
}
