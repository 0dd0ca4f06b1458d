#pragma once

#include "cues/CueOptions.h"
#include "cues/CuePreviewRows.h"
#include "cues/SpeechAssetLibrary.h"
#include "editor/SettingsLayout.h"
#include "style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace tollbell
{

// What the Settings page shows of the session: plain values the editor copies from the
// processor's snapshots on its ticks and passes down.
struct SettingsView
{
    double sampleRate = 0.0;
    SectionCueOptions sections;
    SpeechVoicePack voice = SpeechVoicePack::Male;
    bool hasCachedRecording = false; // the report would carry the timeline
    ClickTrack::Options click;
    bool cuesLeftClickRight = false; // the preview's routing
    // Where the host cannot say whether it listens to the click's own output (an LV2 host
    // has every port connected), the user says so: the switch is shown, and its state.
    bool clickOutputAsked = false;
    bool clickOwnOutput = false;
};

// The Settings page: the voice catalog (the voice of the next generation), the sample
// rate and version with the update check, the issue-report form and the table of cue
// preview rows. It shows what the editor passes down; its actions leave through the
// callbacks. Its widgets are found by their component IDs (findWidget).
class SettingsPanel : public juce::Component, public juce::TableListBoxModel
{
public:
    // The voice table's model: one row per voice, the status cell answers clicks.
    class VoicePackCatalogModel : public juce::TableListBoxModel
    {
    public:
        static constexpr int nameColumn = 11, statusColumn = 12;

        std::vector<SpeechPackCatalogEntry> catalog;
        SpeechVoicePack current = SpeechVoicePack::Male;
        std::optional<SpeechVoicePack> pending;
        ThemePalette palette;
        float fontScale = 1.0f;
        std::function<void()> onRepaint;
        std::function<void (SpeechVoicePack)> onDoubleClick, onClick;

        int getNumRows() override { return static_cast<int> (catalog.size()); }
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
        juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
        void cellClicked (int row, int column, const juce::MouseEvent&) override;
        void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;
        // A click (1) or double click (2) on a row's status cell.
        void statusClicked (int row, int clicks);

        // The colour of an entry's texts (current, pending or other).
        juce::Colour textColourFor (const SpeechPackCatalogEntry& entry) const;
        juce::String statusTextFor (const SpeechPackCatalogEntry& entry) const;
    };

    SettingsPanel();
    ~SettingsPanel() override;

    // The session as the editor copied it. The editor's ticks pass `tick`: the voice
    // catalog is then rebuilt only when the session's voice changed.
    void show (const SettingsView& view, bool tick = false);
    // The cue preview rows; the editor passes them when their revision is not the one shown.
    int32_t shownCueRowsRevision() const noexcept { return shownRevision; }
    void showCueRows (int32_t revision, std::vector<CuePreviewRow> rows);
    void refreshLocalizedUi();
    // The page's switches, which the editor styles with its own.
    std::array<juce::ToggleButton*, 8> switches() noexcept
    {
        return { &sectionsSwitch,   &countInSwitch,     &countSectionsSwitch, &clickSwitch,
                 &clickMixedSwitch, &clickDottedSwitch, &splitFeedSwitch,     &clickOutputSwitch };
    }
    void setPendingVoicePack (std::optional<SpeechVoicePack> pack);
    std::optional<SpeechVoicePack> getPendingVoicePack() const { return catalogModel.pending; }
    void setPalette (const ThemePalette& palette);
    void setFontScale (float scale);
    void updateScaledFonts();

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // The preview table's model.
    int getNumRows() override { return static_cast<int> (previewRows.size()); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    // The whole row (bar, tempo and metre, cue text), for a cue text wider than its column.
    juce::String getCellTooltip (int row, int column) override;
    // What a cell of the cue table shows: columns 1 (bar), 2 (tempo and signature), 3 (cue text).
    juce::String cueTableText (int row, int column) const;

    // The report summary shown before sending (first 180 characters, then "...").
    static juce::String reportConfirmationText (const juce::String& text, bool timelineValid);
    // The licence agreement's address: TOLLBELL_EULA_URL when set and not empty.
    static juce::String licenceAddress();

    // Callbacks the editor sets.
    std::function<void()> onUpdateCheck;
    std::function<void (const juce::String&)> onIssueReport;
    std::function<void (SpeechVoicePack)> onVoiceDoubleClicked, onVoiceClicked;
    // The sections and count-in switches were clicked: the options they now show.
    std::function<void (const SectionCueOptions&)> onSectionOptions;
    std::function<void (bool)> onCuesLeftClickRight;
    std::function<void (bool)> onClickOwnOutput;
    // The click's switches or its ticks a beat were changed: the options they now show.
    std::function<void (const ClickTrack::Options&)> onClickOptions;

private:
    juce::Viewport scroll;
    juce::Component content;
    juce::Label systemLabel, sampleRateLine, versionLine, voicePackLabel, voiceHint, reportTitle, reportDescription, logTitle, emptyTableLabel,
        cuesLabel, clickLevelNote;
    juce::TextButton softwareUpdate, sendReport;
    juce::ToggleButton sectionsSwitch, countInSwitch, countSectionsSwitch, clickSwitch, clickMixedSwitch, clickDottedSwitch, splitFeedSwitch,
        clickOutputSwitch;
    juce::ComboBox clickSubdivision, clickLevel, clickAccent;
    // The decibels the level and accent lists offer, an item each (id = index + 1): steps of
    // 3 dB, and the option's own value when it is not one of them.
    std::vector<double> levelChoices, accentChoices;
    ClickTrack::Options shownClick;  // what the click's widgets show
    SectionCueOptions shownSections; // the project's section options as last shown
    void clickChanged();
    void showClickDecibels();
    juce::TableListBox voiceTable, previewTable;
    juce::ToggleButton reportExpander, logExpander;
    juce::TextEditor reportText;

    void sendIssueReport();
    juce::Font reportFont() const;
    void updateTableVisibility();
    SettingsLayout pageLayout() const;

    SettingsView view;
    VoicePackCatalogModel catalogModel;
    std::vector<CuePreviewRow> previewRows;
    int32_t shownRevision = -1;
    double shownRate = -1.0;
    ThemePalette palette;
    float fontScale = 1.0f;
    std::unique_ptr<juce::Drawable> mark;
    juce::String shownLanguageTag;

    JUCE_DECLARE_NON_COPYABLE (SettingsPanel)
};

} // namespace tollbell
