/*
 * Runs the Settings page's manual update check and the dialog that offers a newer release. The
 * checker's result is re-posted to the message thread with callAsync and is dropped if the parent
 * component is gone by then. A newer release goes to the caller's handler or to
 * UpdateAvailableDialog::show. That dialog pairs a PluginDialogWindow with UpdateAvailableContent
 * and acts on the answer: it remembers a skipped version, opens a checked web address, or does
 * nothing for Later. UpdateAvailableContent hands over its answer at most once, moving the
 * callback out before it closes itself.
 */
#include "editor/UpdatePrompt.h"

#include "editor/ConfirmDialog.h"
#include "locale/UiLocale.h"
#include "platform/PlatformServices.h"
#include "processor/PluginProcessor.h"
#include "style/UiFonts.h"
#include "support/MakerAddresses.h"

namespace tollbell
{

namespace
{
juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }
// Built once, at static initialisation, from the build's version macro.
const juce::String currentVersion (TOLLBELL_VERSION_STRING);

// The action colour made brighter by 0.08: each channel 255 - (255 - c) / 1.08.
juce::Colour brighterBy8 (juce::Colour c)
{
    // The cast truncates: a channel of 100 becomes 255 - 155 / 1.08 ≈ 111.48, so 111; 0 becomes 18
    // and 255 stays 255. Alpha is kept.
    auto up = [] (juce::uint8 v) { return static_cast<juce::uint8> (255.0 - (255.0 - v) / 1.08); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}
} // namespace

//==============================================================================
void UpdatePrompt::checkAndPromptFromSettings (juce::Component* parent, TollbellAudioProcessor& processor, const ThemePalette& palette, float scale,
                                               std::function<void (const UpdateInfo&)> onUpdateAvailable, std::function<void()> onFinished)
{
    // The processor is captured by reference in both lambdas, so it must outlive the pending
    // check.
    processor.requestUpdateCheck (
        [safe = juce::Component::SafePointer<juce::Component> (parent), &processor, palette, scale, onUpdateAvailable,
         onFinished] (const UpdateCheckResult& result)
        {
            juce::MessageManager::callAsync (
                [safe, &processor, palette, scale, onUpdateAvailable, onFinished, result]
                {
                    if (safe == nullptr)
                        return; // the editor closed: its busy phase went with it
                    // An available update is tested before ok, so it wins regardless of ok; only a
                    // result that is neither available nor ok counts as a failure.
                    if (result.updateAvailable)
                    {
                        const auto info = UpdateInfo::from (result);
                        if (onUpdateAvailable)
                            onUpdateAvailable (info);
                        else
                            UpdateAvailableDialog::show (safe, palette, scale, processor, info);
                    }
                    else if (result.ok)
                    {
                        ConfirmDialog::showMessage (safe, palette, scale, pick ("Software Update", "软件更新"),
                                                    pick ("You are on the latest version (", "当前已是最新版本（") + currentVersion
                                                        + pick (").", "）。"),
                                                    pick ("Dismiss", "关闭"));
                    }
                    else
                    {
                        ConfirmDialog::showMessage (
                            safe, palette, scale, pick ("Update Check Failed", "更新检查失败"),
                            pick ("Cannot reach update server. Please try again later or visit:\n", "无法连接更新服务，请稍后重试或访问：\n")
                                + MakerAddresses::releasesPage(),
                            pick ("Dismiss", "关闭"));
                    }
                    // Runs after whichever message or handler was chosen, but not when the parent
                    // is gone.
                    if (onFinished)
                        onFinished();
                });
        });
}

//==============================================================================
UpdateAvailableContent::UpdateAvailableContent (juce::Component* ownerEditor, const ThemePalette& p, float scale, const juce::String& body,
                                                std::function<void (int)> answerCallback)
    : palette (p),
      s (scale),
      onAnswer (std::move (answerCallback)),
      lookAndFeel (p, scale)
{
    // Cleared again in the destructor body, before the lookAndFeel member itself is destroyed.
    setLookAndFeel (&lookAndFeel);
    // Wraps by word and stays read-only with no caret, so the notes can only be scrolled.
    notes.setMultiLine (true, true);
    notes.setReadOnly (true);
    notes.setScrollbarsShown (true);
    notes.setCaretVisible (false);
    notes.setColour (juce::TextEditor::backgroundColourId, palette.background);
    notes.setColour (juce::TextEditor::textColourId, palette.textSecondary);
    notes.setColour (juce::TextEditor::outlineColourId, palette.rim.withAlpha (static_cast<juce::uint8> (0x8C)));
    notes.setColour (juce::TextEditor::focusedOutlineColourId, palette.rim.withAlpha (static_cast<juce::uint8> (0x8C)));
    notes.setFont (fontForText (body, 12.5f));
    notes.setIndents (10, 8);
    notes.setText (body, false);
    addAndMakeVisible (notes);

    skip.setButtonText (pick ("Skip This Version", "跳过此版本"));
    laterButton.setButtonText (pick ("Later", "稍后"));
    download.setButtonText (pick ("Download Now", "立即下载"));
    styleDialogSecondaryButton (skip, palette);
    styleDialogSecondaryButton (laterButton, palette);
    // Only Download uses the brightened action colour; the other two are secondary buttons.
    styleDialogActionButton (download, palette, brighterBy8 (palette.action));
    skip.onClick = [this] { answer (skipThisVersion); };
    laterButton.onClick = [this] { answer (later); };
    download.onClick = [this] { answer (downloadNow); };
    for (auto* b : { &skip, &laterButton, &download })
        addAndMakeVisible (b);
    // When the owner goes, ownerDeleted clears onAnswer, so a later answer closes the dialog
    // without calling back.
    watchOwner (ownerEditor);
}

UpdateAvailableContent::~UpdateAvailableContent() { setLookAndFeel (nullptr); }

void UpdateAvailableContent::answer (int choice)
{
    // Moved out first so the callback outlives this content's deletion, and a second answer finds
    // nothing to call.
    auto callback = std::move (onAnswer);
    onAnswer = nullptr;
    closeDialog(); // deletes this content: only locals from here on
    if (callback)
        callback (choice);
}

void UpdateAvailableContent::paint (juce::Graphics& g)
{
    paintPluginDialogPanel (g, getLocalBounds(), palette, s, pick ("Update Available", "发现新版本"));
}

void UpdateAvailableContent::resized()
{
    const int w = getWidth(), h = getHeight(), m = r (20.0f);
    // At scale 1: 20 + 24 + 18 = 62, capped at the height so a tiny dialog never gets a negative
    // top.
    const int top = std::min (h, m + r (24.0f) + r (18.0f));
    // Reserves 18 + 36 + 8 = 62 px (at scale 1) for the buttons. With h = 400, top = 62, so the
    // notes are 400 - 62 - 62 = 276 high.
    notes.setBounds (m, top, std::max (0, w - 2 * m), std::max (0, h - top - std::min (h - top, r (18.0f) + r (36.0f) + r (8.0f))));
    // Buttons sit 8 px above the bottom edge: 400 - 8 - 36 = 356 at scale 1.
    const int buttonY = std::max (0, h - r (8.0f) - r (36.0f));
    // Three equal widths with two 8 px gaps: for w = 392, (352 - 16) / 3 = 112 each.
    const int buttonWidth = (std::max (0, w - 2 * m) - 2 * r (8.0f)) / 3;
    int x = m;
    for (auto* b : { &skip, &laterButton, &download })
    {
        b->setBounds (x, buttonY, buttonWidth, r (36.0f));
        x += buttonWidth + r (8.0f);
    }
}

//==============================================================================
juce::String UpdateAvailableDialog::bodyText (const UpdateInfo& info)
{
    // A blank line separates the versions from the notes, and it is added only when there are
    // notes.
    auto body = pick ("Current version ", "当前版本 ") + currentVersion + pick (", latest version ", "，最新版本 ") + info.version;
    if (info.releaseNotes.isNotEmpty())
        body << "\n\n" << info.releaseNotes;
    return body;
}

juce::String UpdateAvailableDialog::downloadAddress (const UpdateInfo& info)
{
    // The address comes from the network: only a web page is opened, never a file, a
    // program or another scheme's handler.
    const auto address = info.downloadUrl.trim();
    // The scheme is the text before the first colon, lowercased; an address without a colon yields
    // the whole string and fails the test below.
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    // Any failure falls back to the product page rather than opening the given text.
    if (address.isEmpty() || (scheme != "https" && scheme != "http") || ! juce::URL::isProbablyAWebsiteURL (address))
        return MakerAddresses::productPage();
    return address;
}

void UpdateAvailableDialog::show (juce::Component* parent, const ThemePalette& palette, float scale, TollbellAudioProcessor& processor,
                                  const UpdateInfo& info)
{
    // Uses the same rounding as UpdateAvailableContent::r, so the window size matches its layout.
    auto r = [scale] (float x) { return static_cast<int> (std::lround (x * scale)); };
    auto* window = new PluginDialogWindow (palette); // deleted when its modal state ends
    auto* content = new UpdateAvailableContent (
        parent, palette, scale, bodyText (info),
        [safe = juce::Component::SafePointer<juce::Component> (parent), &processor, palette, scale, info] (int choice)
        {
            // Skip records the version through the update checker; Later reaches neither branch
            // and does nothing.
            if (choice == UpdateAvailableContent::skipThisVersion)
            {
                processor.getUpdateChecker().skipVersion (info.version);
            }
            else if (choice == UpdateAvailableContent::downloadNow)
            {
                // The failure message needs the parent, so it is skipped if the editor has closed;
                // it points to the releases page for manual download.
                if (! platform::openWithSystemHandler (downloadAddress (info)) && safe != nullptr)
                    ConfirmDialog::showMessage (safe, palette, scale, pick ("Download Failed", "下载失败"),
                                                pick ("Cannot open browser. Please visit manually:\n", "无法打开浏览器，请手动访问：\n")
                                                    + MakerAddresses::releasesPage(),
                                                pick ("Dismiss", "关闭"));
            }
        });
    // Escape answers Later. The SafePointer covers an escape that arrives after a button has
    // already deleted the content.
    window->onEscape = [content = juce::Component::SafePointer<UpdateAvailableContent> (content)]
    {
        if (content != nullptr)
            content->answer (UpdateAvailableContent::later);
    };
    // The dialog is 392 × 400 at scale 1, scaled with the rest of the UI.
    enterPluginModalDialog (*window, parent, content, r (392.0f), r (400.0f), scale);
}

} // namespace tollbell
