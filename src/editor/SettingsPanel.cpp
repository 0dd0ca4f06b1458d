/*
 * Builds and drives the Settings page: a scrolled column of labels, switches, lists, a voice-pack
 * table and a cue-preview table, with the licence link, the rights line and a mark painted below.
 * The editor pushes state in through show, showCueRows and setPendingVoicePack. User actions go
 * out through the on… callbacks, carrying options rebuilt from shownSections or shownClick, so
 * fields without a control keep the project's values. Positions come from SettingsLayout, fed with
 * measured sizes in resized. pageLayout is recomputed in paint and in the mouse handlers, so the
 * hit areas match what was drawn. refreshLocalizedUi rewrites every text and then shows the
 * current view again.
 */
#include "editor/SettingsPanel.h"

#include "editor/ConfirmDialog.h"
#include "editor/EditorLayout.h"
#include "locale/UiLocale.h"
#include "locale/UiStrings.h"
#include "platform/PlatformServices.h"
#include "style/TollbellLookAndFeel.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"
#include "support/MakerAddresses.h"

namespace tollbell
{

namespace
{
// Table column ids start at 1 because JUCE's table header treats id 0 as no column.
constexpr int barColumn = 1, recordedColumn = 2, cueColumn = 3;
// The confirmation text quotes at most this many characters of the description.
constexpr int summaryCharacters = 180;
const juce::String version (TOLLBELL_VERSION_STRING);

juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }
juce::String rightsCaption() { return pick ("© 2026 TOLLBELL AUDIO", "© 2026 响铃儿"); }
juce::String licenceCaption() { return pick ("View License Agreement (EULA)", "查看许可协议（EULA）"); }
} // namespace

//==============================================================================
SettingsPanel::SettingsPanel()
    : voiceTable ({}, &catalogModel),
      previewTable ({}, this),
      palette (themePaletteFor (BarReadingMode::Standard))
{
    // The viewport does not own the content, which is a member, and shows only a vertical bar.
    scroll.setViewedComponent (&content, false);
    scroll.setScrollBarsShown (true, false);
    addAndMakeVisible (scroll);

    for (auto* label : { &systemLabel, &sampleRateLine, &versionLine, &voicePackLabel, &voiceHint, &reportTitle, &reportDescription, &logTitle,
                         &emptyTableLabel, &cuesLabel, &clickLevelNote })
    {
        // The labels let clicks pass through to the components beneath them.
        label->setInterceptsMouseClicks (false, false);
        content.addAndMakeVisible (label);
    }
    voiceHint.setJustificationType (juce::Justification::centred);
    emptyTableLabel.setJustificationType (juce::Justification::centred);

    softwareUpdate.getProperties().set (StyleProperty::squareButton, true);
    softwareUpdate.getProperties().set (StyleProperty::settingsActionButton, true);
    softwareUpdate.onClick = [this]
    {
        if (onUpdateCheck)
            onUpdateCheck();
    };
    // The three section switches share one handler that sends all three states together, on top of
    // the last shown section options.
    for (auto* toggle : { &sectionsSwitch, &countInSwitch, &countSectionsSwitch })
    {
        content.addAndMakeVisible (toggle);
        toggle->onClick = [this]
        {
            // The options the page has no switch for stay as the project has them.
            auto options = shownSections;
            options.announceSections = sectionsSwitch.getToggleState();
            options.countIn = countInSwitch.getToggleState();
            options.countSections = countSectionsSwitch.getToggleState();
            if (onSectionOptions)
                onSectionOptions (options);
        };
    }
    content.addAndMakeVisible (splitFeedSwitch);
    splitFeedSwitch.onClick = [this]
    {
        if (onCuesLeftClickRight)
            onCuesLeftClickRight (splitFeedSwitch.getToggleState());
    };
    // Added hidden. show() makes it visible when the view asks for it, and resized gives it a row.
    content.addChildComponent (clickOutputSwitch); // shown where the host cannot say
    clickOutputSwitch.onClick = [this]
    {
        if (onClickOwnOutput)
            onClickOwnOutput (clickOutputSwitch.getToggleState());
    };
    // The click switches and lists all go through clickChanged, which rebuilds the whole set of
    // click options from the current controls.
    for (auto* toggle : { &clickSwitch, &clickMixedSwitch, &clickDottedSwitch })
    {
        content.addAndMakeVisible (toggle);
        toggle->onClick = [this] { clickChanged(); };
    }
    for (auto* list : { &clickSubdivision, &clickLevel, &clickAccent })
    {
        content.addAndMakeVisible (list);
        list->onChange = [this] { clickChanged(); };
    }
    sendReport.getProperties().set (StyleProperty::squareButton, true);
    sendReport.onClick = [this] { sendIssueReport(); };

    auto& voiceHeader = voiceTable.getHeader();
    voiceHeader.addColumn ({}, VoicePackCatalogModel::nameColumn, 160);
    voiceHeader.addColumn ({}, VoicePackCatalogModel::statusColumn, 100);
    auto& previewHeader = previewTable.getHeader();
    for (int id : { barColumn, recordedColumn, cueColumn })
        previewHeader.addColumn ({}, id, 100);
    for (auto* table : { &voiceTable, &previewTable })
    {
        table->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        // The columns always share the visible width: no sideways scrolling.
        table->getViewport()->setScrollBarsShown (true, false);
    }

    reportText.setMultiLine (true, true);
    reportText.setReturnKeyStartsNewLine (true);
    reportText.setFont (getUiFont (12.0f));
    // The font depends on the text, so it is applied again on every change and newly typed
    // characters get a face that has them.
    reportText.onTextChange = [this] { reportText.applyFontToAllText (reportFont()); };

    // Both expanders share one handler. The report parts follow the report toggle, the table or
    // empty label follows the log toggle, and the layout is redone because the column's height
    // changes.
    for (auto* toggle : { &reportExpander, &logExpander })
    {
        toggle->getProperties().set (StyleProperty::checkboxToggle, true);
        toggle->setToggleState (false, juce::dontSendNotification);
        toggle->onClick = [this]
        {
            for (auto* c : std::initializer_list<juce::Component*> { &reportDescription, &reportText, &sendReport })
                c->setVisible (reportExpander.getToggleState());
            updateTableVisibility();
            resized();
        };
    }
    for (auto* c : std::initializer_list<juce::Component*> { &softwareUpdate, &voiceTable, &reportExpander, &logExpander })
        content.addAndMakeVisible (c);
    // These stay hidden until their expander opens.
    for (auto* c : std::initializer_list<juce::Component*> { &reportText, &sendReport, &previewTable })
        content.addChildComponent (c);

    catalogModel.onRepaint = [this] { voiceTable.repaint(); };
    catalogModel.onClick = [this] (SpeechVoicePack pack)
    {
        if (onVoiceClicked)
            onVoiceClicked (pack);
    };
    catalogModel.onDoubleClick = [this] (SpeechVoicePack pack)
    {
        if (onVoiceDoubleClicked)
            onVoiceDoubleClicked (pack);
    };

    // The mark is created only when the resource is found, and paint draws it only when it exists.
    const auto svg = embeddedResource ("personalmark_svg");
    if (svg.data != nullptr)
        mark = juce::Drawable::createFromImageData (svg.data, static_cast<size_t> (svg.size));

    // Tools and tests find the widgets by these names.
    const std::pair<juce::Component*, const char*> names[] = {
        { &scroll, "settingsScroll" },
        { &content, "settingsContent" },
        { &systemLabel, "systemLabel" },
        { &sampleRateLine, "sampleRateLine" },
        { &versionLine, "versionLine" },
        { &voicePackLabel, "voicePackLabel" },
        { &voiceHint, "voiceHint" },
        { &reportTitle, "reportTitle" },
        { &reportDescription, "reportDescription" },
        { &logTitle, "logTitle" },
        { &emptyTableLabel, "emptyTableLabel" },
        { &cuesLabel, "cuesLabel" },
        { &softwareUpdate, "softwareUpdate" },
        { &sendReport, "sendReport" },
        { &sectionsSwitch, "sectionsSwitch" },
        { &countInSwitch, "countInSwitch" },
        { &countSectionsSwitch, "countSectionsSwitch" },
        { &clickSwitch, "clickSwitch" },
        { &clickMixedSwitch, "clickMixedSwitch" },
        { &clickDottedSwitch, "clickDottedSwitch" },
        { &splitFeedSwitch, "splitFeedSwitch" },
        { &clickOutputSwitch, "clickOutputSwitch" },
        { &clickSubdivision, "clickSubdivision" },
        { &clickLevel, "clickLevel" },
        { &clickAccent, "clickAccent" },
        { &clickLevelNote, "clickLevelNote" },
        { &voiceTable, "voiceTable" },
        { &previewTable, "cueTable" },
        { &reportExpander, "reportExpander" },
        { &logExpander, "logExpander" },
        { &reportText, "reportText" },
    };
    for (const auto& [component, name] : names)
        component->setComponentID (name);

    // Runs last, once every widget exists. It sets all texts and shows the default view.
    refreshLocalizedUi();
}

// The tables are detached from their models before the members are destroyed. One model is the
// panel itself, the other a member.
SettingsPanel::~SettingsPanel()
{
    voiceTable.setModel (nullptr);
    previewTable.setModel (nullptr);
}

//==============================================================================
void SettingsPanel::refreshLocalizedUi()
{
    systemLabel.setText (pick ("System", "系统"), juce::dontSendNotification);
    voicePackLabel.setText (pick ("Voice Pack", "语音包"), juce::dontSendNotification);
    softwareUpdate.setButtonText (pick ("Software Update", "软件更新"));
    voiceHint.setText (pick ("Click a status cell to select; double-click to switch installed voices (return to Work to generate).",
                             "单击状态栏选中，双击切换已安装音色（切换后返回工作页生成）"),
                       juce::dontSendNotification);
    cuesLabel.setText (pick ("Sections, Count-in and Click", "段落、预备拍与节拍器"), juce::dontSendNotification);
    clickSwitch.setButtonText (pick ("Click on every beat (a WAV of its own beside the cues)", "每拍节拍器（与报号并列的独立 WAV）"));
    clickSwitch.setTooltip (
        pick ("One tick on each beat's exact sample, the first of each bar accented", "每拍在其精确采样点上一声，每小节第一拍加重"));
    clickMixedSwitch.setButtonText (pick ("Put the click under the words in the cue WAV", "把节拍器混入报号 WAV（人声时减弱）"));
    clickDottedSwitch.setButtonText (pick ("Click 6/8, 9/8, 12/8 on the dotted quarter", "6/8、9/8、12/8 按附点四分音符打拍"));
    splitFeedSwitch.setButtonText (pick ("Cues left, click right (one stereo in-ear feed)", "左声道报号，右声道节拍器（单路立体声耳返）"));
    clickOutputSwitch.setButtonText (
        pick ("Click on its own output, \"Click\" (outputs 3-4), when routed there", "节拍器走独立输出“Click”（第 3-4 路）"));
    clickOutputSwitch.setTooltip (pick ("Turn on once the host sends the plug-in's outputs 3-4 somewhere: the click leaves outputs 1-2",
                                        "宿主已把插件第 3-4 路输出接出后再打开：节拍器不再出现在第 1-2 路"));
    splitFeedSwitch.setTooltip (
        pick ("The preview plays the cues on the left channel and the click of its own on the right", "预听时报号在左声道，独立的节拍器在右声道"));
    {
        // The item ids are the tick counts themselves (1, 2, 4), so clickChanged can read the id
        // as the subdivision. The selection survives the rebuild and falls back to 1 when nothing
        // was selected.
        const auto selected = clickSubdivision.getSelectedId();
        clickSubdivision.clear (juce::dontSendNotification);
        clickSubdivision.addItem (pick ("One tick a beat", "每拍一声"), 1);
        clickSubdivision.addItem (pick ("Two ticks a beat", "每拍两声"), 2);
        clickSubdivision.addItem (pick ("Four ticks a beat", "每拍四声"), 4);
        clickSubdivision.setSelectedId (selected != 0 ? selected : 1, juce::dontSendNotification);
    }
    // Refills the level and accent lists with texts in the new language.
    showClickDecibels();
    sectionsSwitch.setButtonText (pick ("Speak the sections the markers name", "朗读标记中的段落名"));
    sectionsSwitch.setTooltip (
        pick ("\"verse two\", \"chorus\": a bar before each section the project's markers name", "“主歌二”“副歌”：在工程标记的每个段落前一小节朗读"));
    countInSwitch.setButtonText (pick ("Count in the bar before the first counted bar", "在首个计数小节前一小节数预备拍"));
    countInSwitch.setTooltip (pick ("\"one, two, three, four\" on the beats of the pickup bar, or of the bar before the custom start bar",
                                    "在弱起小节（或自定义起始小节的前一小节）的每一拍上数“一、二、三、四”"));
    countSectionsSwitch.setButtonText (pick ("Count into every section", "每个段落前数拍"));
    countSectionsSwitch.setTooltip (pick ("\"chorus\" two bars ahead, then \"one, two, three, four\" on the beats of the bar before it",
                                          "提前两小节朗读段落名，再在段落前一小节的每一拍上数“一、二、三、四”"));
    reportTitle.setText (pick ("Report Issue", "反馈问题"), juce::dontSendNotification);
    reportDescription.setText (
        pick ("Describe your issue. Clicking \"Report Issue\" confirms before sending; logs are attached and local paths redacted.",
              "描述你遇到的问题，点击「反馈问题」前会确认内容；日志将直接填入邮件，本地路径已脱敏"),
        juce::dontSendNotification);
    reportText.setTextToShowWhenEmpty (pick ("e.g. bar 1 time signature preview is wrong…", "例：第 1 小节拍号预告不对…"), palette.textMuted);
    sendReport.setButtonText (pick ("Report Issue", "反馈问题"));
    logTitle.setText (pick ("Debug Log", "调试日志"), juce::dontSendNotification);
    emptyTableLabel.setText (pick ("No preview data yet", "暂无预览数据"), juce::dontSendNotification);
    auto& voiceHeader = voiceTable.getHeader();
    voiceHeader.setColumnName (VoicePackCatalogModel::nameColumn, pick ("Voice Name", "音色名称"));
    voiceHeader.setColumnName (VoicePackCatalogModel::statusColumn, pick ("Status", "状态"));
    auto& previewHeader = previewTable.getHeader();
    previewHeader.setColumnName (barColumn, pick ("Bar", "小节"));
    previewHeader.setColumnName (recordedColumn, pick ("Recorded", "录制数据"));
    previewHeader.setColumnName (cueColumn, pick ("Cue Text", "报号内容"));
    // −1 matches no real sample rate, so the show call below always rewrites the rate and version
    // lines.
    shownRate = -1.0; // the lines are said again
    // Fonts are chosen from each label's text, so they are worked out again after every text
    // change.
    updateScaledFonts();
    show (view);
    repaint();
}

// Copies the view and mirrors it onto the widgets without notifications, so nothing is echoed
// back. The rate and version lines are rewritten only when the rate or the language changes. The
// decibel lists are rebuilt only when a dB value changes. Voice packs are rescanned unless this is
// a timer tick with the same voice and a catalog already loaded.
void SettingsPanel::show (const SettingsView& shown, bool tick)
{
    view = shown;
    const double rate = view.sampleRate;
    const auto language = UiLocale::isEnglish() ? "en" : "zh";
    if (! juce::approximatelyEqual (rate, shownRate) || shownLanguageTag != language)
    {
        shownRate = rate;
        shownLanguageTag = language;
        // The rate is shown as whole hertz, cut toward zero: 44100.9 is shown as "44100 Hz".
        sampleRateLine.setText (pick ("Sample rate: ", "采样率：") + juce::String (static_cast<juce::int64> (rate)) + " Hz",
                                juce::dontSendNotification);
        versionLine.setText (pick ("Version: ", "版本：") + version + UiStrings::releaseBuildStampSuffix(), juce::dontSendNotification);
    }

    shownSections = view.sections;
    sectionsSwitch.setToggleState (view.sections.announceSections, juce::dontSendNotification);
    countInSwitch.setToggleState (view.sections.countIn, juce::dontSendNotification);
    countSectionsSwitch.setToggleState (view.sections.countSections, juce::dontSendNotification);
    // Compared before shownClick is overwritten just below, so this order must stay.
    const bool decibelsChanged = view.click.levelDb != shownClick.levelDb || view.click.accentDb != shownClick.accentDb;
    shownClick = view.click;
    clickSwitch.setToggleState (view.click.enabled, juce::dontSendNotification);
    clickMixedSwitch.setToggleState (view.click.mixedIntoCues, juce::dontSendNotification);
    clickDottedSwitch.setToggleState (view.click.dottedCompound, juce::dontSendNotification);
    splitFeedSwitch.setToggleState (view.cuesLeftClickRight, juce::dontSendNotification);
    clickOutputSwitch.setToggleState (view.clickOwnOutput, juce::dontSendNotification);
    // Showing or hiding the switch adds or removes a row, so the column is laid out again.
    if (clickOutputSwitch.isVisible() != view.clickOutputAsked)
    {
        clickOutputSwitch.setVisible (view.clickOutputAsked);
        resized();
    }
    clickSubdivision.setSelectedId (view.click.subdivision, juce::dontSendNotification);
    if (decibelsChanged)
        showClickDecibels();
    const auto voice = view.voice;
    // Timer ticks skip the catalog scan when the voice has not changed and a catalog is already
    // loaded. Calls that are not ticks always rescan.
    if (tick && voice == catalogModel.current && ! catalogModel.catalog.empty())
        return;
    auto catalog = SpeechAssetLibrary::buildVoicePackCatalog();
    // Compares pack, label and installed state entry by entry. The size test comes first, so
    // std::equal only walks ranges of the same length.
    const bool catalogChanged =
        voice != catalogModel.current || catalog.size() != catalogModel.catalog.size()
        || ! std::equal (catalog.begin(), catalog.end(), catalogModel.catalog.begin(),
                         [] (const auto& a, const auto& b) { return a.pack == b.pack && a.label == b.label && a.installed == b.installed; });
    if (catalogChanged)
    {
        catalogModel.current = voice;
        catalogModel.catalog = std::move (catalog);
        // The table text never drops below 0.75 of its design size.
        catalogModel.fontScale = std::max (fontScale, 0.75f);
        voiceTable.updateContent();
        voiceTable.repaint();
    }
}

// Calls with the revision already shown do nothing. New rows replace the old ones, and the table,
// the choice between table and empty label, and the layout are all updated, since the table's
// height follows the row count.
void SettingsPanel::showCueRows (int32_t revision, std::vector<CuePreviewRow> rows)
{
    if (revision == shownRevision)
        return;
    shownRevision = revision;
    previewRows = std::move (rows);
    previewTable.updateContent();
    previewTable.repaint();
    updateTableVisibility();
    resized();
}

// Marks a pack as pending and always rescans the catalog, with the current voice taken from the
// last shown view.
void SettingsPanel::setPendingVoicePack (std::optional<SpeechVoicePack> pack)
{
    catalogModel.pending = pack;
    catalogModel.current = view.voice;
    catalogModel.catalog = SpeechAssetLibrary::buildVoicePackCatalog();
    voiceTable.updateContent();
    voiceTable.repaint();
}

// An open log with rows shows the table, an open log without rows shows the empty label, and a
// closed log shows neither.
void SettingsPanel::updateTableVisibility()
{
    const bool open = logExpander.getToggleState();
    previewTable.setVisible (open && ! previewRows.empty());
    emptyTableLabel.setVisible (open && previewRows.empty());
}

//==============================================================================
void SettingsPanel::setPalette (const ThemePalette& p)
{
    palette = p;
    catalogModel.palette = p;
    systemLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    cuesLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    voicePackLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    for (auto* info : { &sampleRateLine, &versionLine })
        info->setColour (juce::Label::textColourId, palette.textPrimary);
    for (auto* hint : { &voiceHint, &reportTitle, &reportDescription, &logTitle, &emptyTableLabel, &clickLevelNote })
        hint->setColour (juce::Label::textColourId, palette.textMuted);
    reportText.setColour (juce::TextEditor::backgroundColourId, palette.background);
    reportText.setColour (juce::TextEditor::textColourId, palette.textPrimary);
    reportText.setColour (juce::TextEditor::outlineColourId, palette.rim);
    reportText.setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.withAlpha (0.6f));
    // The placeholder is set again here because it carries the muted colour of the new palette.
    reportText.setTextToShowWhenEmpty (pick ("e.g. bar 1 time signature preview is wrong…", "例：第 1 小节拍号预告不对…"), palette.textMuted);
    for (auto* table : { &voiceTable, &previewTable })
    {
        table->setColour (juce::ListBox::outlineColourId, palette.rim);
        table->setOutlineThickness (1);
        table->getHeader().setColour (juce::TableHeaderComponent::backgroundColourId, palette.panelInset);
        table->getHeader().setColour (juce::TableHeaderComponent::textColourId, palette.textSecondary);
        table->getHeader().setColour (juce::TableHeaderComponent::outlineColourId, palette.rim);
    }
    // Rows are rebuilt so the catalog cells are drawn with the new palette.
    voiceTable.updateContent();
    voiceTable.repaint();
    previewTable.repaint();
    repaint();
}

void SettingsPanel::setFontScale (float scale)
{
    fontScale = scale;
    // Row heights follow the scale through SettingsLayout, which keeps each at least 1 pixel.
    catalogModel.fontScale = std::max (scale, 0.75f);
    previewTable.setRowHeight (SettingsLayout::cueRowHeight (scale));
    voiceTable.setRowHeight (SettingsLayout::voiceRowHeight (scale));
    updateScaledFonts();
    resized();
}

void SettingsPanel::updateScaledFonts()
{
    auto set = [this] (juce::Label& label, float size) { label.setFont (fontForText (label.getText(), size * fontScale)); };
    set (systemLabel, 13.0f);
    set (cuesLabel, 13.0f);
    set (voicePackLabel, 13.0f);
    set (sampleRateLine, 12.0f);
    set (versionLine, 12.0f);
    for (auto* hint : { &voiceHint, &reportTitle, &reportDescription, &logTitle, &emptyTableLabel, &clickLevelNote })
        set (*hint, 11.0f);
    reportText.setFont (reportFont());
    reportText.applyFontToAllText (reportFont());
    for (auto* table : { &voiceTable, &previewTable })
        table->getHeader().setSize (table->getHeader().getWidth(), SettingsLayout::tableHeaderHeight (fontScale));
    voiceTable.updateContent();
}

//==============================================================================
juce::Font SettingsPanel::reportFont() const
{
    // The face that has the typed characters; with a Chinese UI a Chinese text is likely,
    // so its face is taken from the start (it carries Latin letters too).
    const auto sample = reportText.getText() + (UiLocale::isEnglish() ? "" : juce::String (juce::CharPointer_UTF8 ("\xe4\xb8\xad")));
    // The report editor uses 12-unit text scaled like the rest of the page.
    return fontForText (sample, 12.0f * fontScale);
}

SettingsLayout SettingsPanel::pageLayout() const
{
    // Both captions are measured on every call, so the layout follows the current language and
    // scale.
    return SettingsLayout::page (getWidth(), getHeight(), fontScale, UiTheme::measureEngravedCaptionSize (licenceCaption(), fontScale),
                                 UiTheme::measureEngravedCaptionSize (rightsCaption(), fontScale));
}

// The scroll area is placed first, because the column's inputs read its visible width and height.
void SettingsPanel::resized()
{
    scroll.setBounds (pageLayout().scroll);

    SettingsLayout::ColumnInput in;
    // This is the width left once the vertical bar is taken into account, so the content never
    // scrolls sideways.
    in.width = scroll.getMaximumVisibleWidth();
    in.visibleHeight = scroll.getHeight();
    in.fontScale = fontScale;
    // Button texts are measured with the look-and-feel font at the heights the layout uses, so
    // each pill fits its text.
    auto textWidth = [this] (juce::TextButton& button, int height)
    { return getLookAndFeel().getTextButtonFont (button, height).getStringWidthFloat (button.getButtonText()); };
    in.updateTextWidth = textWidth (softwareUpdate, SettingsLayout::updateButtonHeight (fontScale));
    in.sendTextWidth = textWidth (sendReport, SettingsLayout::sendButtonHeight (fontScale));
    in.reportOpen = reportExpander.getToggleState();
    in.logOpen = logExpander.getToggleState();
    in.clickOutputSwitch = clickOutputSwitch.isVisible();
    in.cueRows = static_cast<int> (previewRows.size());
    in.tableHeaderHeight = previewTable.getHeader().getHeight();
    const auto c = SettingsLayout::column (in);

    voicePackLabel.setBounds (c.voicePackLabel);
    voiceTable.setBounds (c.voiceTable);
    const int voiceRow = voiceTable.getVisibleRowWidth(); // less a vertical scroll bar, when one shows
    // The name column takes 70% of the visible row and the status column the rest; a 300-pixel row
    // gives 210 and 90.
    const int nameWidth = juce::roundToInt (static_cast<float> (voiceRow) * 0.7f);
    voiceTable.getHeader().setColumnWidth (VoicePackCatalogModel::nameColumn, nameWidth);
    voiceTable.getHeader().setColumnWidth (VoicePackCatalogModel::statusColumn, voiceRow - nameWidth);
    voiceHint.setBounds (c.voiceHint);
    systemLabel.setBounds (c.systemLabel);
    sampleRateLine.setBounds (c.sampleRateLine);
    versionLine.setBounds (c.versionLine);
    softwareUpdate.setBounds (c.softwareUpdate);
    cuesLabel.setBounds (c.cuesLabel);
    sectionsSwitch.setBounds (c.sectionsSwitch);
    countInSwitch.setBounds (c.countInSwitch);
    countSectionsSwitch.setBounds (c.countSectionsSwitch);
    clickSwitch.setBounds (c.clickSwitch);
    clickMixedSwitch.setBounds (c.clickMixedSwitch);
    clickDottedSwitch.setBounds (c.clickDottedSwitch);
    splitFeedSwitch.setBounds (c.splitFeedSwitch);
    clickOutputSwitch.setBounds (c.clickOutputSwitch);
    // The subdivision list is capped at 220 design units even though its row spans the column.
    clickSubdivision.setBounds (c.clickSubdivision.withWidth (std::min (c.clickSubdivision.getWidth(), SettingsLayout::q (220.0f, fontScale))));
    clickLevel.setBounds (c.clickLevel);
    clickAccent.setBounds (c.clickAccent);
    clickLevelNote.setBounds (c.clickLevelNote);
    StyleProperty::placeWithFace (reportExpander, c.reportExpanderTarget, c.reportExpanderFace);
    reportTitle.setBounds (c.reportTitle);
    if (in.reportOpen)
    {
        reportDescription.setBounds (c.reportDescription);
        reportText.setBounds (c.reportText);
        sendReport.setBounds (c.sendReport);
    }
    StyleProperty::placeWithFace (logExpander, c.logExpanderTarget, c.logExpanderFace);
    logTitle.setBounds (c.logTitle);
    if (in.logOpen && previewRows.empty())
        emptyTableLabel.setBounds (c.emptyTable);
    else if (in.logOpen)
    {
        previewTable.setBounds (c.cueTable);
        const int row = previewTable.getVisibleRowWidth();
        // Bar and recorded columns have fixed design widths, and the cue text takes what is left,
        // never under 1. At scale 1 with a 400-pixel row that leaves 400 − 44 − 96 = 260.
        const int bar = SettingsLayout::q (SettingsLayout::cueBarColumnWidth, fontScale);
        const int recorded = SettingsLayout::q (SettingsLayout::cueRecordedColumnWidth, fontScale);
        previewTable.getHeader().setColumnWidth (barColumn, bar);
        previewTable.getHeader().setColumnWidth (recordedColumn, recorded);
        previewTable.getHeader().setColumnWidth (cueColumn, std::max (1, row - bar - recorded));
    }
    // The content is sized last, to the visible width and the column's height, which is at least
    // the visible height.
    content.setSize (in.width, c.height);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    UiTheme::fillBackground (g, getLocalBounds(), palette);
    const auto layout = pageLayout();
    UiTheme::drawEngravedCaption (g, layout.licenceLink.toFloat(), licenceCaption(), palette, fontScale);
    UiTheme::drawEngravedCaption (g, layout.rights.toFloat(), rightsCaption(), palette, fontScale);
    if (mark != nullptr)
    {
        const auto bg = palette.background;
        // Rec. 709 luma of the background. Above 0.45 the mark is tinted near-black, otherwise
        // white. Tinting a copy leaves the loaded mark untouched for the next paint.
        const float luminance = 0.2126f * bg.getFloatRed() + 0.7152f * bg.getFloatGreen() + 0.0722f * bg.getFloatBlue();
        auto tinted = mark->createCopy();
        tintDrawableTree (*tinted, luminance > 0.45f ? juce::Colour (0xFF1A1A1A) : juce::Colours::white);
        tinted->drawWithin (g, layout.mark.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
}

void SettingsPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto layout = pageLayout();
    // The pointing hand appears over the same two areas that mouseDown opens.
    const bool overLink = layout.licenceLink.contains (e.getPosition()) || layout.mark.contains (e.getPosition());
    setMouseCursor (overLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SettingsPanel::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

void SettingsPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto layout = pageLayout();
    if (layout.licenceLink.contains (e.getPosition()))
        platform::openWithSystemHandler (licenceAddress());
    else if (layout.mark.contains (e.getPosition()))
        platform::openWithSystemHandler (MakerAddresses::website() + "/");
}

juce::String SettingsPanel::licenceAddress()
{
    // A non-empty environment variable replaces the licence address.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TOLLBELL_EULA_URL", {});
    return fromEnvironment.isNotEmpty() ? fromEnvironment : MakerAddresses::licenceAgreement();
}

//==============================================================================
void SettingsPanel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool)
{
    // Rows alternate between two panel colours, with a 1-pixel rim line at each row's bottom.
    g.fillAll (row % 2 == 0 ? palette.panel : palette.raised);
    g.setColour (palette.rim);
    g.fillRect (0, height - 1, width, 1);
}

juce::String SettingsPanel::cueTableText (int row, int column) const
{
    // Rows outside the preview list give empty text.
    if (row < 0 || row >= static_cast<int> (previewRows.size()))
        return {};
    const auto& r = previewRows[static_cast<size_t> (row)];
    // The bar column shows the number, the recorded column the tempo and meter text, and any other
    // column the cue text.
    return column == barColumn ? juce::String (r.bar) : column == recordedColumn ? r.tempoMeter : r.cueText;
}

void SettingsPanel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= getNumRows())
        return;
    const auto text = cueTableText (row, column);
    g.setColour (palette.textPrimary);
    g.setFont (fontForText (text, 12.0f * fontScale));
    // The cue text reads from the left, cut with an ellipsis where the column ends (the
    // row's tooltip holds all of it); the numbers stand centred.
    const auto area = juce::Rectangle<int> (0, 0, width, height).reduced (column == cueColumn ? 6 : 2, 0);
    if (column == cueColumn)
        g.drawText (text, area, juce::Justification::centredLeft, true);
    else
        g.drawFittedText (text, area, juce::Justification::centred, 1);
}

juce::String SettingsPanel::getCellTooltip (int row, int)
{
    if (row < 0 || row >= getNumRows())
        return {};
    // The tooltip holds the bar, two spaces, the recorded text, then the full cue text on a second
    // line, since the cell may cut it.
    return cueTableText (row, barColumn) + "  " + cueTableText (row, recordedColumn) + "\n" + cueTableText (row, cueColumn);
}

//==============================================================================
juce::String SettingsPanel::reportConfirmationText (const juce::String& text, bool timelineValid)
{
    // Builds the list of what a report contains. The timeline line appears only when timelineValid
    // is true (the caller passes whether a recording is cached). The summary is cut to
    // summaryCharacters plus "...", so a 200-character text shows its first 180.
    const auto mailbox = MakerAddresses::supportMailbox();
    juce::String m;
    m << pick ("The following will be sent to ", "将发送以下内容至 ") << mailbox << pick (" (local paths redacted):\n\n", "（本地路径已脱敏）：\n\n")
      << pick ("• Your issue description\n", "• 你的问题描述\n") << pick ("• Plugin version, host, and system info\n", "• 插件版本、宿主与系统信息\n")
      << pick ("• Current transport and record/generate state\n", "• 当前走带与录制/生成状态\n");
    if (timelineValid)
        m << pick ("• Timeline data (bars/BPM/time sig, no audio)\n", "• 时间轴技术数据（小节/BPM/拍号，不含音频）\n");
    m << pick ("• Runtime log from this session\n\n", "• 本次会话运行时日志\n\n")
      << pick ("The full log will be inserted into the email body automatically.\n", "完整日志将直接填入邮件正文（无需手动复制）。\n")
      << pick ("Will not include: project names, audio/MIDI, or account info.\n", "不会包含：工程名、音频/MIDI、账户信息。\n")
      << pick ("Only the most recent ", "本地仅保留最近 ") << "10" << pick (" log files are kept locally.\n\n", " 份日志文件。\n\n")
      << pick ("Summary:\n", "问题摘要：\n") << (text.length() > summaryCharacters ? text.substring (0, summaryCharacters) + "..." : text);
    return m;
}

void SettingsPanel::sendIssueReport()
{
    // The dialogs attach to the parent component when there is one, else to the panel.
    auto* parent = getParentComponent() != nullptr ? getParentComponent() : this;
    const float scale = std::max (fontScale, 0.75f);
    const auto text = reportText.getText().trim();
    // A description that is empty after trimming gets a reminder, and nothing is sent.
    if (text.isEmpty())
    {
        ConfirmDialog::showMessage (parent, palette, scale, pick ("Issue Feedback", "问题反馈"),
                                    pick ("Please briefly describe the issue first.", "请先简要描述遇到的问题。"), pick ("Dismiss", "关闭"));
        return;
    }
    // The trimmed text is captured by value, so what is sent is what was confirmed, even if the
    // editor changes meanwhile. The SafePointer drops the reply if the panel is gone.
    ConfirmDialog::showOkCancel (parent, palette, scale, pick ("Issue Feedback", "问题反馈"), reportConfirmationText (text, view.hasCachedRecording),
                                 pick ("Send", "发送"), pick ("Cancel", "取消"),
                                 [safe = juce::Component::SafePointer<SettingsPanel> (this), text] (bool ok)
                                 {
                                     if (ok && safe != nullptr && safe->onIssueReport)
                                         safe->onIssueReport (text);
                                 });
}

// Starts from the last shown options, so fields without a control keep their values. Subdivision
// ids 2 and 4 pass through, and anything else, including 0 for no selection, becomes 1.
void SettingsPanel::clickChanged()
{
    auto options = shownClick;
    options.enabled = clickSwitch.getToggleState();
    options.mixedIntoCues = clickMixedSwitch.getToggleState();
    options.dottedCompound = clickDottedSwitch.getToggleState();
    const auto subdivision = clickSubdivision.getSelectedId();
    options.subdivision = subdivision == 2 || subdivision == 4 ? subdivision : 1;
    // The item id minus one indexes the list's choices, and an out-of-range id falls back to the
    // shown value. With the standard level steps, id 3 gives index 2, which is −6.0.
    auto chosen = [] (const juce::ComboBox& list, const std::vector<double>& choices, double shown)
    {
        const auto index = list.getSelectedId() - 1;
        return index >= 0 && index < static_cast<int> (choices.size()) ? choices[static_cast<size_t> (index)] : shown;
    };
    options.levelDb = chosen (clickLevel, levelChoices, shownClick.levelDb);
    options.accentDb = chosen (clickAccent, accentChoices, shownClick.accentDb);
    if (onClickOptions)
        onClickOptions (options);
}

// For each list, adds the option's value when no step lies within 0.05 of it, sorts descending and
// rebuilds the items only when their texts differ. The item nearest the value is then selected. A
// saved level of −7.5 gives 0, −3, −6, −7.5, −9, −12, −18, −24.
void SettingsPanel::showClickDecibels()
{
    // The steps offered, with the option's own value among them when it is another (a
    // state saved with a value between the steps, say). Rebuilt only when its texts change.
    auto fill = [] (juce::ComboBox& list, std::vector<double>& choices, std::vector<double> steps, double value,
                    const std::function<juce::String (double)>& text)
    {
        auto near = [] (double a, double b) { return std::abs (a - b) < 0.05; };
        if (std::none_of (steps.begin(), steps.end(), [&] (double step) { return near (step, value); }))
            steps.push_back (value);
        std::sort (steps.begin(), steps.end(), std::greater<double>());
        juce::StringArray texts;
        for (const auto step : steps)
            texts.add (text (step));
        // Texts are compared rather than values, so a change of language also triggers a rebuild.
        bool same = steps.size() == choices.size() && list.getNumItems() == texts.size();
        for (int i = 0; same && i < texts.size(); ++i)
            same = list.getItemText (i) == texts[i];
        if (! same)
        {
            choices = steps;
            list.clear (juce::dontSendNotification);
            for (int i = 0; i < texts.size(); ++i)
                list.addItem (texts[i], i + 1);
        }
        for (size_t i = 0; i < choices.size(); ++i)
            if (near (choices[i], value))
                list.setSelectedId (static_cast<int> (i) + 1, juce::dontSendNotification);
    };
    // Values within 0.05 of a whole number are formatted with 0 decimal places, others with one:
    // −7.5 reads "-7.5 dB".
    auto decibels = [] (double db) { return juce::String (db, std::abs (db - std::round (db)) < 0.05 ? 0 : 1) + " dB"; };
    fill (clickLevel, levelChoices, { 0.0, -3.0, -6.0, -9.0, -12.0, -18.0, -24.0 }, shownClick.levelDb,
          [&] (double db) { return pick ("Click level ", "节拍器音量 ") + decibels (db); });
    fill (clickAccent, accentChoices, { 0.0, 3.0, 6.0, 9.0, 12.0 }, shownClick.accentDb,
          [&] (double db) { return db < 0.05 ? pick ("No accent", "不加重音") : pick ("Accent +", "重音 +") + decibels (db); });

    // The accent is never given up for the level: when both would pass the ceiling, the beats
    // come down, and the page says where they are.
    const auto note = ClickTrack::beatsLowered (shownClick) ? pick ("Beats at ", "拍音降至 ") + decibels (ClickTrack::beatPeakDb (shownClick))
                                                                  + pick (" so the accent stays under -1 dBFS", "，使重音不超过 -1 dBFS")
                                                            : juce::String();
    // The note's text and font change only when the note itself does. The font is picked for its
    // characters.
    if (clickLevelNote.getText() != note)
    {
        clickLevelNote.setText (note, juce::dontSendNotification);
        clickLevelNote.setFont (fontForText (note, 11.0f * fontScale));
    }
}

} // namespace tollbell
