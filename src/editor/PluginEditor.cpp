#include "editor/PluginEditor.h"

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

namespace
{
constexpr int refreshIntervalMs = 66;
constexpr int tabRadioGroup = 9101;
constexpr float spinnerStep = 0.22f;
constexpr juce::uint32 minimumGenerationOverlayMs = 500;
constexpr int minimumBusyOverlayMs = 300;
constexpr juce::uint8 dimmedAlpha = 140;
const juce::Colour airportCyan { 0xFF4DD0E1 }, voiceCyan { 0xFF62D4E8 }, militaryGreen { 0xFF6BFF6B };

juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

void setTextIfChanged (juce::Label& label, const juce::String& text)
{
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}

void setVisibleIfChanged (juce::Component& c, bool visible)
{
    if (c.isVisible() != visible)
        c.setVisible (visible);
}

void setEnabledIfChanged (juce::Component& c, bool enabled)
{
    if (c.isEnabled() != enabled)
        c.setEnabled (enabled);
}

void setToggleIfChanged (juce::Button& b, bool on)
{
    if (b.getToggleState() != on)
        b.setToggleState (on, juce::dontSendNotification);
}

void setAlphaIfChanged (juce::Component& c, float alpha)
{
    if (! juce::approximatelyEqual (c.getAlpha(), alpha))
        c.setAlpha (alpha);
}
} // namespace

TollbellAudioProcessorEditor::TollbellAudioProcessorEditor (TollbellAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      waveform (
          p.getThumbnail(), [&p] { return p.getWorkflowSnapshot().outputWav; },
          [&p]
          {
              const juce::File file (p.getWorkflowSnapshot().outputWav);
              if (file.existsAsFile())
                  platform::revealInFileManager (file);
          }),
      settingsPage (p),
      tollbell (p),
      palette (themePaletteFor (BarReadingMode::Standard)),
      midiImportFlow (p, { this, [this] { return isDragRefused(); }, [this] (bool shown) { setMidiDropOverlayVisible (shown); },
                           [this] { beginAsyncBusy(); }, [this] (std::function<void()> then) { endAsyncBusy (std::move (then)); },
                           [this]
                           {
                               refreshFromProcessor();
                               repaintGenerateButtonArea();
                               repaint (layout.actionRow);
                           },
                           [this] { return std::make_pair (palette, layout.fontScale); } })
{
    lookAndFeel.setReadingMode (BarReadingMode::Standard);
    setLookAndFeel (&lookAndFeel);
    nameWidgets();

    // Header.
    for (auto* tab : { &header.workTab, &header.settingsTab })
    {
        tab->setRadioGroupId (tabRadioGroup);
        tab->setClickingTogglesState (false);
        tab->getProperties().set (StyleProperty::tabButton, true);
        addAndMakeVisible (tab);
    }
    header.workTab.setToggleState (true, juce::dontSendNotification);
    header.workTab.onClick = [this]
    {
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
    status.ledDisplay.setColour (juce::Label::textColourId, juce::Colours::transparentBlack); // painted with a glow
    status.languageIndicator.setBracketed (true);
    status.voiceIndicator.onChange = [this] (SpeechVoicePack pack)
    {
        if (! isBusy())
            tollbell.setSpeechVoicePack (pack);
    };
    status.languageIndicator.onChange = [this] (AnnouncementLanguage language)
    {
        if (isBusy())
            return;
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
        const auto mode = EditorDecisions::readingModeForItemId (well.readingMode.getSelectedId());
        if (isBusy())
        {
            well.readingMode.setSelectedId (EditorDecisions::readingModeItemId (tollbell.getWorkflowSnapshot().render.mode),
                                            juce::dontSendNotification);
            return;
        }
        tollbell.setBarReadingMode (mode);
        applyTheme (mode);
    };
    for (auto* toggle : { &well.barCues, &well.timeSigPreview, &well.tempoPreview })
    {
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
        slider->setRange (1.0, slider == &rows.customStartBar ? 9999.0 : 1.0, 1.0);
        slider->setValue (1.0, juce::dontSendNotification);
        addAndMakeVisible (slider);
    }
    rows.customStartBar.onValueChange = [this] { syncCustomStartOptions(); };
    rows.customEndBar.onValueChange = [this] { syncCustomEndOptions(); };
    rows.customStart.onClick = [this]
    {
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
            if (w.render.bars.customEndBar < 2 && w.analysisEndBar > 1)
                rows.customEndBar.setValue (w.analysisEndBar, juce::dontSendNotification);
            else if (w.render.bars.customEndBar >= 2)
                rows.customEndBar.setValue (w.render.bars.customEndBar, juce::dontSendNotification);
        }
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
        syncBarOptions();
        syncPreviewOptions();
        syncCustomStartOptions();
        syncCustomEndOptions();
        tollbell.startSpeechGeneration();
        noticeNewGeneration();
    };
    addAndMakeVisible (generate);
    generate.addMouseListener (this, false);
    addAndMakeVisible (waveform);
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
    setResizeLimits (405, 465, 945, 1085);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (540.0 / 620.0);
    setSize (540, 620);

    // A generation that ended before the window opened is not shown as new; one that is
    // running shows the busy overlay as if it had just started.
    seenGeneration = tollbell.getGenerationStartedCount();
    if (tollbell.getWorkflowSnapshot().state == WorkflowState::Generating)
    {
        generationPending = true;
        generationClickMs = juce::Time::getMillisecondCounter();
    }

    startTimer (refreshIntervalMs);
    UiLocale::localeChangedHandler() = [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)]
    {
        if (safe != nullptr)
            safe->refreshLocalizedUi();
    };
    refreshLocalizedUi();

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
        { &settingsPage, "settingsPage" },
        { &busyOverlay, "busyOverlay" },
        { &dropOverlay, "dropOverlay" },
    };
    for (const auto& [component, id] : named)
        component->setComponentID (id);
    for (size_t i = 0; i < well.captions.size(); ++i)
        well.captions[i].setComponentID ("caption" + juce::String (static_cast<int> (i)));
}

void TollbellAudioProcessorEditor::wireSettingsPage()
{
    settingsPage.onUpdateCheck = [this]
    {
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
                safe->endAsyncBusy ({});
                ConfirmDialog::showMessage (safe, safe->palette, safe->layout.fontScale, pick ("Issue Feedback", "问题反馈"), result.message,
                                            pick ("Dismiss", "关闭"));
            });
    };
    settingsPage.onVoiceClicked = [this] (SpeechVoicePack pack) { settingsPage.setPendingVoicePack (pack); };
    settingsPage.onVoiceDoubleClicked = [this] (SpeechVoicePack pack)
    {
        pendingVoice = pack;
        settingsPage.setPendingVoicePack (pack);
    };
}

void TollbellAudioProcessorEditor::applyPendingVoice()
{
    if (! pendingVoice)
        return;
    const auto pack = *pendingVoice;
    pendingVoice.reset();
    settingsPage.setPendingVoicePack (std::nullopt);
    if (pack == tollbell.getWorkflowSnapshot().render.voice || isBusy())
        return;
    for (const auto& entry : SpeechAssetLibrary::buildVoicePackCatalog())
        if (entry.pack == pack && entry.installed)
            tollbell.setSpeechVoicePack (pack);
}

void TollbellAudioProcessorEditor::offerUpdate (const UpdateCheckResult& result)
{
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
    busyOverlay.stopAnimating();
    busyOverlay.setVisible (false);
    waveform.stopTimer();
    settingsPage.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    tollbell.prepareForShutdown();
}

//==============================================================================
bool TollbellAudioProcessorEditor::isBusy() const
{
    return tollbell.getWorkflowSnapshot().state == WorkflowState::Generating || tollbell.isRequestInFlight();
}

bool TollbellAudioProcessorEditor::isLocked (const WorkflowSnapshot& w) const { return StatusDisplay::isLocked (w, overlayBusy()); }

void TollbellAudioProcessorEditor::showPage (int page)
{
    currentPage = page;
    header.workTab.setToggleState (page == 0, juce::dontSendNotification);
    header.settingsTab.setToggleState (page == 1, juce::dontSendNotification);
    setWorkPageVisible (page == 0);
    settingsPage.setVisible (page == 1);
    if (page == 1)
    {
        midiImportFlow.withdrawOffer();
        settingsPage.refreshFromProcessor();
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
    for (auto& caption : well.captions)
        setVisibleIfChanged (caption, visible);
}

//==============================================================================
void TollbellAudioProcessorEditor::applyTheme (BarReadingMode mode)
{
    appliedMode = mode;
    palette = themePaletteFor (mode);
    lookAndFeel.setReadingMode (mode);
    lookAndFeel.fontScale = layout.fontScale;
    const bool military = mode == BarReadingMode::Tactical;
    // Controls copy the look's colours when they are made (a number box's text box among
    // them): every child takes the new theme's colours now.
    sendLookAndFeelChange();

    waveform.setPalette (palette);
    waveform.setScale (layout.fontScale);
    busyOverlay.setPalette (palette);
    dropOverlay.setPalette (palette);
    settingsPage.setPalette (palette);

    for (auto* toggle : { &well.barCues, &well.timeSigPreview, &well.tempoPreview })
        toggle->getProperties().set (StyleProperty::horizontalSwitch, ! military);
    for (auto* toggle : { &rows.customStart, &rows.customEnd })
    {
        toggle->getProperties().remove (StyleProperty::horizontalSwitch);
        toggle->getProperties().set (StyleProperty::verticalSwitch, true);
        toggle->getProperties().set (StyleProperty::verticalAirportSwitch, ! military);
    }

    header.title.setColour (juce::Label::textColourId, palette.textPrimary);
    for (auto* label : { &header.productName, &status.projectBar })
        label->setColour (juce::Label::textColourId, palette.textSecondary);
    status.credit.setColour (juce::Label::textColourId, palette.textSecondary);
    status.statusMessage.setColour (juce::Label::textColourId, palette.textMuted);
    for (auto* label : { &status.transportLine, &status.optionsSummary })
        label->setColour (juce::Label::textColourId, military ? militaryGreen : airportCyan);
    for (auto& caption : well.captions)
        caption.setColour (juce::Label::textColourId, palette.textSecondary);
    for (auto* label : { &rows.customStartCaption, &rows.customEndCaption })
        label->setColour (juce::Label::textColourId, palette.textSecondary);
    for (auto* label : { &rows.customStartPrefix, &rows.customStartSuffix, &rows.customEndPrefix, &rows.customEndSuffix })
        label->setColour (juce::Label::textColourId, palette.textMuted);

    status.voiceIndicator.setBracketed (military);
    status.voiceIndicator.setTextColour (military ? palette.accent : voiceCyan);
    status.languageIndicator.setTextColour (palette.accent);

    syncReadingModeBoxAppearance();
    updateScaledFonts();
    if (getWidth() > 0)
        resized();
    repaint();
}

void TollbellAudioProcessorEditor::updateScaledFonts()
{
    const float f = layout.fontScale, s = layout.scale;
    auto set = [] (juce::Label& label, float size, UiFontWeight weight = UiFontWeight::Regular)
    { label.setFont (fontForText (label.getText(), size, weight)); };
    set (header.title, 26.0f * f, UiFontWeight::SemiBold);
    set (header.productName, 10.0f * f);
    set (status.credit, 10.0f * f);
    set (status.statusMessage, 11.0f * f);
    set (status.projectBar, 10.0f * f);
    set (status.optionsSummary, 12.0f * f);
    set (status.transportLine, 12.0f * f);
    for (auto& caption : well.captions)
        set (caption, 9.0f * f);
    for (auto* label : { &rows.customStartCaption, &rows.customEndCaption })
        set (*label, 9.5f * s);
    for (auto* label : { &rows.customStartPrefix, &rows.customStartSuffix, &rows.customEndPrefix, &rows.customEndSuffix })
        set (*label, 11.76f * s);
    status.voiceIndicator.setFont (getUiFont (9.0f * f));
    status.languageIndicator.setFont (getUiFont (9.0f * f));
    for (auto* slider : { &rows.customStartBar, &rows.customEndBar })
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, layout.r (24.0f), layout.r (14.0f));
}

void TollbellAudioProcessorEditor::syncReadingModeBoxAppearance()
{
    auto colour = EditorDecisions::readingModeForItemId (well.readingMode.getSelectedId()) == BarReadingMode::Tactical
                      ? militaryGreen
                      : (appliedMode == BarReadingMode::Tactical ? militaryGreen : voiceCyan);
    if (! well.readingMode.isEnabled())
        colour = colour.withAlpha (static_cast<juce::uint8> (0x73));
    if (well.readingMode.findColour (juce::ComboBox::textColourId) != colour)
        well.readingMode.setColour (juce::ComboBox::textColourId, colour);
}

//==============================================================================
void TollbellAudioProcessorEditor::syncBarOptions()
{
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
    PreviewCueOptions previews;
    previews.announceTempoPreview = well.tempoPreview.getToggleState();
    previews.announceTimeSigPreview = well.timeSigPreview.getToggleState();
    tollbell.setPreviewCueOptions (previews);
}

void TollbellAudioProcessorEditor::syncCustomStartOptions()
{
    if (isBusy())
        return;
    auto bars = tollbell.getWorkflowSnapshot().render.bars;
    bars.useCustomStartBar = rows.customStart.getToggleState();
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
    const double maximum = std::max (1, analysisEndBar);
    if (! juce::approximatelyEqual (rows.customEndBar.getMaximum(), maximum))
    {
        rows.customEndBar.setRange (1.0, std::max (1.0 + 1e-9, maximum), 1.0);
        if (rows.customEndBar.getValue() > maximum)
        {
            rows.customEndBar.setValue (maximum, juce::dontSendNotification);
            if (on)
                syncCustomEndOptions();
        }
    }
}

//==============================================================================
juce::Font TollbellAudioProcessorEditor::barDisplayFont (float size) const { return getCjkUiFont (size).withExtraKerningFactor (0.075f); }

void TollbellAudioProcessorEditor::layoutLedBarDisplay()
{
    if (layout.ledTop >= layout.ledBottom)
        return;
    const float s = layout.scale;
    const int pad = layout.r (14.0f);
    const auto& rect = layout.statusInner;
    const float H = static_cast<float> (std::max (1, layout.ledBottom - layout.ledTop - 2 * pad));
    const float W = static_cast<float> (std::max (1, rect.getWidth()));
    const auto sample = UiStrings::barCue (888);
    auto measure = [this] (const juce::String& text, const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true);
    };

    float lo = 58.0f, hi = 96.0f;
    for (int i = 0; i < 10; ++i)
    {
        const float mid = (lo + hi) / 2.0f;
        const auto box = measure (sample, barDisplayFont (mid * s));
        if (box.getHeight() <= H && box.getWidth() <= W)
            lo = mid;
        else
            hi = mid;
    }
    ledFontSize = lo;
    const auto font = barDisplayFont (lo * s);
    status.ledDisplay.setFont (font);
    const auto text = status.ledDisplay.getText().isEmpty() ? sample : status.ledDisplay.getText();
    const int h = std::max (1, juce::roundToInt (measure (text, font).getHeight()));
    status.ledDisplay.setBounds (rect.getX(), layout.ledTop + pad + (juce::roundToInt (H) - h) / 2, rect.getWidth(), h);
    busyOverlay.setSpinnerSize (ledFontSize);
}

void TollbellAudioProcessorEditor::resized()
{
    const int prefixWidth = UiLocale::isEnglish()
                                ? juce::roundToInt (getUiFont (11.76f * (static_cast<float> (getHeight()) / 620.0f)).getStringWidthFloat ("Bar"))
                                      + juce::roundToInt (static_cast<float> (getHeight()) / 620.0f)
                                : juce::roundToInt (14.0f * static_cast<float> (getHeight()) / 620.0f);
    layout = EditorLayout::compute (getWidth(), getHeight(), appliedMode == BarReadingMode::Tactical, ! UiLocale::isEnglish(), prefixWidth);
    lookAndFeel.fontScale = layout.fontScale;
    updateScaledFonts();

    header.title.setBounds (layout.title);
    header.productName.setBounds (layout.productName);
    header.workTab.setBounds (layout.workTab);
    header.settingsTab.setBounds (layout.settingsTab);
    header.mute.setBounds (layout.mute);
    header.uiLanguage.setBounds (layout.uiLanguage);
    settingsPage.setFontScale (layout.fontScale);
    settingsPage.setBounds (layout.settingsPage);

    status.voiceIndicator.setBounds (layout.voiceIndicator);
    status.languageIndicator.setBounds (layout.languageIndicator);
    status.credit.setBounds (layout.credit);
    status.optionsSummary.setBounds (layout.optionsSummary);
    status.transportLine.setBounds (layout.transportLine);
    status.projectBar.setBounds (layout.projectBar);
    status.statusMessage.setBounds (layout.statusMessage);
    layoutLedBarDisplay();

    juce::Component* columns[] = { &well.clear, &well.readingMode, &well.barCues, &well.timeSigPreview, &well.tempoPreview };
    for (size_t i = 0; i < 5; ++i)
    {
        well.captions[i].setBounds (layout.captions[i]);
        columns[i]->setBounds (layout.controls[i]);
    }

    auto placeRow = [] (const EditorLayout::CustomRow& row, juce::Component& toggle, juce::Label& caption, juce::Label& prefix, juce::Slider& slider,
                        juce::Label& suffix)
    {
        StyleProperty::placeWithFace (toggle, row.toggleTarget, row.toggle);
        caption.setBounds (row.caption.withWidth (std::max (row.caption.getWidth(), 1)));
        prefix.setBounds (row.prefix);
        StyleProperty::placeWithFace (slider, row.sliderTarget, row.slider);
        suffix.setBounds (row.suffix);
    };
    placeRow (layout.start, rows.customStart, rows.customStartCaption, rows.customStartPrefix, rows.customStartBar, rows.customStartSuffix);
    placeRow (layout.end, rows.customEnd, rows.customEndCaption, rows.customEndPrefix, rows.customEndBar, rows.customEndSuffix);
    for (auto* prefix : { &rows.customStartPrefix, &rows.customEndPrefix })
        prefix->setJustificationType (UiLocale::isEnglish() ? juce::Justification::centredRight : juce::Justification::centredLeft);
    generate.setBounds (layout.generate);
    waveform.setBounds (layout.waveform);
    waveform.setScale (layout.fontScale);

    busyOverlay.setBounds (getLocalBounds());
    busyOverlay.setScale (layout.fontScale);
    busyOverlay.setSpinnerArea (spinnerBox());
    dropOverlay.setBounds (getLocalBounds());
    dropOverlay.setScale (layout.fontScale);
}

juce::Rectangle<int> TollbellAudioProcessorEditor::spinnerBox() const
{
    if (currentPage == 0 && status.ledDisplay.isVisible() && ! status.ledDisplay.getBounds().isEmpty())
        return status.ledDisplay.getBounds();
    const int h = std::max (1, juce::roundToInt (ledFontSize * layout.scale * 1.15f));
    const int w = std::max (juce::roundToInt (120.0f * layout.scale), 3 * h);
    return getLocalBounds().withSizeKeepingCentre (w, h);
}

//==============================================================================
void TollbellAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette.background); // the window's frame too: unpainted, it shows whatever the host had there
    UiTheme::fillBackground (g, getLocalBounds(), palette);
    const float r = 8.0f;
    g.setColour (palette.panelInset.withAlpha (0.6f));
    g.fillRoundedRectangle (layout.tabWell.toFloat(), r);
    if (currentPage != 0)
        return;

    const bool military = appliedMode == BarReadingMode::Tactical;
    const auto wellTexture = UiAssets::get (military ? UiAssets::Texture::MetalWellMilitary : UiAssets::Texture::MetalWellAirport);
    g.setColour (palette.panelInset);
    g.fillRoundedRectangle (layout.statusPanel.toFloat(), r);
    UiAssets::drawRoundedTiled (g, layout.statusPanel.toFloat(), r, wellTexture, 0.82f);
    UiTheme::drawEngravedLines (g, layout.statusPanel.toFloat(), r, palette.theme);

    for (const auto& slot : layout.columnSlots)
    {
        const auto area = slot.toFloat().reduced (2.0f, 0.0f);
        g.setColour (palette.panel.withAlpha (0.9f));
        g.fillRoundedRectangle (area, 6.0f);
        UiTheme::drawEngravedLines (g, area, 6.0f, palette.theme);
        for (const auto corner : { area.getTopLeft() + juce::Point<float> (5, 5), area.getTopRight() + juce::Point<float> (-5, 5),
                                   area.getBottomLeft() + juce::Point<float> (5, -5), area.getBottomRight() + juce::Point<float> (-5, -5) })
            UiTheme::drawCtaScrew (g, corner, 2.2f * layout.scale);
    }
    for (const auto& area : { layout.startGroup.expanded (layout.r (6.0f)), layout.endGroup.expanded (layout.r (6.0f)) })
    {
        g.setColour (palette.panelInset.withAlpha (0.8f));
        g.fillRoundedRectangle (area.toFloat(), 6.0f);
        UiTheme::drawEngravedLines (g, area.toFloat(), 6.0f, palette.theme);
    }
    g.setColour (palette.panelInset);
    g.fillRoundedRectangle (layout.waveformWell.toFloat(), 6.0f);
    UiAssets::drawRoundedTiled (g, layout.waveformWell.toFloat(), 6.0f, wellTexture, 0.68f);
    UiTheme::drawEngravedLines (g, layout.waveformWell.toFloat(), 6.0f, palette.theme);
}

void TollbellAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (currentPage != 0 || dropOverlay.isVisible() || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    const bool military = appliedMode == BarReadingMode::Tactical;
    const auto& inner = layout.statusInner;

    // A divider under the bar display.
    const int dividerWidth = juce::roundToInt (static_cast<float> (inner.getWidth()) / 1.618034f);
    g.setColour ((military ? militaryGreen : airportCyan).withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillRect (inner.getCentreX() - dividerWidth / 2, layout.ledBottom, dividerWidth, 1);

    // The lamp or the status tag.
    auto state = lastState;
    bool animate = state == WorkflowState::Ready && shownDisplay.isPlaying;
    const bool lit = animate ? StatusDisplay::statusLampBeatLit (shownDisplay, juce::Time::getMillisecondCounterHiRes()) : (lampTick % 15) < 8;
    if (overlayBusy())
    {
        state = WorkflowState::Generating;
        animate = true;
    }
    else if (EditorDecisions::lampBlinks (state))
    {
        animate = true;
    }
    const bool warning = tollbell.getHostKind() == HostKind::Cubase && ! shownDisplay.isPlaying && shownDisplay.atProjectStartStopped;
    const bool glow = warning || (animate && lit);
    if (military)
    {
        const auto tag = StatusDisplay::militaryStatusTagFor (state, shownDisplay.isPlaying);
        if (tag.isNotEmpty())
            UiTheme::drawMilitaryStatusTag (g, layout.lamp, tag, warning ? palette.lampWarning : palette.accent, warning || ! animate || lit, glow,
                                            layout.fontScale);
    }
    else
    {
        auto appearance = StatusDisplay::statusLampAppearanceFor (state, palette, lit);
        if (warning)
            appearance = { palette.lampWarning, true };
        UiTheme::drawStatusLamp (g, layout.lamp.toFloat().getCentre(), 4.0f * layout.scale, appearance.colour, appearance.lit, glow);
    }

    // The bar display, with its glow.
    if (status.ledDisplay.getText().isNotEmpty() && status.ledDisplay.isVisible() && ! overlayBusy())
        UiTheme::drawGlowText (g, status.ledDisplay.getText(), status.ledDisplay.getBounds(), barDisplayFont (ledFontSize * layout.scale),
                               palette.accent, palette.glow);

    const auto footer = pick ("TOLLBELL  ·  SPOKEN BAR CUES", "响铃儿  ·  小节报号");
    const auto size = UiTheme::measureEngravedCaptionSize (footer, layout.scale);
    UiTheme::drawEngravedCaption (g, layout.footer.withSizeKeepingCentre (size.x, layout.footer.getHeight()).toFloat(), footer, palette,
                                  layout.scale);
}

void TollbellAudioProcessorEditor::repaintGenerateButtonArea()
{
    if (! generate.isVisible())
        return;
    const auto base = layout.actionRow.isEmpty() ? generate.getBounds() : layout.actionRow;
    repaint (base.expanded (layout.r (18.0f)).withTrimmedBottom (-layout.r (8.0f)).getIntersection (getLocalBounds()));
}

//==============================================================================
void TollbellAudioProcessorEditor::noticeNewGeneration()
{
    const auto started = tollbell.getGenerationStartedCount();
    if (started == 0 || started == seenGeneration)
        return;
    seenGeneration = started;
    generationPending = true;
    generationClickMs = juce::Time::getMillisecondCounter();
    completionSeen = false;
    spinnerPhase = 0.0f;
}

void TollbellAudioProcessorEditor::timerCallback()
{
    if (tollbell.isAsyncSuspended())
        return;
    const auto state = tollbell.getWorkflowSnapshot().state;
    noticeNewGeneration();
    if (EditorDecisions::lampBlinks (state) || overlayBusy())
        ++lampTick;

    if (generationPending)
    {
        if (seenGeneration - 1 < tollbell.getGenerationFinishedCount())
            completionSeen = true;
        if (completionSeen && juce::Time::getMillisecondCounter() - generationClickMs >= minimumGenerationOverlayMs)
            generationPending = completionSeen = false;
    }
    if (generationPending || asyncBusyActive)
    {
        spinnerPhase += spinnerStep;
        busyOverlay.setSpinnerPhase (spinnerPhase);
    }
    refreshFromProcessor (true);
}

void TollbellAudioProcessorEditor::refreshFromProcessor (bool onlyIfChanged)
{
    const auto w = tollbell.getWorkflowSnapshot();
    const auto d = tollbell.getDisplaySnapshot();
    noticeNewGeneration();
    if (currentPage == 1)
        settingsPage.refreshFromProcessor (onlyIfChanged);
    const bool animating = overlayBusy() || d.isPlaying || EditorDecisions::lampBlinks (w.state);
    if (onlyIfChanged && ! firstRefresh && ! animating && overlayBusy() == shownOverlayBusy && w == shownWorkflow && d == shownDisplay)
        return;
    const bool onWork = currentPage == 0;
    const bool locked = isLocked (w);
    const auto host = tollbell.getHostKind();

    const int modeId = EditorDecisions::readingModeItemId (w.render.mode);
    if (well.readingMode.getSelectedId() != modeId)
        well.readingMode.setSelectedId (modeId, juce::dontSendNotification);
    if (w.render.mode != appliedMode)
        applyTheme (w.render.mode);

    setTextIfChanged (status.statusMessage, StatusDisplay::statusMessage (w, d, host));
    if (const auto ink = w.state == WorkflowState::Error ? palette.error : palette.textMuted;
        status.statusMessage.findColour (juce::Label::textColourId) != ink)
        status.statusMessage.setColour (juce::Label::textColourId, ink);
    setTextIfChanged (status.transportLine, StatusDisplay::transportLine (d));
    setTextIfChanged (status.optionsSummary, StatusDisplay::optionsSummary (w.render));
    setVisibleIfChanged (status.statusMessage, onWork);
    setVisibleIfChanged (status.transportLine, onWork);
    setVisibleIfChanged (status.optionsSummary, onWork && status.optionsSummary.getText().isNotEmpty());
    status.voiceIndicator.setValue (w.render.voice);
    status.languageIndicator.setValue (w.render.language);
    setVisibleIfChanged (status.voiceIndicator, onWork);
    setVisibleIfChanged (status.languageIndicator, onWork);

    const auto led = StatusDisplay::ledText (w, d, host, overlayBusy());
    if (status.ledDisplay.getText() != led)
    {
        status.ledDisplay.setText (led, juce::dontSendNotification);
        if (onWork)
            layoutLedBarDisplay();
    }
    const auto bar = StatusDisplay::projectBarText (d);
    setTextIfChanged (status.projectBar, bar);
    setVisibleIfChanged (status.projectBar, onWork && bar.isNotEmpty());

    if (w.state != lastState)
        lampTick = 0;
    lastState = w.state;
    if (! EditorDecisions::lampBlinks (w.state) && ! overlayBusy())
        lampTick = 0;

    setToggleIfChanged (well.barCues, w.render.bars.announceBars);
    setToggleIfChanged (well.tempoPreview, w.render.previews.announceTempoPreview);
    setToggleIfChanged (well.timeSigPreview, w.render.previews.announceTimeSigPreview);

    if (overlayBusy())
    {
        if (asyncBusyActive)
            updateAsyncBusyOverlay();
        else
        {
            busyOverlay.setSpinnerArea (spinnerBox());
            setVisibleIfChanged (busyOverlay, true);
            busyOverlay.toFront (false);
        }
    }
    else
    {
        setVisibleIfChanged (busyOverlay, false);
    }

    const auto controls = StatusDisplay::controlStatesFor (w, locked, w.outputWav.isNotEmpty() && juce::File (w.outputWav).existsAsFile());
    if (generate.isEnabled() != controls.generate)
    {
        generate.setEnabled (controls.generate);
        repaintGenerateButtonArea();
    }
    setEnabledIfChanged (header.mute, controls.mute);
    setToggleIfChanged (header.mute, w.previewMuted);
    setEnabledIfChanged (well.clear, controls.clear);
    for (auto* c : std::initializer_list<juce::Component*> { &header.workTab, &header.settingsTab, &settingsPage, &well.readingMode, &well.barCues,
                                                             &well.timeSigPreview, &well.tempoPreview, &rows.customStart, &rows.customEnd })
        setEnabledIfChanged (*c, controls.settings);
    syncReadingModeBoxAppearance();
    setEnabledIfChanged (rows.customStartBar, controls.settings && rows.customStart.getToggleState());
    setEnabledIfChanged (rows.customEndBar, controls.settings && rows.customEnd.getToggleState());

    if (locked)
    {
        for (auto* label : { &rows.customStartCaption, &rows.customStartPrefix, &rows.customStartSuffix, &rows.customEndCaption,
                             &rows.customEndPrefix, &rows.customEndSuffix })
            setAlphaIfChanged (*label, dimmedAlpha / 255.0f);
    }
    else
    {
        updateCustomStartControls();
        updateCustomEndControls (w.analysisEndBar);
        const bool typing = rows.customStartBar.hasKeyboardFocus (true) || rows.customEndBar.hasKeyboardFocus (true);
        if (! typing)
        {
            if (rows.customStart.getToggleState() != w.render.bars.useCustomStartBar)
            {
                rows.customStart.setToggleState (w.render.bars.useCustomStartBar, juce::dontSendNotification);
                updateCustomStartControls();
            }
            if (! juce::approximatelyEqual (rows.customStartBar.getValue(), static_cast<double> (w.render.bars.customStartBar)))
                rows.customStartBar.setValue (w.render.bars.customStartBar, juce::dontSendNotification);
            if (rows.customEnd.getToggleState() != w.render.bars.useCustomEndBar)
            {
                rows.customEnd.setToggleState (w.render.bars.useCustomEndBar, juce::dontSendNotification);
                updateCustomEndControls (w.analysisEndBar);
            }
            if (! juce::approximatelyEqual (rows.customEndBar.getValue(), static_cast<double> (w.render.bars.customEndBar)))
                rows.customEndBar.setValue (w.render.bars.customEndBar, juce::dontSendNotification);
        }
    }

    // The waveform view follows the output and its loading, and shows where the host plays
    // (the WAV lines up with the project from its sample 0).
    setVisibleIfChanged (waveform, onWork);
    const double rate = tollbell.getCurrentSampleRate();
    waveform.setPlayPosition (d.isPlaying && d.hostSample >= 0 && rate > 0.0 && w.waveformReady
                                  ? std::optional<double> (static_cast<double> (d.hostSample) / rate)
                                  : std::nullopt);
    waveform.setOutputFile (w.outputWav.isNotEmpty() ? juce::File (w.outputWav) : juce::File());
    waveform.setVoiceTag (w.render.voice == SpeechVoicePack::Female ? "female" : "male");
    if (firstRefresh)
    {
        if (w.previewLoading)
            waveform.startLoading();
        else if (w.waveformReady)
            waveform.showLoadedWaveform();
    }
    else if (w.outputRevision != shownWorkflow.outputRevision || w.previewLoading != shownWorkflow.previewLoading)
    {
        if (w.previewLoading)
            waveform.startLoading();
        else if (w.waveformReady)
            waveform.endLoadingWithWaveform();
        else
            waveform.endLoadingWithoutWaveform();
    }

    // The lamp blinks: only the status panel is repainted, and only when it changes.
    const bool nowLit = (lampTick % 15) < 8;
    if ((nowLit != lampLit || w.state != shownWorkflow.state || d.isPlaying || ! (d == shownDisplay))
        && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
        repaint (layout.statusPanel);
    lampLit = nowLit;
    shownWorkflow = w;
    shownDisplay = d;
    shownOverlayBusy = overlayBusy();
    firstRefresh = false;
}

//==============================================================================
juce::String TollbellAudioProcessorEditor::generateWithoutTimelineHint() const
{
    if (tollbell.getHostKind() == HostKind::Cubase)
        return pick ("Nothing to generate yet: play the project from its start, or drop a MIDI file exported from your DAW on this window",
                     "尚无可生成的内容：请从头播放工程，或把从 DAW 导出的 MIDI 文件拖到此窗口");
    return pick ("Nothing to generate yet: drop a MIDI file exported from your DAW on this window",
                 "尚无可生成的内容：请把从 DAW 导出的 MIDI 文件拖到此窗口");
}

void TollbellAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &generate || generate.isEnabled() || e.mouseWasDraggedSinceMouseDown() || tollbell.getAnalysis().timeline.isValid())
        return;
    tooltipWindow.displayTip (generate.getScreenBounds().getCentre(), generateWithoutTimelineHint());
}

//==============================================================================
void TollbellAudioProcessorEditor::refreshLocalizedUi()
{
    tollbell.relocalizeStatusMessage();
    if (! tollbell.isAnnouncementLanguageOverridden())
        tollbell.setAnnouncementLanguage (UiLocale::isEnglish() ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese);

    header.workTab.setButtonText (pick ("Work", "工作"));
    header.settingsTab.setButtonText (pick ("Settings", "设置"));
    header.uiLanguage.setTooltip (pick ("UI Language: English\nClick to switch to 中文", "界面语言：中文\n点击切换到 English"));
    header.mute.setTooltip (pick ("Mute Preview", "静音预览"));
    well.clear.setTooltip (pick ("Clear the timeline and the generated cues", "清除时间轴和已生成的报号"));
    well.readingMode.setTooltip (pick ("Standard reads digits plainly (\"one two\"); Tactical uses radio digits (\"tree fife\")",
                                       "标准模式逐位读数；战术模式使用无线电读法（洞幺两拐）"));
    well.barCues.setTooltip (pick ("Speak every bar's number", "播报每个小节的编号"));
    well.timeSigPreview.setTooltip (pick ("Warn of a time-signature change one bar ahead", "提前一小节提示拍号变化"));
    well.tempoPreview.setTooltip (pick ("Warn of a tempo change one bar ahead (\"fast\" / \"slow\")", "提前一小节提示速度变化（快 / 慢）"));
    const auto startTip = pick ("Start the cues at a bar of your choice", "从你选择的小节开始报号");
    const auto endTip = pick ("End the cues at a bar of your choice", "在你选择的小节结束报号");
    rows.customStart.setTooltip (startTip);
    rows.customStartBar.setTooltip (startTip);
    rows.customEnd.setTooltip (endTip);
    rows.customEndBar.setTooltip (endTip);
    generate.setTooltip (pick ("Render the cues of the project's timeline to a WAV", "把工程时间轴的报号渲染成 WAV"));
    status.voiceIndicator.setTooltip (pick ("Voice of the cues: click to choose", "报号音色：点击选择"));
    status.languageIndicator.setTooltip (pick ("Language of the cues: click to choose", "报号语言：点击选择"));
    generate.setButtonText (pick ("Generate Cues", "生成报号")); // the look draws its arrow
    status.credit.setText (pick ("Spoken bar cues for your song", "为你的歌曲报小节"), juce::dontSendNotification);
    const juce::String captionTexts[] = { pick ("Clear", "清除"), pick ("Reading", "读法模式"), pick ("Bar", "小节"), pick ("Time Sig", "拍号"),
                                          pick ("Tempo", "速度") };
    for (size_t i = 0; i < well.captions.size(); ++i)
        well.captions[i].setText (captionTexts[i], juce::dontSendNotification);
    const int selected = well.readingMode.getSelectedId();
    well.readingMode.clear (juce::dontSendNotification);
    well.readingMode.addItem (pick ("Standard Mode", "标准模式"), 1);
    well.readingMode.addItem (pick ("Tactical Mode", "战术模式"), 2);
    well.readingMode.setSelectedId (selected > 0 ? selected : 1, juce::dontSendNotification);
    rows.customStartCaption.setText (pick ("Custom Start Bar", "自定义起点"), juce::dontSendNotification);
    rows.customEndCaption.setText (pick ("Custom End Bar", "自定义终点"), juce::dontSendNotification);
    for (auto* prefix : { &rows.customStartPrefix, &rows.customEndPrefix })
        prefix->setText (pick ("Bar", "第"), juce::dontSendNotification);
    for (auto* suffix : { &rows.customStartSuffix, &rows.customEndSuffix })
        suffix->setText (pick ("", "小节"), juce::dontSendNotification);

    settingsPage.refreshLocalizedUi();
    refreshFromProcessor();
    resized();
    repaint();
}

//==============================================================================
void TollbellAudioProcessorEditor::beginAsyncBusy()
{
    ++busyToken;
    asyncBusyActive = true;
    busyStartMs = juce::Time::getMillisecondCounter();
    updateAsyncBusyOverlay();
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)]
        {
            if (safe != nullptr && safe->asyncBusyActive && ! safe->tollbell.isAsyncSuspended())
                safe->refreshFromProcessor();
        });
}

void TollbellAudioProcessorEditor::updateAsyncBusyOverlay()
{
    busyOverlay.setBounds (getLocalBounds());
    busyOverlay.setPalette (palette);
    busyOverlay.setScale (layout.fontScale);
    busyOverlay.setSpinnerSize (ledFontSize);
    busyOverlay.setSpinnerArea (spinnerBox());
    busyOverlay.setSpinnerPhase (spinnerPhase);
    busyOverlay.startAnimating();
    if (! busyOverlay.isVisible())
    {
        busyOverlay.setVisible (true);
        busyOverlay.toFront (false);
    }
}

bool TollbellAudioProcessorEditor::isDragRefused() const
{
    return currentPage != 0 || generationPending || asyncBusyActive || tollbell.getWorkflowSnapshot().state == WorkflowState::Generating;
}

void TollbellAudioProcessorEditor::setMidiDropOverlayVisible (bool visible)
{
    if (visible)
    {
        dropOverlay.setPalette (palette);
        dropOverlay.setScale (std::max (layout.scale, 0.75f));
        dropOverlay.setBounds (getLocalBounds());
        dropOverlay.setVisible (true);
        dropOverlay.toFront (false);
    }
    else
    {
        dropOverlay.setVisible (false);
    }
    repaint();
}

void TollbellAudioProcessorEditor::endAsyncBusy (std::function<void()> then)
{
    auto finish = [this] (const std::function<void()>& continuation)
    {
        if (asyncBusyActive)
        {
            asyncBusyActive = false;
            busyOverlay.stopAnimating();
            if (! generationPending)
                busyOverlay.setVisible (false);
            refreshFromProcessor(); // the controls come back at once, not a tick later
        }
        if (continuation && ! tollbell.isAsyncSuspended())
            continuation();
    };
    const int remaining = static_cast<int> (busyStartMs + minimumBusyOverlayMs) - static_cast<int> (juce::Time::getMillisecondCounter());
    if (remaining <= 0)
        return finish (then);

    juce::Timer::callAfterDelay (
        remaining,
        [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this), token = busyToken, finish, then = std::move (then)]
        {
            if (safe == nullptr || safe->busyToken != token)
                return;
            finish (safe->tollbell.isAsyncSuspended() ? std::function<void()>() : then);
        });
}

} // namespace tollbell
