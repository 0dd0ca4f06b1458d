#pragma once

#include "editor/AnnouncementLanguageIndicator.h"
#include "editor/EditorLayout.h"
#include "editor/MidiImportFlow.h"
#include "editor/SettingsPanel.h"
#include "editor/VoicePackIndicator.h"
#include "platform/HostDropProxies.h"
#include "preview/GeneratingOverlay.h"
#include "preview/MidiDropOverlay.h"
#include "preview/WaveformView.h"
#include "processor/SessionSnapshots.h"
#include "style/TollbellLookAndFeel.h"
#include "support/UpdateChecker.h"
#include "timeline/MidiTimelineImporter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tollbell
{

class TollbellAudioProcessor;

// The plug-in window: a header with the Work and Settings tabs over the Work page (status
// panel, cue options, Generate, waveform) or the Settings page. It lays out and wires; what
// it shows is decided by StatusDisplay's functions from the processor's snapshots, copied
// once per 66 ms tick. It talks to the processor only through its editor operations.
class TollbellAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    explicit TollbellAudioProcessorEditor (TollbellAudioProcessor& processor);
    ~TollbellAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    // Once on a screen (a host's window holds it), the largest size fits that screen.
    void parentHierarchyChanged() override;

    // Brings every display and control in line with the processor. With `onlyIfChanged`
    // (the timer's ticks) a tick in which no snapshot value changed and nothing animates
    // does nothing: no text is built, nothing is repainted.
    void refreshFromProcessor (bool onlyIfChanged = false);
    // Says every text again in the UI language now chosen.
    void refreshLocalizedUi();

    // A busy phase around an asynchronous job started from the editor: the overlay shows
    // for at least 300 ms; `then` runs after it unless the editor closed meanwhile.
    void beginAsyncBusy();
    void endAsyncBusy (std::function<void()> then);

    // Dropping a Standard MIDI File exported from the host imports its timeline (MidiImportFlow).
    bool isInterestedInFileDrag (const juce::StringArray& files) override { return midiImportFlow.isInterestedInFileDrag (files); }
    void fileDragEnter (const juce::StringArray& files, int, int) override { midiImportFlow.fileDragEnter (files); }
    void fileDragMove (const juce::StringArray& files, int, int) override { midiImportFlow.fileDragMove (files); }
    void fileDragExit (const juce::StringArray&) override { midiImportFlow.fileDragExit(); }
    void filesDropped (const juce::StringArray& files, int, int) override { midiImportFlow.filesDropped (files); }
    bool isMidiImportActive() const noexcept { return midiImportFlow.isActive(); }
    bool isDropOverlayShown() const noexcept { return midiImportFlow.isOfferShown(); }

    bool isOnSettingsPage() const noexcept { return currentPage == 1; }
    const EditorLayout& getLayout() const noexcept { return layout; }
    const ThemePalette& getPalette() const noexcept { return palette; }

    // A press on Generate while it is out of use because there is no timeline: the window
    // says what to do instead of nothing.
    void mouseUp (const juce::MouseEvent& e) override;
    // What a press on Generate without a timeline shows (a text of the host's way in).
    juce::String generateWithoutTimelineHint() const;

private:
    // The window's widgets, by the group of the window they sit in. Every widget has its
    // member name as component ID: tests and automation find it by that, as a user finds it
    // by its place.
    struct Header
    {
        juce::TextButton workTab, settingsTab, uiLanguage;
        juce::ToggleButton mute;
        juce::Label title, productName;
    };
    struct StatusPanel
    {
        juce::Label credit, statusMessage, projectBar, ledDisplay, optionsSummary, transportLine;
        VoicePackIndicator voiceIndicator;
        AnnouncementLanguageIndicator languageIndicator;
    };
    struct ControlWell
    {
        std::array<juce::Label, 5> captions; // "caption0" to "caption4"
        juce::TextButton clear;
        juce::ComboBox readingMode;
        juce::ToggleButton barCues, timeSigPreview, tempoPreview;
    };
    struct CustomBarRows
    {
        juce::ToggleButton customStart, customEnd;
        juce::Slider customStartBar, customEndBar;
        juce::Label customStartCaption, customStartPrefix, customStartSuffix, customEndCaption, customEndPrefix, customEndSuffix;
    };

    void timerCallback() override;
    void nameWidgets();

    bool isBusy() const;
    bool overlayBusy() const noexcept { return generationPending || asyncBusyActive; }
    bool isLocked (const WorkflowSnapshot& w) const;
    void showPage (int page);
    void setWorkPageVisible (bool visible);
    void applyTheme (BarReadingMode mode);
    void updateScaledFonts();
    void syncReadingModeBoxAppearance();
    void syncBarOptions();
    void syncPreviewOptions();
    void syncCustomStartOptions();
    void syncCustomEndOptions();
    void updateCustomStartControls();
    void updateCustomEndControls (int analysisEndBar);
    void layoutLedBarDisplay();
    void updateAsyncBusyOverlay();
    juce::Rectangle<int> spinnerBox() const;
    void noticeNewGeneration();
    // The Settings page gets the session's values (and the cue rows when they changed).
    void refreshSettingsPage (bool tick);
    void repaintGenerateButtonArea();
    juce::Font barDisplayFont (float size) const;

    // The release check at opening: a newer, not skipped release is offered once.
    void offerUpdate (const UpdateCheckResult& result);
    void wireSettingsPage();
    void applyPendingVoice();

    // The MIDI import's window side: when it takes no drop, and its overlay.
    bool isDragRefused() const;
    void setMidiDropOverlayVisible (bool visible);

    Header header;
    StatusPanel status;
    ControlWell well;
    CustomBarRows rows;
    juce::TextButton generate; // the action row's
    WaveformView waveform;
    SettingsPanel settingsPage;
    GeneratingOverlay busyOverlay;
    MidiDropOverlay dropOverlay;

    TollbellAudioProcessor& tollbell;
    TollbellLookAndFeel lookAndFeel;
    // Shows the controls' tooltips inside the plug-in window, in the window's look.
    juce::TooltipWindow tooltipWindow { this, 700 };
    ThemePalette palette;
    EditorLayout layout;
    BarReadingMode appliedMode = BarReadingMode::Standard;
    int currentPage = 0;
    float ledFontSize = 58.0f;

    // Generation and busy bookkeeping.
    int32_t seenGeneration = 0;
    bool generationPending = false;
    juce::uint32 generationClickMs = 0;
    bool completionSeen = false;
    float spinnerPhase = 0.0f;
    int lampTick = 0;
    WorkflowState lastState = WorkflowState::Idle;
    int busyToken = 0;
    // Drops on a host window that embeds ours and names ours as its proxy reach us.
    platform::HostDropProxies hostDropProxies;
    bool attachedAtSmallest = false; // a host that keeps the attached size as its window's smallest
    bool asyncBusyActive = false;
    juce::uint32 busyStartMs = 0;

    bool updatePromptShown = false;
    // A voice double-clicked on the Settings page, applied on return to the Work page.
    std::optional<SpeechVoicePack> pendingVoice;

    MidiImportFlow midiImportFlow;

    // What the last refresh showed, so an idle tick changes nothing.
    WorkflowSnapshot shownWorkflow;
    DisplaySnapshot shownDisplay;
    bool lampLit = false;
    bool firstRefresh = true;
    bool shownOverlayBusy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TollbellAudioProcessorEditor)
};

} // namespace tollbell
