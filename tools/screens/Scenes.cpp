#include "Scenes.h"

#include "cues/CueGenerator.h"
#include "cues/CueTrackRender.h"
#include "cues/PcmWav.h"
#include "cues/SpeechAssetLibrary.h"
#include "cues/WavRenderer.h"
#include "editor/AnnouncementLanguageIndicator.h"
#include "editor/ConfirmDialog.h"
#include "editor/FindWidget.h"
#include "editor/PluginEditor.h"
#include "editor/UpdatePrompt.h"
#include "editor/VoicePackIndicator.h"
#include "locale/UiLocale.h"
#include "preview/GeneratingOverlay.h"
#include "preview/MidiDropOverlay.h"
#include "preview/WaveformView.h"
#include "processor/PluginProcessor.h"
#include "style/TollbellLookAndFeel.h"
#include "style/UiAssets.h"
#include "style/UiFonts.h"
#include "style/UiTheme.h"
#include "support/UserPreferences.h"
#include "timeline/MidiTimelineImporter.h"

#include <thread>

namespace tollbell::screens
{

namespace
{
juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

template <typename Control>
Control& styled (Control& c, std::initializer_list<juce::Identifier> properties)
{
    for (const auto& p : properties)
        c.getProperties().set (p, true);
    return c;
}

// Every control style and drawing helper of the look, in one theme.
class Gallery : public juce::Component
{
public:
    explicit Gallery (BarReadingMode readingMode)
    {
        lookAndFeel.setReadingMode (readingMode);
        setLookAndFeel (&lookAndFeel);
        palette = lookAndFeel.getPalette();

        auto add = [this] (juce::Component& c, juce::Rectangle<int> bounds)
        {
            addAndMakeVisible (c);
            c.setBounds (bounds);
        };

        // Buttons.
        primary.setButtonText (pick ("Generate Cues", "生成报号"));
        add (styled (primary, { StyleProperty::primaryButton }), { 24, 40, 220, 62 });
        primaryDisabled.setButtonText (pick ("Generate Cues", "生成报号"));
        primaryDisabled.setEnabled (false);
        add (styled (primaryDisabled, { StyleProperty::primaryButton }), { 260, 40, 220, 62 });
        workTab.setButtonText (pick ("Work", "工作"));
        workTab.setToggleState (true, juce::dontSendNotification);
        add (styled (workTab, { StyleProperty::tabButton }), { 500, 40, 96, 28 });
        settingsTab.setButtonText (pick ("Settings", "设置"));
        add (styled (settingsTab, { StyleProperty::tabButton }), { 604, 40, 96, 28 });
        add (styled (language, { StyleProperty::uiLanguageButton }), { 708, 40, 34, 28 });
        add (styled (bin, { StyleProperty::squareButton }), { 750, 40, 30, 28 });
        squareText.setButtonText ("+");
        add (styled (squareText, { StyleProperty::squareButton }), { 788, 40, 30, 28 });
        action.setButtonText (pick ("Copy", "复制"));
        add (styled (action, { StyleProperty::settingsActionButton }), { 500, 76, 96, 26 });
        plain.setButtonText (pick ("Clear", "清除"));
        add (plain, { 604, 76, 96, 26 });

        // Toggles.
        add (styled (muteOff, { StyleProperty::muteButton }), { 24, 130, 34, 34 });
        muteOn.setToggleState (true, juce::dontSendNotification);
        add (styled (muteOn, { StyleProperty::muteButton }), { 66, 130, 34, 34 });
        add (styled (checkOff, { StyleProperty::checkboxToggle }), { 116, 130, 34, 34 });
        checkOn.setToggleState (true, juce::dontSendNotification);
        add (styled (checkOn, { StyleProperty::checkboxToggle }), { 158, 130, 34, 34 });
        switchOff.setButtonText (pick ("Tempo preview", "速度预告"));
        add (styled (switchOff, { StyleProperty::horizontalSwitch }), { 210, 126, 200, 28 });
        switchOn.setButtonText (pick ("Time-signature preview", "拍号预告"));
        switchOn.setToggleState (true, juce::dontSendNotification);
        add (styled (switchOn, { StyleProperty::horizontalSwitch }), { 210, 160, 240, 28 });
        leverOn.setToggleState (true, juce::dontSendNotification);
        add (styled (leverOn, { StyleProperty::verticalSwitch }), { 470, 120, 34, 72 });
        add (styled (leverOff, { StyleProperty::verticalSwitch }), { 510, 120, 34, 72 });
        uprightOn.setToggleState (true, juce::dontSendNotification);
        add (styled (uprightOn, { StyleProperty::verticalSwitch, StyleProperty::verticalAirportSwitch }), { 556, 120, 34, 72 });
        plainToggle.setButtonText (pick ("Bars", "小节"));
        plainToggle.setToggleState (true, juce::dontSendNotification);
        add (plainToggle, { 600, 140, 140, 30 });

        // Combo box, labels, spinner.
        modeBox.addItem (pick ("Standard", "标准"), 1);
        modeBox.addItem (pick ("Tactical", "战术"), 2);
        modeBox.setSelectedId (1, juce::dontSendNotification);
        add (styled (modeBox, { StyleProperty::readingModeSelector }), { 24, 214, 180, 28 });
        plainCombo.addItem (pick ("Male — Marlow", "男声-Marlow"), 1);
        plainCombo.setSelectedId (1, juce::dontSendNotification);
        add (plainCombo, { 24, 252, 180, 28 });
        label.setText (pick ("Start bar", "起始小节"), juce::dontSendNotification);
        add (label, { 220, 214, 120, 24 });
        transparent.setText (pick ("Export the required MIDI file", "请导出需要的 MIDI 文件"), juce::dontSendNotification);
        transparent.setColour (juce::Label::textColourId, palette.textMuted);
        add (styled (transparent, { StyleProperty::transparentLabel }), { 220, 244, 240, 24 });
        spinner.setSliderStyle (juce::Slider::IncDecButtons);
        spinner.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 44, 24);
        spinner.getProperties().set (StyleProperty::squareIncDec, true);
        spinner.setRange (1, 9999, 1);
        spinner.setValue (17, juce::dontSendNotification);
        add (spinner, { 220, 280, 120, 28 });
        spinner.lookAndFeelChanged();
    }

    ~Gallery() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (palette.background);
        UiTheme::fillBackground (g, getLocalBounds(), palette);
        UiTheme::drawEngravedLines (g, getLocalBounds().toFloat().reduced (6.0f), 10.0f, palette.theme);
        for (const auto& corner : { juce::Point<float> (14, 14), juce::Point<float> (static_cast<float> (getWidth() - 14), 14.0f) })
            UiTheme::drawCtaScrew (g, corner, 5.0f);

        caption (g, { 24, 14, 300, 22 }, pick ("BUTTONS", "按钮"));
        caption (g, { 24, 108, 300, 18 }, pick ("TOGGLES", "开关"));
        caption (g, { 24, 194, 300, 18 }, pick ("SELECTORS AND LABELS", "选择与标签"));

        // The popup menu, as it shows when open.
        const juce::Rectangle<int> menu (480, 214, 200, 96);
        g.setColour (palette.panel);
        g.fillRect (menu);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 4, menu.getWidth(), 26 }, false, true, false, true, false,
                                       pick ("Standard", "标准"), {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 30, menu.getWidth(), 26 }, false, true, true, false, false,
                                       pick ("Tactical", "战术"), {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 60, menu.getWidth(), 6 }, true, true, false, false, false, {}, {}, nullptr,
                                       nullptr);
        lookAndFeel.drawPopupMenuItem (g, { menu.getX(), menu.getY() + 66, menu.getWidth(), 26 }, false, true, false, false, false,
                                       pick ("Female", "女声-Female"), {}, nullptr, nullptr);

        // Helpers: lamps, wells, tags, glow, tabs, captions.
        caption (g, { 24, 318, 300, 18 }, pick ("INDICATORS AND SURFACES", "指示与表面"));
        UiTheme::drawStatusLamp (g, lampLit, 7.0f, palette.accent, true, true);
        UiTheme::drawStatusLamp (g, lampUnlit, 7.0f, palette.accent, false, true);
        UiTheme::drawStatusLamp (g, { 110, 360 }, 7.0f, palette.recording, true, true);
        UiTheme::drawMilitaryStatusTag (g, { 140, 350, 80, 20 }, "REC", palette.recording, true, true, 1.0f);
        UiTheme::drawMilitaryStatusTag (g, { 200, 350, 80, 20 }, "STBY", palette.accent, false, false, 1.0f);
        UiTheme::drawGlowText (g, "12", { 290, 336, 80, 48 }, getMonoDisplayFont (40.0f), palette.accent, palette.glow);
        UiTheme::drawHeaderTabButton (g, { 390, 346, 90, 26 }, palette, true, false, false);
        UiTheme::drawHeaderTabButton (g, { 488, 346, 90, 26 }, palette, false, false, true);

        for (const auto& [area, texture] : { std::pair { wellTextured, wellTexture() }, std::pair { wellPlain, juce::Image() } })
        {
            g.setColour (palette.panelInset);
            g.fillRoundedRectangle (area.toFloat(), 8.0f);
            UiAssets::drawRoundedTiled (g, area.toFloat(), 8.0f, texture, 0.5f);
            UiTheme::drawEngravedLines (g, area.toFloat(), 8.0f, palette.theme);
        }
        UiTheme::drawEngravedCaption (g, wellTextured.toFloat(), pick ("RECESSED WELL\nTEXTURED", "凹槽\n纹理"), palette, 1.0f);
        UiTheme::drawEngravedCaption (g, wellPlain.toFloat(), pick ("PLAIN FILL", "纯色"), palette, 1.0f);
    }

    // Points tests look at.
    static inline const juce::Point<float> lampLit { 40, 360 }, lampUnlit { 75, 360 };
    static inline const juce::Rectangle<int> wellTextured { 600, 330, 130, 60 }, wellPlain { 744, 330, 110, 60 };

    juce::TextButton primary, primaryDisabled, workTab, settingsTab, language, bin, squareText, action, plain;
    juce::ToggleButton muteOff, muteOn, checkOff, checkOn, switchOff, switchOn, leverOn, leverOff, uprightOn, plainToggle;
    juce::ComboBox modeBox, plainCombo;
    juce::Label label, transparent;
    juce::Slider spinner;

private:
    juce::Image wellTexture() const
    {
        return UiAssets::get (palette.theme == UiVisualTheme::Military ? UiAssets::Texture::MetalWellMilitary : UiAssets::Texture::MetalWellAirport);
    }

    void caption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
    {
        g.setColour (palette.textSecondary);
        g.setFont (fontForText (text, 11.0f, UiFontWeight::Medium));
        g.drawText (text, area, juce::Justification::centredLeft, false);
    }

    TollbellLookAndFeel lookAndFeel;
    ThemePalette palette;
};
// The example song's cues, rendered once per process with the shipped voices.
struct ExampleRender
{
    ProjectTimeline timeline;
    juce::File wav, clickWav;
    std::vector<float> samples, clickSamples;
};

const ExampleRender& exampleRender()
{
    static const ExampleRender render = []
    {
        ExampleRender r;
        const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
        auto imported = MidiTimelineImporter::buildFromFile (song, 48000.0);
        if (! imported.timeline)
            return r;
        r.timeline = *imported.timeline;
        r.wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tollbell-screens-example.cues.wav");
        if (! renderCueTrack (r.timeline,
                              RenderSettings { BarReadingMode::Standard, {}, {}, {}, SpeechVoicePack::Male, AnnouncementLanguage::English }, r.wav)
                  .ok())
            return r;
        auto read = [] (const juce::File& file)
        {
            juce::FileInputStream stream (file);
            const auto layout = readPcmWavLayout (stream);
            return layout ? readPcmWavMono (stream, *layout, layout->frameCount, MonoFold::firstChannel) : std::vector<float> {};
        };
        r.samples = read (r.wav);
        // The click of its own beside it, a tick an eighth.
        r.clickWav = r.wav.getSiblingFile ("tollbell-screens-example.click.wav");
        ClickTrack::Options click;
        click.enabled = true;
        click.subdivision = 2;
        UiMessage error;
        if (renderClickWav (r.clickWav, r.timeline, click, error, [] { return false; }))
            r.clickSamples = read (r.clickWav);
        return r;
    }();
    return render;
}

// The waveform view over a thumbnail filled at once from the example render, with the
// play position at the start of bar 5 (or the loading frame); with the click's own row under
// it when asked.
class WaveformScene : public juce::Component
{
public:
    WaveformScene (BarReadingMode mode, bool loading, bool withClick = false)
        : view (thumbnail, {}, {}, &clickThumbnail)
    {
        const auto& render = exampleRender();
        auto fill = [&render] (juce::AudioThumbnail& into, const std::vector<float>& samples)
        {
            const auto length = static_cast<int> (samples.size());
            if (length <= 0)
                return;
            juce::AudioBuffer<float> buffer (1, length);
            std::copy (samples.begin(), samples.end(), buffer.getWritePointer (0));
            into.reset (1, render.timeline.sampleRate, length);
            into.addBlock (0, buffer, 0, length);
        };
        fill (thumbnail, render.samples);
        if (withClick)
        {
            fill (clickThumbnail, render.clickSamples);
            view.setClickFile (render.clickWav);
        }
        lookAndFeel.setReadingMode (mode);
        setLookAndFeel (&lookAndFeel);
        view.setPalette (themePaletteFor (mode));
        view.setOutputFile (render.wav);
        view.setVoiceTag ("male");
        if (loading)
            view.startLoading();
        else if (render.timeline.isValid())
            view.setPlayPosition (static_cast<double> (render.timeline.barBeatToSample (5, 1.0)) / render.timeline.sampleRate);
        addAndMakeVisible (view);
    }

    ~WaveformScene() override { setLookAndFeel (nullptr); }
    void resized() override { view.setBounds (getLocalBounds()); }

    TollbellLookAndFeel lookAndFeel;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 1 };
    juce::AudioThumbnail thumbnail { 512, formats, cache };
    juce::AudioThumbnail clickThumbnail { 512, formats, cache };
    WaveformView view;
};

// An overlay over a busy-looking page.
class OverlayScene : public juce::Component
{
public:
    OverlayScene (BarReadingMode mode, bool drop)
        : palette (themePaletteFor (mode))
    {
        generating.setPalette (palette);
        generating.setSpinnerPhase (1.1f);
        dropping.setPalette (palette);
        addAndMakeVisible (drop ? static_cast<juce::Component&> (dropping) : generating);
    }

    void resized() override
    {
        generating.setBounds (getLocalBounds());
        generating.setSpinnerArea (getLocalBounds().withSizeKeepingCentre (120, 120));
        dropping.setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        UiTheme::fillBackground (g, getLocalBounds(), palette);
        g.setColour (palette.accent);
        g.setFont (getMonoDisplayFont (64.0f));
        g.drawText ("17", getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centred, false);
    }

    ThemePalette palette;
    GeneratingOverlay generating;
    MidiDropOverlay dropping;
};

// A dialog as its window shows it.
std::unique_ptr<juce::Component> dialogScene (BarReadingMode mode, ConfirmDialog::Kind kind)
{
    const auto long1 =
        pick ("Timeline data already exists. Importing MIDI will replace it and regenerate cues. Continue? The cue WAV of this instance "
              "will be made again from the new timeline, and the waveform below will show it once it is ready.",
              "当前已有时间轴数据。导入 MIDI "
              "将替换现有数据并重新生成报号。确定继续？本实例的报号音频将按新的时间轴重新生成，完成后下方的波形会显示新的音频。");
    const auto palette = themePaletteFor (mode);
    switch (kind)
    {
    case ConfirmDialog::Kind::OkCancel:
        return ConfirmDialog::createContent (kind, palette, 1.0f, pick ("Replace Recording Data", "替换录制数据"), long1, pick ("Import", "导入"),
                                             pick ("Cancel", "取消"), {}, nullptr);
    case ConfirmDialog::Kind::Message:
        return ConfirmDialog::createContent (
            kind, palette, 1.0f, pick ("MIDI Import", "MIDI 导入"),
            pick ("Invalid MIDI file format. The file could not be read as a Standard MIDI File: export the project's "
                  "MIDI again from your DAW's export menu and drop the new file here.",
                  "MIDI 文件格式无效。无法将该文件读取为标准 MIDI 文件：请从 DAW 的导出菜单重新导出工程 MIDI，并将新文件拖放到这里。"),
            pick ("Dismiss", "关闭"), {}, {}, nullptr);
    case ConfirmDialog::Kind::OkCancelWithOption: break;
    }
    return ConfirmDialog::createContent (kind, palette, 1.0f, pick ("MIDI Import Notice", "MIDI 导入提示"),
                                         pick ("For best results, export project MIDI from your DAW's export settings first. Dragging timeline MIDI "
                                               "may produce inaccurate cues.\n\nThe file "
                                               "is being read in the background; confirm to start import and cue generation.",
                                               "建议优先在工程「导出设置」中完整导出工程 MIDI。直接拖动时间轴上的 MIDI "
                                               "可能导致报号不准。\n\n文件已在后台读取，确认后将开始导入并生成报号。"),
                                         pick ("Continue Import", "继续导入"), pick ("Cancel", "取消"),
                                         pick ("Don't show again on import", "下次导入不再提示"), nullptr);
}

// The update dialog with release notes.
std::unique_ptr<juce::Component> updateDialogScene (BarReadingMode mode)
{
    UpdateInfo info { "1.6.0",
                      stripMarkdownForDisplay (
                          pick ("## What's new\n- **Clearer** English voices\n- Chinese cues fade out at the bar line\n"
                                "- Smaller memory use on long projects\n> Thank you for your reports!",
                                "## 新功能\n- **更清晰**的英文语音\n- 中文报号在小节线处淡出\n- 长工程占用更少内存\n> 感谢你的反馈！")),
                      "https://example.org/tollbell" };
    return std::make_unique<UpdateAvailableContent> (nullptr, themePaletteFor (mode), 1.0f, UpdateAvailableDialog::bodyText (info), nullptr);
}

// Both indicators, closed and with their menus open.
class IndicatorScene : public juce::Component
{
public:
    explicit IndicatorScene (BarReadingMode mode)
        : palette (themePaletteFor (mode))
    {
        lookAndFeel.setReadingMode (mode);
        setLookAndFeel (&lookAndFeel);
        const bool military = mode == BarReadingMode::Tactical;
        for (auto* voice : { &voiceClosed, &voiceOpen })
        {
            voice->setFont (getUiFont (12.0f));
            voice->setBracketed (military);
            voice->setTextColour (military ? palette.accent : juce::Colour (0xFF62D4E8));
            addAndMakeVisible (voice);
        }
        for (auto* language : { &languageClosed, &languageOpen })
        {
            language->setFont (getUiFont (12.0f));
            language->setBracketed (true);
            language->setTextColour (palette.accent);
            language->setValue (AnnouncementLanguage::English);
            addAndMakeVisible (language);
        }
        voiceOpen.setValue (SpeechVoicePack::Female);
        languageOpen.setValue (AnnouncementLanguage::Chinese);
        voiceOpen.setMenuOpen (true);
        languageOpen.setMenuOpen (true);
    }

    ~IndicatorScene() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        voiceClosed.setBounds (20, 16, 160, 20);
        languageClosed.setBounds (200, 16, 80, 20);
        voiceOpen.setBounds (20, 56, 160, 20);
        languageOpen.setBounds (260, 56, 80, 20);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (palette.background);
        // The menus as they open under the indicators.
        const auto catalog = SpeechAssetLibrary::buildVoicePackCatalog();
        menu (g, { 20, 78, 200, 8 + 26 * static_cast<int> (catalog.size()) },
              [&] (int i, juce::Rectangle<int> row)
              {
                  if (i < static_cast<int> (catalog.size()))
                      lookAndFeel.drawPopupMenuItem (g, row, false, catalog[static_cast<size_t> (i)].installed, i == 0,
                                                     catalog[static_cast<size_t> (i)].pack == SpeechVoicePack::Female, false,
                                                     catalog[static_cast<size_t> (i)].label, {}, nullptr, nullptr);
              });
        menu (g, { 260, 78, 140, 60 },
              [&] (int i, juce::Rectangle<int> row)
              {
                  if (i < 2)
                      lookAndFeel.drawPopupMenuItem (g, row, false, true, false, i == 0, false,
                                                     i == 0 ? pick ("Chinese", "中文") : juce::String ("English"), {}, nullptr, nullptr);
              });
    }

private:
    void menu (juce::Graphics& g, juce::Rectangle<int> area, const std::function<void (int, juce::Rectangle<int>)>& item)
    {
        g.setColour (palette.panel);
        g.fillRect (area);
        for (int i = 0; i * 26 + 4 < area.getHeight() - 4; ++i)
            item (i, { area.getX(), area.getY() + 4 + i * 26, area.getWidth(), 26 });
    }

    TollbellLookAndFeel lookAndFeel;
    ThemePalette palette;
    VoicePackIndicator voiceClosed, voiceOpen;
    AnnouncementLanguageIndicator languageClosed, languageOpen;
};

// The whole editor over a processor of its own, in the theme's reading mode; `prepare`
// brings the processor into the state the scene shows.
class EditorScene : public juce::Component
{
public:
    EditorScene (BarReadingMode mode, std::function<void (TollbellAudioProcessor&)> prepare, HostKind host = HostKind::Generic)
        : processor (host)
    {
        processor.prepareToPlay (48000.0, 512);
        processor.setBarReadingMode (mode);
        if (prepare)
            prepare (processor);
        editor.reset (processor.createEditor());
        addAndMakeVisible (*editor);
        static_cast<TollbellAudioProcessorEditor&> (*editor).refreshFromProcessor();
    }

    ~EditorScene() override { editor = nullptr; }

    void resized() override
    {
        editor->setBounds (getLocalBounds());
        static_cast<TollbellAudioProcessorEditor&> (*editor).refreshFromProcessor();
    }

    TollbellAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A processor whose session holds the example song's timeline (generation left to run).
void withExampleTimeline (TollbellAudioProcessor& p)
{
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    if (auto imported = MidiTimelineImporter::buildFromFile (song, 48000.0); imported.timeline)
        p.completeMidiImport (song, *imported.timeline);
    // Let the generation and the preview load finish, as a user would wait for them.
    const auto until = juce::Time::getMillisecondCounter() + 20000;
    while (juce::Time::getMillisecondCounter() < until
           && ! (p.getWorkflowSnapshot().state == WorkflowState::Ready && p.isPreviewReady() && ! p.getWorkflowSnapshot().previewLoading
                 && p.getThumbnail().isFullyLoaded()))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// The example song imported and its generation just started (the editor opens over it).
void generatingExample (TollbellAudioProcessor& p)
{
    const auto song = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");
    if (auto imported = MidiTimelineImporter::buildFromFile (song, 48000.0); imported.timeline)
        p.completeMidiImport (song, *imported.timeline);
}

// A finished session whose host then changed its sample rate: the output is stale.
void rateChangedExample (TollbellAudioProcessor& p)
{
    withExampleTimeline (p);
    p.prepareToPlay (44100.0, 512);
}

// The cues out of date: a setting changed after the render, which does not render by itself.
void settingsChangedExample (TollbellAudioProcessor& p)
{
    withExampleTimeline (p);
    auto previews = p.getWorkflowSnapshot().render.previews;
    previews.announceTempoPreview = ! previews.announceTempoPreview;
    p.setPreviewCueOptions (previews);
}

// A Steinberg host playing the project from its start: a recording pass runs.
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

void recordingPass (TollbellAudioProcessor& p)
{
    static PlayingHead head;
    p.setPlayHead (&head);
    std::thread audio (
        [&p]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int64_t sample = 0; sample < 5 * 96000; sample += 512)
            {
                const double ppq = static_cast<double> (sample) / 24000.0;
                juce::AudioPlayHead::PositionInfo position;
                position.setIsPlaying (true);
                position.setTimeInSamples (sample);
                position.setTimeInSeconds (static_cast<double> (sample) / 48000.0);
                position.setPpqPosition (ppq);
                position.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
                position.setBarCount (static_cast<int64_t> (ppq / 4.0) + 1);
                position.setBpm (120.0);
                position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
                head.position = position;
                p.processBlock (buffer, midi);
            }
        });
    audio.join();
    // What the message thread's hand-over timer does after those blocks: the pass is active.
    p.getRecordingPass().handOver();
}

// The click on, the Settings page scrolled to its options; as an LV2 (whose host cannot say
// whether it uses the click's own output) with the switch for it under the split feed's.
std::unique_ptr<EditorScene> settingsClickScene (BarReadingMode m, bool asLv2)
{
    if (asLv2)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto scene = std::make_unique<EditorScene> (m, withExampleTimeline);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    findWidget<juce::TextButton> (*scene->editor, "settingsTab")->onClick();
    auto& page = *findWidget<SettingsPanel> (*scene->editor, "settingsPage");
    findWidget<juce::ToggleButton> (page, "clickSwitch")->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (asLv2 ? 150 : 100);
    findWidget<juce::Viewport> (page, "settingsScroll")
        ->setViewPosition (0, asLv2 ? findWidget<juce::Component> (page, "splitFeedSwitch")->getY() - 200
                                    : findWidget<juce::Component> (page, "cuesLabel")->getY() - 20);
    return scene;
}

template <typename Make>
Scene scene (const char* name, int width, int height, Make make)
{
    return { name, width, height, [make] (BarReadingMode mode) { return std::unique_ptr<juce::Component> (make (mode)); } };
}
} // namespace

juce::Point<float> Gallery_lampLit() { return Gallery::lampLit; }
juce::Point<float> Gallery_lampUnlit() { return Gallery::lampUnlit; }
juce::Rectangle<int> Gallery_wellTextured() { return Gallery::wellTextured; }
juce::Rectangle<int> Gallery_wellPlain() { return Gallery::wellPlain; }

const std::vector<Scene>& allScenes()
{
    using Kind = ConfirmDialog::Kind;
    static const std::vector<Scene> scenes {
        scene ("gallery", 880, 410, [] (BarReadingMode m) { return std::make_unique<Gallery> (m); }),
        scene ("waveform", 860, 120, [] (BarReadingMode m) { return std::make_unique<WaveformScene> (m, false); }),
        scene ("waveform-click", 860, 120, [] (BarReadingMode m) { return std::make_unique<WaveformScene> (m, false, true); }),
        scene ("waveform-loading", 860, 120, [] (BarReadingMode m) { return std::make_unique<WaveformScene> (m, true); }),
        scene ("overlay-generating", 640, 360, [] (BarReadingMode m) { return std::make_unique<OverlayScene> (m, false); }),
        scene ("overlay-drop", 640, 360, [] (BarReadingMode m) { return std::make_unique<OverlayScene> (m, true); }),
        { "dialog-confirm", 392, 0, [] (BarReadingMode m) { return dialogScene (m, Kind::OkCancel); } },
        { "dialog-message", 392, 0, [] (BarReadingMode m) { return dialogScene (m, Kind::Message); } },
        { "dialog-option", 392, 0, [] (BarReadingMode m) { return dialogScene (m, Kind::OkCancelWithOption); } },
        scene ("indicators", 420, 150, [] (BarReadingMode m) { return std::make_unique<IndicatorScene> (m); }),
        scene ("editor-work-idle", 540, 620, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, nullptr); }),
        scene ("editor-work-ready", 540, 620, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, withExampleTimeline); }),
        scene ("editor-work-generating", 540, 620, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, generatingExample); }),
        scene ("editor-work-error", 540, 620, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, rateChangedExample); }),
        scene ("editor-work-out-of-date", 540, 620, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, settingsChangedExample); }),
        scene ("editor-work-recording", 540, 620,
               [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, recordingPass, HostKind::Cubase); }),
        scene ("settings", 540, 620,
               [] (BarReadingMode m)
               {
                   auto scene = std::make_unique<EditorScene> (m, withExampleTimeline);
                   findWidget<juce::TextButton> (*scene->editor, "settingsTab")->onClick();
                   return scene;
               }),
        scene ("settings-open", 540, 620,
               [] (BarReadingMode m)
               {
                   auto scene = std::make_unique<EditorScene> (m, withExampleTimeline);
                   findWidget<juce::TextButton> (*scene->editor, "settingsTab")->onClick();
                   auto& page = *findWidget<SettingsPanel> (*scene->editor, "settingsPage");
                   findWidget<juce::ToggleButton> (page, "reportExpander")->setToggleState (true, juce::sendNotificationSync);
                   findWidget<juce::TextEditor> (page, "reportText")
                       ->setText (pick ("Bar 9 says \"nine\" a beat late after the tempo change.", "变速后第 9 小节的报号晚了一拍。"));
                   findWidget<juce::ToggleButton> (page, "logExpander")->setToggleState (true, juce::sendNotificationSync);
                   findWidget<juce::ToggleButton> (page, "reportExpander")->onClick();
                   findWidget<juce::Viewport> (page, "settingsScroll")
                       ->setViewPosition (0, findWidget<juce::Component> (page, "settingsContent")->getHeight());
                   return scene;
               }),
        scene ("settings-click", 540, 620, [] (BarReadingMode m) { return settingsClickScene (m, false); }),
        scene ("settings-click-lv2", 540, 620, [] (BarReadingMode m) { return settingsClickScene (m, true); }),
        { "dialog-update", 392, 400, [] (BarReadingMode m) { return updateDialogScene (m); } },
        scene ("editor-work-smallest", 405, 465, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, withExampleTimeline); }),
        scene ("editor-work-largest", 945, 1085, [] (BarReadingMode m) { return std::make_unique<EditorScene> (m, withExampleTimeline); }),
    };
    return scenes;
}

const Scene* findScene (const juce::String& name)
{
    for (const auto& scene : allScenes())
        if (scene.name == name)
            return &scene;
    return nullptr;
}

juce::Image render (const Scene& scene, BarReadingMode theme, Language language, float scale)
{
    auto& prefs = UserPreferences::instance();
    const auto previous = prefs.uiLanguage;
    prefs.uiLanguage = language == Language::English ? UiLanguagePreference::English : UiLanguagePreference::Chinese;

    auto component = scene.make (theme);
    if (scene.height > 0) // else the component has its own size (dialogs fit their text)
        component->setSize (scene.width, scene.height);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (component->getWidth() * scale), juce::roundToInt (component->getHeight() * scale), true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component->paintEntireComponent (g, true);
    }
    prefs.uiLanguage = previous;
    return image;
}

juce::String fileNameFor (const Scene& scene, BarReadingMode theme, Language language, float scale)
{
    return scene.name + "_" + (theme == BarReadingMode::Tactical ? "military" : "airport") + "_" + (language == Language::English ? "en" : "zh") + "_"
           + juce::String (juce::roundToInt (scale)) + "x.png";
}

} // namespace tollbell::screens
