// The plug-in window following the processor: the refresh tick, the texts in the UI language
// and the busy phases.
#include "editor/PluginEditor.h"
#include "editor/PluginEditorDetail.h"

#include "cues/ProjectOutputPaths.h"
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

// Repaints the space around the generate button, not just its bounds. The area is the action row,
// or the button's own bounds when the row is empty, grown by 18 design units on every side and
// then by a further 8 downward (trimming a negative amount extends the bottom), and clipped to the
// editor. A hidden button repaints nothing.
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

// Per-tick driver. The drop proxies follow the window peer before the suspension check, so they
// keep tracking it while the processor is suspended. Nothing that reads the processor runs until
// it resumes.
void TollbellAudioProcessorEditor::timerCallback()
{
    hostDropProxies.follow (getPeer());
    if (tollbell.isAsyncSuspended())
        return;
    const auto state = tollbell.getWorkflowSnapshot().state;
    // Checked before the lamp test, so a generation that started since the last tick already
    // counts as busy on this tick.
    noticeNewGeneration();
    // The lamp counter advances only while the state blinks or an overlay is up.
    // refreshFromProcessor sets it back to zero otherwise.
    if (EditorDecisions::lampBlinks (state) || overlayBusy())
        ++lampTick;

    if (generationPending)
    {
        // The finished count has reached the generation being watched. With seenGeneration 3, a
        // finished count of 3 gives 2 < 3, which is true; a count of 2 gives false. The flag
        // latches and stays true until the overlay closes.
        if (seenGeneration - 1 < tollbell.getGenerationFinishedCount())
            completionSeen = true;
        // Even a generation that finishes at once keeps the overlay up for
        // minimumGenerationOverlayMs, counted from when it was noticed. Only then are both flags
        // cleared.
        if (completionSeen && juce::Time::getMillisecondCounter() - generationClickMs >= minimumGenerationOverlayMs)
            generationPending = completionSeen = false;
    }
    // The spinner turns by spinnerStep each tick during either busy phase, whether a generation or
    // an async job, and the overlay is given the new phase.
    if (generationPending || asyncBusyActive)
    {
        spinnerPhase += spinnerStep;
        busyOverlay.setSpinnerPhase (spinnerPhase);
    }
    // With onlyIfChanged set, an idle tick that brings nothing new returns early inside
    // refreshFromProcessor.
    refreshFromProcessor (true);
}

// Builds the Settings page's view from the workflow snapshot and several processor queries. The
// click-output switch is asked for only when the host does not say whether that output is used.
// The tick flag lets the page skip rescanning voice packs. Cue rows are fetched only when the
// processor's preview revision differs from the one the page shows.
void TollbellAudioProcessorEditor::refreshSettingsPage (bool tick)
{
    const auto w = tollbell.getWorkflowSnapshot();
    settingsPage.show ({ tollbell.getCurrentSampleRate(), w.render.sections, w.render.voice, w.hasCachedRecording, w.render.click,
                         tollbell.isCuesLeftClickRight(), ! tollbell.hostSaysWhetherClickOutputIsUsed(), tollbell.isClickOutputChosen() },
                       tick);
    if (const auto revision = tollbell.getCuePreviewRevision(); revision != settingsPage.shownCueRowsRevision())
        settingsPage.showCueRows (revision, tollbell.getCuePreviewRows());
}

// Brings every Work-page widget in line with the processor's workflow and display snapshots. Each
// setter goes through an IfChanged helper or an explicit comparison, so repeated calls cost
// little. The snapshots are saved at the end and form the baseline for the next early-return test.
void TollbellAudioProcessorEditor::refreshFromProcessor (bool onlyIfChanged)
{
    const auto w = tollbell.getWorkflowSnapshot();
    const auto d = tollbell.getDisplaySnapshot();
    noticeNewGeneration();
    // Runs before the early return, so the Settings page follows the processor even when nothing
    // on the Work page changed.
    if (currentPage == 1)
        refreshSettingsPage (onlyIfChanged);
    const bool animating = overlayBusy() || d.isPlaying || EditorDecisions::lampBlinks (w.state);
    // Skips the pass only when nothing moves. That means no first refresh, no overlay, no playback
    // and no blinking lamp, and also the same overlay flag, workflow and display as last time.
    if (onlyIfChanged && ! firstRefresh && ! animating && overlayBusy() == shownOverlayBusy && w == shownWorkflow && d == shownDisplay)
        return;
    const bool onWork = currentPage == 0;
    const bool locked = isLocked (w);
    const auto host = tollbell.hostRecordsPasses();

    const int modeId = EditorDecisions::readingModeItemId (w.render.mode);
    // Both this and the toggles below are set without notification, so mirroring the processor
    // never fires the handlers that would write the value back.
    if (well.readingMode.getSelectedId() != modeId)
        well.readingMode.setSelectedId (modeId, juce::dontSendNotification);
    if (w.render.mode != appliedMode)
        applyTheme (w.render.mode);

    setTextIfChanged (status.statusMessage, StatusDisplay::statusMessage (w, d, host));
    // Red text for the Error state, muted text otherwise. The colour is set only when it differs,
    // to avoid a needless repaint.
    if (const auto ink = w.state == WorkflowState::Error ? palette.error : palette.textMuted;
        status.statusMessage.findColour (juce::Label::textColourId) != ink)
        status.statusMessage.setColour (juce::Label::textColourId, ink);
    setTextIfChanged (status.transportLine, StatusDisplay::transportLine (d));
    setTextIfChanged (status.optionsSummary, StatusDisplay::optionsSummary (w.render));
    setVisibleIfChanged (status.statusMessage, onWork);
    setVisibleIfChanged (status.transportLine, onWork);
    // The options summary appears only on the Work page and only when it has text.
    setVisibleIfChanged (status.optionsSummary, onWork && status.optionsSummary.getText().isNotEmpty());
    status.voiceIndicator.setValue (w.render.voice);
    status.languageIndicator.setValue (w.render.language);
    setVisibleIfChanged (status.voiceIndicator, onWork);
    setVisibleIfChanged (status.languageIndicator, onWork);

    // The LED bar's layout depends on its text, so it is laid out again only when that text
    // changes and the Work page is showing.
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

    // A new state restarts the blink cycle at tick 0, and 0 % 15 = 0 < 8, so a newly blinking lamp
    // begins lit.
    if (w.state != lastState)
        lampTick = 0;
    lastState = w.state;
    // With no blinking and no overlay, the counter is held at zero, so the next blink also starts
    // lit.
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

    const bool hasOutput = w.outputWav.isNotEmpty() && juce::File (w.outputWav).existsAsFile();
    const auto controls = StatusDisplay::controlStatesFor (w, locked, hasOutput);
    const bool outOfDate = EditorDecisions::cuesOutOfDate (w.state, w.hasCachedRecording, hasOutput);
    // The enabled flag and the attention property are compared together, so the area around the
    // button is repainted only when either one changes.
    if (generate.isEnabled() != controls.generate || StyleProperty::has (generate, StyleProperty::callsForAttention) != outOfDate)
    {
        generate.setEnabled (controls.generate);
        generate.getProperties().set (StyleProperty::callsForAttention, outOfDate);
        repaintGenerateButtonArea();
    }
    waveform.setCuesOutOfDate (outOfDate);
    setEnabledIfChanged (header.mute, controls.mute);
    setToggleIfChanged (header.mute, w.previewMuted);
    setEnabledIfChanged (well.clear, controls.clear);
    // These controls all follow the single settings permission computed for the current state and
    // lock.
    for (auto* c : std::initializer_list<juce::Component*> { &header.workTab, &header.settingsTab, &settingsPage, &well.readingMode, &well.barCues,
                                                             &well.timeSigPreview, &well.tempoPreview, &rows.customStart, &rows.customEnd })
        setEnabledIfChanged (*c, controls.settings);
    syncReadingModeBoxAppearance();
    // A bar field is editable only when settings are allowed and its own custom toggle is on.
    setEnabledIfChanged (rows.customStartBar, controls.settings && rows.customStart.getToggleState());
    setEnabledIfChanged (rows.customEndBar, controls.settings && rows.customEnd.getToggleState());

    // While locked, the custom-bar captions are dimmed. dimmedAlpha is on a 0–255 scale and is
    // divided to the 0–1 alpha the component uses.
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
        // While either bar field has keyboard focus, the processor's values are not pushed back,
        // so the user's typing is not overwritten by the value being edited.
        const bool typing = rows.customStartBar.hasKeyboardFocus (true) || rows.customEndBar.hasKeyboardFocus (true);
        if (! typing)
        {
            if (rows.customStart.getToggleState() != w.render.bars.useCustomStartBar)
            {
                rows.customStart.setToggleState (w.render.bars.useCustomStartBar, juce::dontSendNotification);
                updateCustomStartControls();
            }
            // The slider holds a double and the processor an integer bar, so they are compared
            // approximately. A mismatch writes the bar in without notification.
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
    // The play position in seconds is the host sample divided by the rate; for example, sample
    // 96000 at 48000 Hz gives 2.0 s. It is cleared unless the host is playing, the sample is
    // non-negative, the rate is positive and the waveform is ready.
    waveform.setPlayPosition (d.isPlaying && d.hostSample >= 0 && rate > 0.0 && w.waveformReady
                                  ? std::optional<double> (static_cast<double> (d.hostSample) / rate)
                                  : std::nullopt);
    // An empty output path gives a default File, so the view holds no file.
    waveform.setOutputFile (w.outputWav.isNotEmpty() ? juce::File (w.outputWav) : juce::File());
    waveform.setVoiceTag (w.render.voice == SpeechVoicePack::Female ? "female" : "male");
    // The click WAV is looked for beside the cue WAV, and there is none when no output exists.
    waveform.setClickFile (w.outputWav.isNotEmpty() ? ProjectOutputPaths::clickWavFileBeside (juce::File (w.outputWav)) : juce::File());
    waveform.setClickMuted (tollbell.isPreviewClickMuted());
    // On the first pass there is no earlier state to compare with, so the view either starts
    // loading or shows the waveform directly, with no end-of-loading step.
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
    // The lamp is lit for ticks 0–7 of every 15 and dark for 8–14. The status panel is repainted
    // on a lamp change, a state change, playback or a display change, and never while a modal
    // component is open.
    if ((nowLit != lampLit || w.state != shownWorkflow.state || d.isPlaying || ! (d == shownDisplay))
        && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
        repaint (layout.statusPanel);
    // The shown state is stored only after every comparison above, so the next pass compares
    // against what this pass drew.
    lampLit = nowLit;
    shownWorkflow = w;
    shownDisplay = d;
    shownOverlayBusy = overlayBusy();
    firstRefresh = false;
}

//==============================================================================
void TollbellAudioProcessorEditor::refreshLocalizedUi()
{
    // The spoken language follows the UI language unless the user has chosen one explicitly.
    if (! tollbell.isAnnouncementLanguageOverridden())
        tollbell.setAnnouncementLanguage (UiLocale::isEnglish() ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese);

    header.workTab.setButtonText (pick ("Work", "工作"));
    header.settingsTab.setButtonText (pick ("Settings", "设置"));
    header.uiLanguage.setTooltip (pick ("UI Language: English\nClick to switch to 中文", "界面语言：中文\n点击切换到 English"));
    header.mute.setTooltip (pick ("Mute Preview", "静音预览"));
    waveform.clickMuteButton().setTooltip (pick ("Mute the click in the preview", "预览中静音节拍器"));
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
    // The five texts are assigned in order to well.captions. The loop is bounded by the captions'
    // size, so there must be no more than five captions.
    const juce::String captionTexts[] = { pick ("Clear", "清除"), pick ("Reading", "读法模式"), pick ("Bar", "小节"), pick ("Time Sig", "拍号"),
                                          pick ("Tempo", "速度") };
    for (size_t i = 0; i < well.captions.size(); ++i)
        well.captions[i].setText (captionTexts[i], juce::dontSendNotification);
    // Clearing the list drops its selection, so the id is saved and restored after the translated
    // items are added. It falls back to 1 when nothing was selected (id 0).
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

    // The page's own texts come first, then a full refresh, then layout, since new texts change
    // the measured widths, and then a repaint.
    settingsPage.refreshLocalizedUi();
    refreshFromProcessor();
    resized();
    repaint();
}

//==============================================================================
void TollbellAudioProcessorEditor::beginAsyncBusy()
{
    // Raising the token makes any delayed finish left from an earlier busy phase stale, since that
    // callback compares tokens. The start time sets the minimum time the overlay stays up.
    ++busyToken;
    asyncBusyActive = true;
    busyStartMs = juce::Time::getMillisecondCounter();
    updateAsyncBusyOverlay();
    // The refresh runs on a later pass of the message loop, so the controls lock without waiting
    // for a timer tick. It is skipped if the editor is gone, the busy phase already ended or the
    // processor is suspended.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this)]
        {
            if (safe != nullptr && safe->asyncBusyActive && ! safe->tollbell.isAsyncSuspended())
                safe->refreshFromProcessor();
        });
}

// Fits the overlay to the whole editor and gives it the current palette, scale, spinner size,
// spinner area and phase. It is raised to the front only when it first becomes visible.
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

// Ends an async busy phase no sooner than minimumBusyOverlayMs after it began. With a start at
// 1000 ms, a minimum of 400 ms and now at 1250 ms, remaining is 150 and the finish is delayed by
// 150 ms. At 1500 ms, remaining is −100 and it finishes at once.
void TollbellAudioProcessorEditor::endAsyncBusy (std::function<void()> then)
{
    auto finish = [this] (const std::function<void()>& continuation)
    {
        if (asyncBusyActive)
        {
            asyncBusyActive = false;
            busyOverlay.stopAnimating();
            // A pending generation shares the overlay, so it stays visible until that generation's
            // own timer clears it.
            if (! generationPending)
                busyOverlay.setVisible (false);
            refreshFromProcessor(); // the controls come back at once, not a tick later
        }
        // The continuation runs only while the processor is not suspended, whether the finish is
        // immediate or delayed.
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
            // A different token means a newer busy phase has started since this delay was
            // scheduled, so this callback leaves that phase's overlay alone.
            if (safe == nullptr || safe->busyToken != token)
                return;
            // Suspension is checked again when the delay fires, and the continuation is dropped if
            // the processor was suspended meanwhile.
            finish (safe->tollbell.isAsyncSuspended() ? std::function<void()>() : then);
        });
}

} // namespace tollbell
