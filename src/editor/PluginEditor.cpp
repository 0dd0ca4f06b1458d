/*
 * Builds and runs the plug-in's editor. The constructor creates the header tabs, status labels,
 * control well, custom bar rows, generate button, waveform, settings page and overlays. It wires
 * each control to the processor's setters, then starts the refresh timer, the locale handler and
 * an update check. Most control callbacks keep one rule: while isBusy reports a generation or a
 * request in flight, nothing is sent to the processor, and the control is put back to the
 * session's value from a fresh workflow snapshot. currentPage, generationPending and
 * asyncBusyActive are shared by page switching, the generate path and the async busy phase, and
 * together they decide whether isDragRefused turns a MIDI drop away. The destructor detaches every
 * handler and timer before the processor is told to shut down.
 */
#include "editor/PluginEditor.h"
#include "editor/PluginEditorDetail.h"

#include "editor/ConfirmDialog.h"
#include "editor/EditorDecisions.h"
#include "editor/StatusDisplay.h"
#include "editor/UpdatePrompt.h"
#include "locale/UiLocale.h"
#include "locale/UiStrings.h"
#include "platform/PlatformServices.h"
#include "processor/PluginProcessor.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"

namespace tollbell
{

using namespace editor_detail;

// The waveform reads the rendered WAV path from a fresh snapshot on each call rather than from a
// stored copy.
TollbellAudioProcessorEditor::TollbellAudioProcessorEditor (TollbellAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      waveform (
          p.getThumbnail(), [&p] { return p.getWorkflowSnapshot().outputWav; },
          [&p]
          {
              // The file is revealed only when it exists as a file, so an empty or stale path does
              // nothing.
              const juce::File file (p.getWorkflowSnapshot().outputWav);
              if (file.existsAsFile())
                  platform::revealInFileManager (file);
          },
          &p.getClickThumbnail()),
      tollbell (p),
      palette (themePaletteFor (BarReadingMode::Standard)),
      midiImportFlow (p, { this, [this] { return isDragRefused(); }, [this] (bool shown) { setMidiDropOverlayVisible (shown); },
                           [this] { beginAsyncBusy(); }, [this] (std::function<void()> then) { endAsyncBusy (std::move (then)); },
                           [this]
                           {
                               // The import flow reaches the editor only through these callbacks.
                               // Drops are refused by isDragRefused, its busy phase is the
                               // editor's async busy phase, and its dialogs take the current
                               // palette and font scale. Once a timeline is installed, the
                               // controls, the generate area and the action row are refreshed
                               // here.
                               refreshFromProcessor();
                               repaintGenerateButtonArea();
                               repaint (layout.actionRow);
                           },
                           [this] { return std::make_pair (palette, layout.fontScale); } })
{
    // The look is set before any child is added. applyTheme later switches the reading mode to the
    // session's.
    lookAndFeel.setReadingMode (BarReadingMode::Standard);
    setLookAndFeel (&lookAndFeel);
    nameWidgets();

    // Header.
    for (auto* tab : { &header.workTab, &header.settingsTab })
    {
        tab->setRadioGroupId (tabRadioGroup);
        // The tabs do not toggle themselves; showPage sets both states, so they always match
        // currentPage.
        tab->setClickingTogglesState (false);
        tab->getProperties().set (StyleProperty::tabButton, true);
        addAndMakeVisible (tab);
    }
    header.workTab.setToggleState (true, juce::dontSendNotification);
    header.workTab.onClick = [this]
    {
        // Going back to the work page first applies a voice chosen by double-click on the settings
        // page.
        applyPendingVoice();
        showPage (0);
    };
    header.settingsTab.onClick = [this] { showPage (1); };
    header.uiLanguage.getProperties().set (StyleProperty::uiLanguageButton, true);
    header.uiLanguage.onClick = [] { UiLocale::switchUiLanguage(); };
    header.mute.getProperties().set (StyleProperty::muteButton, true);
    header.mute.onClick = [this] { tollbell.setPreviewMuted (header.mute.getToggleState()); };
    header.title.setText (juce::String (juce::CharPointer_UTF8 ("\xe5\x93\x8d\xe9\x93\x83\xe5\x84\xbf")), juce::dontSendNotification);
    header.productName.setText ("Tollbell", juce::dontSendNotification);
    for (auto* c : std::initializer_list<juce::Component*> { &header.uiLanguage, &header.mute, &header.title, &header.productName })
        addAndMakeVisible (c);

    // Status panel.
    for (auto* label :
         { &status.credit, &status.statusMessage, &status.projectBar, &status.ledDisplay, &status.optionsSummary, &status.transportLine })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    status.credit.setJustificationType (juce::Justification::centredRight);
    status.projectBar.setJustificationType (juce::Justification::centredRight);
    for (auto* label : { &status.statusMessage, &status.ledDisplay, &status.optionsSummary, &status.transportLine })
        label->setJustificationType (juce::Justification::centred);
    // The label keeps its text for the glow painting, but its own text colour is made invisible.
    status.ledDisplay.setColour (juce::Label::textColourId, juce::Colours::transparentBlack); // painted with a glow
    status.languageIndicator.setBracketed (true);
    status.voiceIndicator.onChange = [this] (SpeechVoicePack pack)
    {
        // A voice picked from the indicator is dropped while busy.
        if (! isBusy())
            tollbell.setSpeechVoicePack (pack);
    };
    status.languageIndicator.onChange = [this] (AnnouncementLanguage language)
    {
        if (isBusy())
            return;
        // The override flag records whether the chosen announcement language differs from the UI
        // language. English chosen under a non-English UI sets it; English under an English UI
        // clears it.
        tollbell.setAnnouncementLanguageOverride ((language == AnnouncementLanguage::English) != UiLocale::isEnglish());
        tollbell.setAnnouncementLanguage (language);
    };
    addAndMakeVisible (status.voiceIndicator);
    addAndMakeVisible (status.languageIndicator);

    // Control well.
    for (auto& caption : well.captions)
    {
        caption.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (caption);
    }
    well.clear.getProperties().set (StyleProperty::squareButton, true);
    well.clear.setEnabled (false);
    well.clear.onClick = [this]
    {
        tollbell.clearSession();
        repaintGenerateButtonArea();
    };
    well.readingMode.getProperties().set (StyleProperty::readingModeSelector, true);
    well.readingMode.onChange = [this]
    {
        // The mode is read before the busy check. While busy, the selector is put back to the
        // session's mode without notification, so this handler does not fire again.
        const auto mode = EditorDecisions::readingModeForItemId (well.readingMode.getSelectedId());
        if (isBusy())
        {
            well.readingMode.setSelectedId (EditorDecisions::readingModeItemId (tollbell.getWorkflowSnapshot().render.mode),
                                            juce::dontSendNotification);
            return;
        }
        tollbell.setBarReadingMode (mode);
        // The processor's mode is set first, then the editor restyles itself for that mode.
        applyTheme (mode);
    };
    for (auto* toggle : { &well.barCues, &well.timeSigPreview, &well.tempoPreview })
    {
        // The toggles start on; the first refresh replaces them with the session's stored values.
        toggle->setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (toggle);
    }
    well.barCues.onClick = [this] { syncBarOptions(); };
    well.timeSigPreview.onClick = [this] { syncPreviewOptions(); };
    well.tempoPreview.onClick = [this] { syncPreviewOptions(); };
    addAndMakeVisible (well.clear);
    addAndMakeVisible (well.readingMode);

    // Action row.
    for (auto* slider : { &rows.customStartBar, &rows.customEndBar })
    {
        slider->setSliderStyle (juce::Slider::IncDecButtons);
        slider->getProperties().set (StyleProperty::squareIncDec, true);
        // The start bar ranges over 1 to 9999. The end bar starts at 1 to 1 until
        // updateCustomEndControls widens it to the analysed end bar.
        slider->setRange (1.0, slider == &rows.customStartBar ? 9999.0 : 1.0, 1.0);
        slider->setValue (1.0, juce::dontSendNotification);
        addAndMakeVisible (slider);
    }
    rows.customStartBar.onValueChange = [this] { syncCustomStartOptions(); };
    rows.customEndBar.onValueChange = [this] { syncCustomEndOptions(); };
    rows.customStart.onClick = [this]
    {
        // While busy, the toggle is reset to the session's value and the lambda ends there.
        if (isBusy())
            return setToggleIfChanged (rows.customStart, tollbell.getWorkflowSnapshot().render.bars.useCustomStartBar);
        updateCustomStartControls();
        syncCustomStartOptions();
    };
    rows.customEnd.onClick = [this]
    {
        const auto w = tollbell.getWorkflowSnapshot();
        if (isBusy())
            return setToggleIfChanged (rows.customEnd, w.render.bars.useCustomEndBar);
        if (rows.customEnd.getToggleState())
        {
            // Turning the end bar on seeds the spinner. A stored end below 2 with an analysis
            // longer than one bar takes the analysis end, so stored 1 with analysis 32 gives 32. A
            // stored end of 2 or more is restored. Otherwise the spinner keeps its value.
            if (w.render.bars.customEndBar < 2 && w.analysisEndBar > 1)
                rows.customEndBar.setValue (w.analysisEndBar, juce::dontSendNotification);
            else if (w.render.bars.customEndBar >= 2)
                rows.customEndBar.setValue (w.render.bars.customEndBar, juce::dontSendNotification);
        }
        // The range and clamping run before the options are sent, so syncCustomEndOptions reads
        // the clamped value.
        updateCustomEndControls (w.analysisEndBar);
        syncCustomEndOptions();
    };
    for (auto* c :
         std::initializer_list<juce::Component*> { &rows.customStart, &rows.customEnd, &rows.customStartCaption, &rows.customStartPrefix,
                                                   &rows.customStartSuffix, &rows.customEndCaption, &rows.customEndPrefix, &rows.customEndSuffix })
        addAndMakeVisible (c);
    for (auto* label : { &rows.customStartCaption, &rows.customStartPrefix, &rows.customStartSuffix, &rows.customEndCaption, &rows.customEndPrefix,
                         &rows.customEndSuffix })
    {
        label->getProperties().set (StyleProperty::plainLabel, true);
        label->setInterceptsMouseClicks (false, false); // the toggle's and spinner's targets reach over them
    }

    generate.getProperties().set (StyleProperty::primaryButton, true);
    generate.onClick = [this]
    {
        // All four option groups are pushed from the widgets before generation starts, so the
        // render uses what the controls show.
        syncBarOptions();
        syncPreviewOptions();
        syncCustomStartOptions();
        syncCustomEndOptions();
        tollbell.startSpeechGeneration();
        noticeNewGeneration();
    };
    addAndMakeVisible (generate);
    // The editor listens to the generate button's mouse events, so mouseUp can explain a click on
    // it while it is disabled.
    generate.addMouseListener (this, false);
    waveform.onClickMuteChanged = [this] (bool muted) { tollbell.setPreviewClickMuted (muted); };
    addAndMakeVisible (waveform);
    // The settings page and both overlays start hidden; page switching and the busy and drop logic
    // reveal them.
    addChildComponent (settingsPage);
    settingsPage.setLookAndFeel (&lookAndFeel);
    wireSettingsPage();
    addChildComponent (busyOverlay);
    addChildComponent (dropOverlay);
    busyOverlay.setAlwaysOnTop (true);
    dropOverlay.setAlwaysOnTop (true);

    // The controls start from the session (opening the window never changes a setting the
    // project stored: the first refresh below pulls every value in).
    applyTheme (tollbell.getWorkflowSnapshot().render.mode);
    updateCustomStartControls();
    updateCustomEndControls (tollbell.getWorkflowSnapshot().analysisEndBar);

    setResizable (true, true);
    setResizeLimits (EditorLayout::minWidth, EditorLayout::minHeight, EditorLayout::maxWidth, EditorLayout::maxHeight);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (static_cast<double> (EditorLayout::designWidth) / EditorLayout::designHeight);
    setSize (EditorLayout::designWidth, EditorLayout::designHeight);

    // A generation that ended before the window opened is not shown as new; one that is
    // running shows the busy overlay as if it had just started.
    seenGeneration = tollbell.getGenerationStartedCount();
    if (tollbell.getWorkflowSnapshot().state == WorkflowState::Generating)
    {
        generationPending = true;
        generationClickMs = juce::Time::getMillisecondCounter();
    }

    startTimer (refreshIntervalMs);
    // Assigning replaces any handler set before. The SafePointer skips a deleted editor, and the
    // destructor clears the slot.
    UiLocale::localeChangedHandler() = [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)]
    {
        if (safe != nullptr)
            safe->refreshLocalizedUi();
    };
    refreshLocalizedUi();

    // The check may answer after the editor is gone; the SafePointer drops the result then.
    tollbell.requestUpdateCheck (
        [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)] (const UpdateCheckResult& result)
        {
            if (safe != nullptr)
                safe->offerUpdate (result);
        });
}

void TollbellAudioProcessorEditor::nameWidgets()
{
    const std::pair<juce::Component*, const char*> named[] = {
        { &header.workTab, "workTab" },
        { &header.settingsTab, "settingsTab" },
        { &header.uiLanguage, "uiLanguage" },
        { &header.mute, "mute" },
        { &header.title, "title" },
        { &header.productName, "productName" },
        { &status.credit, "credit" },
        { &status.statusMessage, "statusMessage" },
        { &status.projectBar, "projectBar" },
        { &status.ledDisplay, "ledDisplay" },
        { &status.optionsSummary, "optionsSummary" },
        { &status.transportLine, "transportLine" },
        { &status.voiceIndicator, "voiceIndicator" },
        { &status.languageIndicator, "languageIndicator" },
        { &well.clear, "clear" },
        { &well.readingMode, "readingMode" },
        { &well.barCues, "barCues" },
        { &well.timeSigPreview, "timeSigPreview" },
        { &well.tempoPreview, "tempoPreview" },
        { &rows.customStart, "customStart" },
        { &rows.customEnd, "customEnd" },
        { &rows.customStartBar, "customStartBar" },
        { &rows.customEndBar, "customEndBar" },
        { &rows.customStartCaption, "customStartCaption" },
        { &rows.customStartPrefix, "customStartPrefix" },
        { &rows.customStartSuffix, "customStartSuffix" },
        { &rows.customEndCaption, "customEndCaption" },
        { &rows.customEndPrefix, "customEndPrefix" },
        { &rows.customEndSuffix, "customEndSuffix" },
        { &generate, "generate" },
        { &waveform, "waveform" },
        { &waveform.clickMuteButton(), "clickMute" },
        { &settingsPage, "settingsPage" },
        { &busyOverlay, "busyOverlay" },
        { &dropOverlay, "dropOverlay" },
    };
    for (const auto& [component, id] : named)
        component->setComponentID (id);
    // Captions get IDs by index: caption0, caption1 and so on.
    for (size_t i = 0; i < well.captions.size(); ++i)
        well.captions[i].setComponentID ("caption" + juce::String (static_cast<int> (i)));
}

void TollbellAudioProcessorEditor::wireSettingsPage()
{
    settingsPage.onUpdateCheck = [this]
    {
        // The busy phase lasts until the prompt's completion callback; a deleted editor never ends
        // it.
        beginAsyncBusy();
        UpdatePrompt::checkAndPromptFromSettings (this, tollbell, palette, layout.fontScale, nullptr,
                                                  [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)]
                                                  {
                                                      if (safe != nullptr)
                                                          safe->endAsyncBusy ({});
                                                  });
    };
    settingsPage.onIssueReport = [this] (const juce::String& text)
    {
        beginAsyncBusy();
        tollbell.requestFeedbackSubmit (
            text,
            [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)] (const FeedbackSubmitResult& result)
            {
                if (safe == nullptr)
                    return;
                // Busy ends before the result dialog opens, so the message appears over an idle
                // window.
                safe->endAsyncBusy ({});
                ConfirmDialog::showMessage (safe, safe->palette, safe->layout.fontScale, pick ("Issue Feedback", "问题反馈"), result.message,
                                            pick ("Dismiss", "关闭"));
            });
    };
    settingsPage.onSectionOptions = [this] (const SectionCueOptions& options)
    {
        if (! isBusy())
            tollbell.setSectionCueOptions (options);
        refreshSettingsPage (true); // while busy, the switches show the session's options again
    };
    settingsPage.onClickOwnOutput = [this] (bool on) { tollbell.setClickOutputChosen (on); };
    settingsPage.onCuesLeftClickRight = [this] (bool on)
    {
        tollbell.setCuesLeftClickRight (on); // the preview's routing: nothing to render again
        refreshSettingsPage (true);
    };
    settingsPage.onClickOptions = [this] (const ClickTrack::Options& options)
    {
        if (! isBusy())
            tollbell.setClickOptions (options);
        refreshSettingsPage (true); // while busy, the switches show the session's options again
    };
    // A single click only marks a voice pending in the list. A double click also records it, to be
    // applied when the work tab is clicked.
    settingsPage.onVoiceClicked = [this] (SpeechVoicePack pack) { settingsPage.setPendingVoicePack (pack); };
    settingsPage.onVoiceDoubleClicked = [this] (SpeechVoicePack pack)
    {
        pendingVoice = pack;
        settingsPage.setPendingVoicePack (pack);
    };
}

void TollbellAudioProcessorEditor::applyPendingVoice()
{
    // The pending voice is consumed whether or not it is applied. It is dropped when it already is
    // the session's voice or when the window is busy.
    if (! pendingVoice)
        return;
    const auto pack = *pendingVoice;
    pendingVoice.reset();
    settingsPage.setPendingVoicePack (std::nullopt);
    if (pack == tollbell.getWorkflowSnapshot().render.voice || isBusy())
        return;
    // The voice is applied only when the catalog lists that pack as installed.
    for (const auto& entry : SpeechAssetLibrary::buildVoicePackCatalog())
        if (entry.pack == pack && entry.installed)
            tollbell.setSpeechVoicePack (pack);
}

void TollbellAudioProcessorEditor::offerUpdate (const UpdateCheckResult& result)
{
    // This offers at most one prompt per editor. It offers none while async work is suspended,
    // when no update exists, or when that version was skipped.
    if (tollbell.isAsyncSuspended() || updatePromptShown || ! result.updateAvailable || tollbell.getUpdateChecker().isSkipped (result.latestVersion))
        return;
    updatePromptShown = true;
    UpdateAvailableDialog::show (this, palette, layout.fontScale, tollbell, UpdateInfo::from (result));
}

TollbellAudioProcessorEditor::~TollbellAudioProcessorEditor()
{
    UiLocale::localeChangedHandler() = nullptr;
    ++busyToken; // no delayed busy completion runs from here on
    stopTimer();
    hostDropProxies.forget(); // while the window whose peer it routes to still stands
    busyOverlay.stopAnimating();
    busyOverlay.setVisible (false);
    waveform.stopTimer();
    settingsPage.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The processor is told last, after the editor's timers, overlays, look and callbacks are
    // detached.
    tollbell.prepareForShutdown();
}

//==============================================================================
bool TollbellAudioProcessorEditor::isBusy() const
{
    // Busy covers a running generation and any request the processor has in flight.
    return tollbell.getWorkflowSnapshot().state == WorkflowState::Generating || tollbell.isRequestInFlight();
}

// StatusDisplay decides the lock from the snapshot together with whether an overlay is busy.
bool TollbellAudioProcessorEditor::isLocked (const WorkflowSnapshot& w) const { return StatusDisplay::isLocked (w, overlayBusy()); }

void TollbellAudioProcessorEditor::showPage (int page)
{
    currentPage = page;
    header.workTab.setToggleState (page == 0, juce::dontSendNotification);
    header.settingsTab.setToggleState (page == 1, juce::dontSendNotification);
    setWorkPageVisible (page == 0);
    settingsPage.setVisible (page == 1);
    // Opening settings withdraws any drop offer and refreshes that page. Both pages then refresh
    // from the processor.
    if (page == 1)
    {
        midiImportFlow.withdrawOffer();
        refreshSettingsPage (false);
    }
    refreshFromProcessor();
    repaint();
}

void TollbellAudioProcessorEditor::setWorkPageVisible (bool visible)
{
    for (auto* c : std::initializer_list<juce::Component*> { &status.credit,
                                                             &status.statusMessage,
                                                             &status.transportLine,
                                                             &status.optionsSummary,
                                                             &status.voiceIndicator,
                                                             &status.projectBar,
                                                             &status.ledDisplay,
                                                             &well.clear,
                                                             &well.readingMode,
                                                             &well.barCues,
                                                             &well.timeSigPreview,
                                                             &well.tempoPreview,
                                                             &rows.customStart,
                                                             &rows.customStartCaption,
                                                             &rows.customStartPrefix,
                                                             &rows.customStartBar,
                                                             &rows.customStartSuffix,
                                                             &rows.customEnd,
                                                             &rows.customEndCaption,
                                                             &rows.customEndPrefix,
                                                             &rows.customEndBar,
                                                             &rows.customEndSuffix,
                                                             &generate,
                                                             &waveform })
        setVisibleIfChanged (*c, visible);
    // The captions share the work page's visibility.
    for (auto& caption : well.captions)
        setVisibleIfChanged (caption, visible);
}

//==============================================================================
void TollbellAudioProcessorEditor::syncBarOptions()
{
    // The snapshot is taken first so the busy branch can restore the stored value. Otherwise only
    // announceBars changes, and the other bar fields are kept from the session.
    const auto w = tollbell.getWorkflowSnapshot();
    if (isBusy())
        return setToggleIfChanged (well.barCues, w.render.bars.announceBars);
    auto bars = w.render.bars;
    bars.announceBars = well.barCues.getToggleState();
    tollbell.setBarCueOptions (bars);
}

void TollbellAudioProcessorEditor::syncPreviewOptions()
{
    const auto w = tollbell.getWorkflowSnapshot();
    if (isBusy())
    {
        setToggleIfChanged (well.tempoPreview, w.render.previews.announceTempoPreview);
        setToggleIfChanged (well.timeSigPreview, w.render.previews.announceTimeSigPreview);
        return;
    }
    // The options start from a default PreviewCueOptions, with only the two toggles filled in.
    PreviewCueOptions previews;
    previews.announceTempoPreview = well.tempoPreview.getToggleState();
    previews.announceTimeSigPreview = well.timeSigPreview.getToggleState();
    tollbell.setPreviewCueOptions (previews);
}

void TollbellAudioProcessorEditor::syncCustomStartOptions()
{
    // Unlike the toggle handlers, this restores nothing while busy: the widgets keep their values
    // and the session keeps its own.
    if (isBusy())
        return;
    auto bars = tollbell.getWorkflowSnapshot().render.bars;
    bars.useCustomStartBar = rows.customStart.getToggleState();
    // The spinner value is cast to int32; the step of 1 keeps it whole.
    bars.customStartBar = static_cast<int32_t> (rows.customStartBar.getValue());
    tollbell.setBarCueOptions (bars);
}

void TollbellAudioProcessorEditor::syncCustomEndOptions()
{
    if (isBusy())
        return;
    auto bars = tollbell.getWorkflowSnapshot().render.bars;
    bars.useCustomEndBar = rows.customEnd.getToggleState();
    bars.customEndBar = static_cast<int32_t> (rows.customEndBar.getValue());
    tollbell.setBarCueOptions (bars);
}

void TollbellAudioProcessorEditor::updateCustomStartControls()
{
    const bool on = rows.customStart.getToggleState();
    setEnabledIfChanged (rows.customStartBar, on);
    // A disabled spinner and its labels are dimmed to dimmedAlpha out of 255.
    for (auto* c :
         std::initializer_list<juce::Component*> { &rows.customStartBar, &rows.customStartCaption, &rows.customStartPrefix, &rows.customStartSuffix })
        setAlphaIfChanged (*c, on ? 1.0f : dimmedAlpha / 255.0f);
}

void TollbellAudioProcessorEditor::updateCustomEndControls (int analysisEndBar)
{
    const bool on = rows.customEnd.getToggleState();
    setEnabledIfChanged (rows.customEnd, true);
    setEnabledIfChanged (rows.customEndBar, on);
    for (auto* c :
         std::initializer_list<juce::Component*> { &rows.customEndBar, &rows.customEndCaption, &rows.customEndPrefix, &rows.customEndSuffix })
        setAlphaIfChanged (*c, on ? 1.0f : dimmedAlpha / 255.0f);
    // The end bar's maximum follows the analysed end, at least 1. A 1-to-1 range is stretched by
    // 1e-9 so it is not empty; for example, analysisEndBar 0 gives maximum 1 and a range of 1 to
    // 1.000000001.
    const double maximum = std::max (1, analysisEndBar);
    if (! juce::approximatelyEqual (rows.customEndBar.getMaximum(), maximum))
    {
        rows.customEndBar.setRange (1.0, std::max (1.0 + 1e-9, maximum), 1.0);
        // A value above the new maximum is clamped without notification. It reaches the processor
        // only when the custom end bar is on.
        if (rows.customEndBar.getValue() > maximum)
        {
            rows.customEndBar.setValue (maximum, juce::dontSendNotification);
            if (on)
                syncCustomEndOptions();
        }
    }
}

//==============================================================================
juce::String TollbellAudioProcessorEditor::generateWithoutTimelineHint() const
{
    // Playing the project from its start is suggested only when the host records passes.
    if (tollbell.hostRecordsPasses())
        return pick ("Nothing to generate yet: play the project from its start, or drop a MIDI file exported from your DAW on this window",
                     "尚无可生成的内容：请从头播放工程，或把从 DAW 导出的 MIDI 文件拖到此窗口");
    return pick ("Nothing to generate yet: drop a MIDI file exported from your DAW on this window",
                 "尚无可生成的内容：请把从 DAW 导出的 MIDI 文件拖到此窗口");
}

void TollbellAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    // The hint shows only for a plain click on a disabled generate button while the analysis has
    // no valid timeline. An enabled button, a drag or a valid timeline returns early.
    if (e.eventComponent != &generate || generate.isEnabled() || e.mouseWasDraggedSinceMouseDown() || tollbell.getAnalysis().timeline.isValid())
        return;
    tooltipWindow.displayTip (generate.getScreenBounds().getCentre(), generateWithoutTimelineHint());
}

bool TollbellAudioProcessorEditor::isDragRefused() const
{
    // Drops are refused off the work page, while a generation is pending or running, and during an
    // async busy phase.
    return currentPage != 0 || generationPending || asyncBusyActive || tollbell.getWorkflowSnapshot().state == WorkflowState::Generating;
}

} // namespace tollbell
