#pragma once

#include "editor/AnnouncementLanguageIndicator.h"
#include "editor/EditorLayout.h"
#include "editor/SettingsPanel.h"
#include "editor/VoicePackIndicator.h"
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

// One MIDI import in progress: the parse and the user's answer to the notice may come in
// either order; the import completes once both are in.
struct MidiImportFlowState
{
    unsigned int token = 0;
    juce::File file;
    std::optional<ProjectTimeline> timeline;
    juce::String error;
    bool parseDone = false;
    bool confirmed = false;
    bool cancelled = false;
    // The user agreed to replace the session's timeline: the session is cleared only when
    // the import succeeds, so a failed import leaves the analysis and the output as they were.
    bool replacesTimeline = false;
};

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

    // Dropping a Standard MIDI File exported from the host imports its timeline.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // True when a path names an existing file (not a folder) ending in .mid or .midi (any case).
    static bool containsMidiFile (const juce::StringArray& files);
    // The first such file in list order; none gives a default File.
    static juce::File firstMidiFile (const juce::StringArray& files);
    bool isMidiImportActive() const noexcept { return midiImport.has_value(); }
    bool isDropOverlayShown() const noexcept { return dropOverlayShown; }

    bool isOnSettingsPage() const noexcept { return currentPage == 1; }
    const EditorLayout& getLayout() const noexcept { return layout; }
    const ThemePalette& getPalette() const noexcept { return palette; }

    // The children tests drive.
    juce::TextButton workTab, settingsTab, uiLanguage, clear, generate;
    juce::ToggleButton mute, barCues, timeSigPreview, tempoPreview, customStart, customEnd;
    juce::ComboBox readingMode;
    juce::Slider customStartBar, customEndBar;
    juce::Label title, productName, credit, statusMessage, projectBar, ledDisplay, optionsSummary, transportLine;
    std::array<juce::Label, 5> captions;
    juce::Label customStartCaption, customStartPrefix, customStartSuffix, customEndCaption, customEndPrefix, customEndSuffix;
    VoicePackIndicator voiceIndicator;
    AnnouncementLanguageIndicator languageIndicator;
    WaveformView waveform;
    SettingsPanel settingsPage;
    GeneratingOverlay busyOverlay;
    MidiDropOverlay dropOverlay;

    // A press on Generate while it is out of use because there is no timeline: the window
    // says what to do instead of nothing.
    void mouseUp (const juce::MouseEvent& e) override;
    // What a press on Generate without a timeline shows (a text of the host's way in).
    juce::String generateWithoutTimelineHint() const;

private:
    void timerCallback() override;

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
    void repaintGenerateButtonArea();
    juce::Font barDisplayFont (float size) const;

    // The release check at opening: a newer, not skipped release is offered once.
    void offerUpdate (const UpdateCheckResult& result);
    void wireSettingsPage();
    void applyPendingVoice();

    // The MIDI drop import (MidiDropImport.cpp).
    bool isDragRefused() const;
    void setMidiDropOverlayVisible (bool visible);
    void handleMidiFileDrop (const juce::File& file);
    void beginMidiImportFlow (const juce::File& file, bool replacesTimeline);
    void receiveMidiParseResult (unsigned int token, MidiImportResult result);
    void answerMidiImportNotice (unsigned int token, bool ok, bool dontShowAgain);
    void tryCompleteMidiImport (unsigned int token);
    void finishMidiImport (MidiImportFlowState flow);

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
    bool asyncBusyActive = false;
    juce::uint32 busyStartMs = 0;

    bool updatePromptShown = false;
    // A voice double-clicked on the Settings page, applied on return to the Work page.
    std::optional<SpeechVoicePack> pendingVoice;

    // The MIDI import in progress, if any.
    std::optional<MidiImportFlowState> midiImport;
    unsigned int midiImportCounter = 0;
    unsigned int activeMidiImportToken = 0;
    bool dropOverlayShown = false;

    // What the last refresh showed, so an idle tick changes nothing.
    WorkflowSnapshot shownWorkflow;
    DisplaySnapshot shownDisplay;
    bool lampLit = false;
    bool firstRefresh = true;
    bool shownOverlayBusy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TollbellAudioProcessorEditor)
};

} // namespace tollbell
