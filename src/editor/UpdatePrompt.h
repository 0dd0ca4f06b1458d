#pragma once

#include "editor/PluginDialogShell.h"
#include "style/ThemePalette.h"
#include "support/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tollbell
{

class TollbellAudioProcessor;

// The Settings page's "Software Update": checks now and says what it found, a newer
// release (offered through `onUpdateAvailable`, or the update dialog when that is empty),
// "latest version" or "cannot reach". `onFinished` runs once the answer is on screen.
namespace UpdatePrompt
{
void checkAndPromptFromSettings (juce::Component* parent, TollbellAudioProcessor& processor, const ThemePalette& palette, float scale,
                                 std::function<void (const UpdateInfo&)> onUpdateAvailable, std::function<void()> onFinished);
}

// The content of the update dialog: the notes and three answers.
class UpdateAvailableContent : public PluginDraggableDialogContent
{
public:
    enum Answer
    {
        skipThisVersion = 0,
        downloadNow = 1,
        later = 2
    };

    UpdateAvailableContent (juce::Component* ownerEditor, const ThemePalette& palette, float scale, const juce::String& body,
                            std::function<void (int answer)> onAnswer);
    ~UpdateAvailableContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void answer (int choice);

    juce::TextEditor notes;
    juce::TextButton skip, laterButton, download;

private:
    void ownerDeleted() override { onAnswer = nullptr; }
    int r (float x) const { return static_cast<int> (std::lround (x * s)); }

    ThemePalette palette;
    float s;
    std::function<void (int)> onAnswer;
    PluginDialogLookAndFeel lookAndFeel;
};

// The prompt for a newer release: skip it (remembered across runs), later, or download
// (opens the release's address in the browser; nothing is downloaded here).
namespace UpdateAvailableDialog
{
void show (juce::Component* parent, const ThemePalette& palette, float scale, TollbellAudioProcessor& processor, const UpdateInfo& info);

// The dialog's text: the two versions, then the notes.
juce::String bodyText (const UpdateInfo& info);

// The address "Download Now" opens: the release's own web address, or the product page.
juce::String downloadAddress (const UpdateInfo& info);
} // namespace UpdateAvailableDialog

} // namespace tollbell
