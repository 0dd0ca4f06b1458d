// The plug-in window's look: its theme, fonts, layout and painting.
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

//==============================================================================
void TollbellAudioProcessorEditor::applyTheme (BarReadingMode mode)
{
    // The mode is stored before anything else: syncReadingModeBoxAppearance, resized (tactical
    // layout), paint and paintOverChildren all read appliedMode to choose their look.
    appliedMode = mode;
    palette = themePaletteFor (mode);
    lookAndFeel.setReadingMode (mode);
    // The look takes the font scale of the layout as it stands; resized recomputes the layout and
    // copies the scale again.
    lookAndFeel.fontScale = layout.fontScale;
    const bool military = mode == BarReadingMode::Tactical;
    // Controls copy the look's colours when they are made (a number box's text box among
    // them): every child takes the new theme's colours now.
    sendLookAndFeelChange();

    // These children keep their own copy of the palette and scale, so each gets the new one here
    // rather than reading it from the editor.
    waveform.setPalette (palette);
    waveform.setScale (layout.fontScale);
    busyOverlay.setPalette (palette);
    dropOverlay.setPalette (palette);
    settingsPage.setPalette (palette);

    // In the standard look these switches draw as horizontal switches; in the tactical look the
    // property is false.
    for (auto* toggle : { &well.barCues, &well.timeSigPreview, &well.tempoPreview })
        toggle->getProperties().set (StyleProperty::horizontalSwitch, ! military);
    for (auto* toggle : settingsPage.switches())
        toggle->getProperties().set (StyleProperty::horizontalSwitch, ! military);
    // The custom start/end toggles always draw as vertical switches. Any horizontal flag is
    // removed so it cannot also apply, and the airport variant is on only outside the tactical
    // look.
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
        label->setColour (juce::Label::textColourId, palette.highlight);
    for (auto& caption : well.captions)
        caption.setColour (juce::Label::textColourId, palette.textSecondary);
    for (auto* label : { &rows.customStartCaption, &rows.customEndCaption })
        label->setColour (juce::Label::textColourId, palette.textSecondary);
    for (auto* label : { &rows.customStartPrefix, &rows.customStartSuffix, &rows.customEndPrefix, &rows.customEndSuffix })
        label->setColour (juce::Label::textColourId, palette.textMuted);

    // The voice indicator is bracketed only in the tactical look.
    status.voiceIndicator.setBracketed (military);
    status.voiceIndicator.setTextColour (palette.indicatorText);
    status.languageIndicator.setTextColour (palette.accent);

    // The box colour depends on appliedMode, so this runs after it is set.
    syncReadingModeBoxAppearance();
    updateScaledFonts();
    // The layout depends on the tactical flag, so it is recomputed. Before the editor has a width
    // there is nothing to lay out; the first resize does it.
    if (getWidth() > 0)
        resized();
    repaint();
}

void TollbellAudioProcessorEditor::updateScaledFonts()
{
    // f scales most texts; the custom rows' captions and prefixes follow the layout scale s
    // instead.
    const float f = layout.fontScale, s = layout.scale;
    // The font is picked from the label's current text (its script) and its readable height. A
    // label whose text changes afterwards keeps the old font until this runs again.
    auto set = [f] (juce::Label& label, float size, UiFontWeight weight = UiFontWeight::Regular)
    { label.setFont (fontForText (label.getText(), readableHeight (label.getText(), size, f), weight)); };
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
    // In English the indicators use 9 × f. Otherwise they are never smaller than leastCjkHeight ×
    // f.
    const auto indicatorFont = getUiFont (UiLocale::isEnglish() ? 9.0f * f : std::max (9.0f * f, leastCjkHeight * f));
    status.voiceIndicator.setFont (indicatorFont);
    status.languageIndicator.setFont (indicatorFont);
    // The bar number boxes get a text box of 24 × 14 layout units, on the left of each slider.
    for (auto* slider : { &rows.customStartBar, &rows.customEndBar })
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, layout.r (24.0f), layout.r (14.0f));
}

void TollbellAudioProcessorEditor::syncReadingModeBoxAppearance()
{
    // In the look of the mode chosen (the tactical one while either is tactical).
    const bool tactical = EditorDecisions::readingModeForItemId (well.readingMode.getSelectedId()) == BarReadingMode::Tactical
                          || appliedMode == BarReadingMode::Tactical;
    // The text colour is the indicator colour of the tactical or standard palette.
    auto colour = themePaletteFor (tactical ? BarReadingMode::Tactical : BarReadingMode::Standard).indicatorText;
    // A disabled box shows the same colour at alpha 0x73 of 0xFF.
    if (! well.readingMode.isEnabled())
        colour = colour.withAlpha (static_cast<juce::uint8> (0x73));
    // The colour is set only when it differs, so a repeated refresh causes no repaint.
    if (well.readingMode.findColour (juce::ComboBox::textColourId) != colour)
        well.readingMode.setColour (juce::ComboBox::textColourId, colour);
}

//==============================================================================
juce::Font TollbellAudioProcessorEditor::barDisplayFont (float size) const { return getCjkUiFont (size).withExtraKerningFactor (0.075f); }

void TollbellAudioProcessorEditor::layoutLedBarDisplay()
{
    // There is no band for the display, so the font size and bounds stay as they were.
    if (layout.ledTop >= layout.ledBottom)
        return;
    const float s = layout.scale;
    const int pad = layout.r (14.0f);
    const auto& rect = layout.statusInner;
    // H is the band's height less padding above and below, and W is the panel's inner width. Each
    // is at least 1, so the fit test below cannot compare against zero or a negative size.
    const float H = static_cast<float> (std::max (1, layout.ledBottom - layout.ledTop - 2 * pad));
    const float W = static_cast<float> (std::max (1, rect.getWidth()));
    // The size is fitted to the cue for bar 888, not to the current text, so it does not change as
    // the bar number changes.
    const auto sample = UiStrings::barCue (888);
    auto measure = [this] (const juce::String& text, const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true);
    };

    // This is a bisection over unscaled sizes 58 to 96. The first try is 77; if that fits, the
    // next is 86.5, otherwise 67.5. Ten halvings narrow the 38-point range to about 0.04. lo only
    // ever moves to a size that fits, so if nothing fits it stays at 58.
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
    // ledFontSize is kept unscaled; spinnerBox and paintOverChildren multiply it by layout.scale.
    ledFontSize = lo;
    const auto font = barDisplayFont (lo * s);
    status.ledDisplay.setFont (font);
    // With empty text the sample's height is used, so the label never collapses to zero height.
    const auto text = status.ledDisplay.getText().isEmpty() ? sample : status.ledDisplay.getText();
    const int h = std::max (1, juce::roundToInt (measure (text, font).getHeight()));
    // The label is centred vertically in the padded band. For example, with H = 100 and a text
    // height h = 80, it sits 10 px below ledTop + pad.
    status.ledDisplay.setBounds (rect.getX(), layout.ledTop + pad + (juce::roundToInt (H) - h) / 2, rect.getWidth(), h);
    busyOverlay.setSpinnerSize (ledFontSize);
}

void TollbellAudioProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    // Without a peer the editor is not on a screen, so there is no display to fit.
    if (getPeer() == nullptr)
        return; // not on a screen yet
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return;
    // The upper size limit comes from the usable area of the display the window is on.
    const auto largest = EditorLayout::largestSizeWithin (display->userArea);
    setResizeLimits (EditorLayout::minWidth, EditorLayout::minHeight, largest.x, largest.y);
    const bool tooLarge = getWidth() > largest.x || getHeight() > largest.y;
    // This happens once per editor. The flag is set before setSize so that a nested call does not
    // repeat it.
    if (! attachedAtSmallest && tollbell.getHostTraits().windowNeverBelowAttachedSize)
    {
        // The host reads the size the editor has now as its window's smallest: the smallest,
        // then the opening size once the host has read it (it follows the editor growing).
        attachedAtSmallest = true;
        // The opening size is clamped to the largest size, which is why this branch can skip the
        // shrink below.
        const auto opening = tooLarge ? largest : juce::Point<int> (getWidth(), getHeight());
        setSize (EditorLayout::minWidth, EditorLayout::minHeight);
        // The opening size is applied from the message loop, after the host has read the smallest
        // size. The SafePointer skips it if the editor was deleted first.
        juce::MessageManager::callAsync (
            [self = juce::Component::SafePointer<TollbellAudioProcessorEditor> (this), opening]
            {
                if (self != nullptr)
                    self->setSize (opening.x, opening.y);
            });
        return;
    }
    if (tooLarge)
        setSize (largest.x, largest.y);
}

void TollbellAudioProcessorEditor::resized()
{
    // The prefix column is sized from the window height before the layout exists. In English it is
    // the width of "Bar" at 11.76 × (height / 620), plus one scaled pixel; at height 620 that is
    // the word's width + 1. Otherwise it is 14 × (height / 620).
    const int prefixWidth = UiLocale::isEnglish()
                                ? juce::roundToInt (getUiFont (11.76f * (static_cast<float> (getHeight()) / 620.0f)).getStringWidthFloat ("Bar"))
                                      + juce::roundToInt (static_cast<float> (getHeight()) / 620.0f)
                                : juce::roundToInt (14.0f * static_cast<float> (getHeight()) / 620.0f);
    // The layout depends on size, tactical mode and language, so a change to any of them needs
    // resized to run again.
    layout = EditorLayout::compute (getWidth(), getHeight(), appliedMode == BarReadingMode::Tactical, ! UiLocale::isEnglish(), prefixWidth);
    // The font scale is copied before the fonts are rebuilt from it.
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
    // This runs after compute, which sets ledTop, ledBottom and statusInner.
    layoutLedBarDisplay();

    // The order matches captions[i] and layout.controls[i], from column 0 to column 4.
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
        // The caption is given a width of at least 1.
        caption.setBounds (row.caption.withWidth (std::max (row.caption.getWidth(), 1)));
        prefix.setBounds (row.prefix);
        StyleProperty::placeWithFace (slider, row.sliderTarget, row.slider);
        suffix.setBounds (row.suffix);
    };
    placeRow (layout.start, rows.customStart, rows.customStartCaption, rows.customStartPrefix, rows.customStartBar, rows.customStartSuffix);
    placeRow (layout.end, rows.customEnd, rows.customEndCaption, rows.customEndPrefix, rows.customEndBar, rows.customEndSuffix);
    // In English the prefix is right-aligned against the number box; otherwise it is left-aligned.
    for (auto* prefix : { &rows.customStartPrefix, &rows.customEndPrefix })
        prefix->setJustificationType (UiLocale::isEnglish() ? juce::Justification::centredRight : juce::Justification::centredLeft);
    generate.setBounds (layout.generate);
    waveform.setBounds (layout.waveform);
    waveform.setScale (layout.fontScale);

    // Both overlays cover the whole window. spinnerBox reads the bar display's bounds, so it must
    // follow layoutLedBarDisplay.
    busyOverlay.setBounds (getLocalBounds());
    busyOverlay.setScale (layout.fontScale);
    busyOverlay.setSpinnerArea (spinnerBox());
    dropOverlay.setBounds (getLocalBounds());
    dropOverlay.setScale (layout.fontScale);
}

juce::Rectangle<int> TollbellAudioProcessorEditor::spinnerBox() const
{
    // On the Work page the spinner takes the bar display's place.
    if (currentPage == 0 && status.ledDisplay.isVisible() && ! status.ledDisplay.getBounds().isEmpty())
        return status.ledDisplay.getBounds();
    // Otherwise a box is centred in the window. Its height is ledFontSize × scale × 1.15 and its
    // width is at least 120 × scale and three heights. With 58 and scale 1, that gives h = 67 and
    // w = 201.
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
    // The Settings page gets only the background and the tab well; the panels below belong to the
    // Work page.
    if (currentPage != 0)
        return;

    const bool military = appliedMode == BarReadingMode::Tactical;
    // The well texture follows the mode: military for tactical, airport otherwise.
    const auto wellTexture = UiAssets::get (military ? UiAssets::Texture::MetalWellMilitary : UiAssets::Texture::MetalWellAirport);
    g.setColour (palette.panelInset);
    g.fillRoundedRectangle (layout.statusPanel.toFloat(), r);
    UiAssets::drawRoundedTiled (g, layout.statusPanel.toFloat(), r, wellTexture, 0.82f);
    UiTheme::drawEngravedLines (g, layout.statusPanel.toFloat(), r, palette.theme);

    // Each control column is inset 2 px on each side, with a screw drawn 5 px in from each corner
    // at a size that follows the layout scale.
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
    // The custom start and end groups get a well slightly larger than their controls.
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
    // Nothing is drawn over the Settings page, the drop overlay or a modal dialog.
    if (currentPage != 0 || dropOverlay.isVisible() || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    const bool military = appliedMode == BarReadingMode::Tactical;
    const auto& inner = layout.statusInner;

    // A divider under the bar display.
    const int dividerWidth = juce::roundToInt (static_cast<float> (inner.getWidth()) / 1.618034f);
    g.setColour (palette.highlight.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillRect (inner.getCentreX() - dividerWidth / 2, layout.ledBottom, dividerWidth, 1);

    // The lamp or the status tag.
    auto state = lastState;
    // While playing in Ready, the lamp follows the beat. Otherwise it is lit for lampTick values
    // 0–7 of every 15.
    bool animate = state == WorkflowState::Ready && shownDisplay.isPlaying;
    const bool lit = animate ? StatusDisplay::statusLampBeatLit (shownDisplay, juce::Time::getMillisecondCounterHiRes()) : (lampTick % 15) < 8;
    // A busy overlay makes the lamp or tag show Generating and animate, whatever the state is.
    if (overlayBusy())
    {
        state = WorkflowState::Generating;
        animate = true;
    }
    else if (EditorDecisions::lampBlinks (state))
    {
        animate = true;
    }
    // The warning applies when the host records passes and transport is stopped at the project
    // start; it overrides the state's look.
    const bool warning = tollbell.hostRecordsPasses() && ! shownDisplay.isPlaying && shownDisplay.atProjectStartStopped;
    const bool glow = warning || (animate && lit);
    // The tactical look shows a text tag instead of a lamp. Its text is bright when it warns, when
    // it is not animating, or on a lit phase.
    if (military)
    {
        const auto tag = StatusDisplay::militaryStatusTagFor (state, shownDisplay.isPlaying);
        if (tag.isNotEmpty())
            UiTheme::drawMilitaryStatusTag (g, layout.lamp, tag, warning ? palette.lampWarning : palette.accent, warning || ! animate || lit, glow,
                                            layout.fontScale);
    }
    else
    {
        // The warning colour replaces the state's appearance and is always lit.
        auto appearance = StatusDisplay::statusLampAppearanceFor (state, palette, lit);
        if (warning)
            appearance = { palette.lampWarning, true };
        UiTheme::drawStatusLamp (g, layout.lamp.toFloat().getCentre(), 4.0f * layout.scale, appearance.colour, appearance.lit, glow);
    }

    // The bar display, with its glow.
    if (status.ledDisplay.getText().isNotEmpty() && status.ledDisplay.isVisible() && ! overlayBusy())
        UiTheme::drawGlowText (g, status.ledDisplay.getText(), status.ledDisplay.getBounds(), barDisplayFont (ledFontSize * layout.scale),
                               palette.accent, palette.glow);

    // The footer is centred in its area at its measured width.
    const auto footer = pick ("TOLLBELL  ·  SPOKEN BAR CUES", "响铃儿  ·  小节报号");
    const auto size = UiTheme::measureEngravedCaptionSize (footer, layout.scale);
    UiTheme::drawEngravedCaption (g, layout.footer.withSizeKeepingCentre (size.x, layout.footer.getHeight()).toFloat(), footer, palette,
                                  layout.scale);
}

void TollbellAudioProcessorEditor::setMidiDropOverlayVisible (bool visible)
{
    if (visible)
    {
        dropOverlay.setPalette (palette);
        // The overlay's scale has a floor of 0.75 whatever the window's scale.
        dropOverlay.setScale (std::max (layout.scale, 0.75f));
        dropOverlay.setBounds (getLocalBounds());
        dropOverlay.setVisible (true);
        // toFront (false) raises the overlay above the other children without taking keyboard
        // focus.
        dropOverlay.toFront (false);
    }
    else
    {
        dropOverlay.setVisible (false);
    }
    // paintOverChildren skips its drawing while the overlay shows, so the window is repainted on
    // both showing and hiding.
    repaint();
}

} // namespace tollbell
