/*
 * Builds and shows three kinds of modal dialog from one content component scaled by a single
 * factor: a message, an OK/Cancel question, and a question with a check box. The public functions
 * go through show, which creates the content and a window, sizes the content from its measured
 * text and enters it modally over the parent. createContent instead returns a sized content for
 * the caller to own, with no editor watched. The content answers at most once through respond, and
 * answers nothing after the owner editor is deleted.
 */
#include "editor/ConfirmDialog.h"

#include "editor/PluginDialogShell.h"
#include "style/TollbellLookAndFeel.h"
#include "style/UiFonts.h"

namespace tollbell::ConfirmDialog
{

namespace
{

// The content of the three dialogs: title, scrolling message, buttons and, for the option
// dialog, a check box. It answers once, then closes its window; it also closes, answering
// nothing, when the editor it was shown over is deleted.
class DialogContent : public PluginDraggableDialogContent
{
public:
    using Answer = std::function<void (bool ok, bool option)>;

    DialogContent (Kind k, juce::Component* ownerEditor, const ThemePalette& p, float scale, const juce::String& titleText,
                   const juce::String& messageText, const juce::String& okText, const juce::String& cancelText, const juce::String& optionText,
                   Answer answerCallback)
        : kind (k),
          palette (p),
          s (scale),
          title (titleText),
          answer (std::move (answerCallback)),
          lookAndFeel (palette, scale)
    {
        setLookAndFeel (&lookAndFeel);

        // The message is a read-only, caret-less text box with transparent background and
        // outlines, so it reads as plain dialog text; scrollbars are turned on later in resized
        // only when the text overflows.
        message.setMultiLine (true, true);
        message.setReadOnly (true);
        message.setCaretVisible (false);
        message.setScrollbarsShown (false);
        message.setIndents (0, 0);
        for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId })
            message.setColour (id, juce::Colours::transparentBlack);
        message.setColour (juce::TextEditor::textColourId, palette.textMuted);
        message.setFont (fontForText (messageText, messageFontSize()));
        message.setText (messageText, false);
        addAndMakeVisible (message);

        ok.setButtonText (okText);
        styleDialogActionButton (ok, palette, palette.action.darker (0.08f));
        ok.onClick = [this] { respond (true); };
        addAndMakeVisible (ok);

        // Only question kinds get a Cancel button; a message dialog has OK alone.
        if (kind != Kind::Message)
        {
            cancel.setButtonText (cancelText);
            styleDialogSecondaryButton (cancel, palette);
            cancel.onClick = [this] { respond (false); };
            addAndMakeVisible (cancel);
        }
        if (kind == Kind::OkCancelWithOption)
        {
            option.setButtonText (optionText);
            option.getProperties().set (StyleProperty::checkboxToggle, true);
            addAndMakeVisible (option);
        }
        // From here on, deleting the editor reaches ownerDeleted, which silences the answer.
        watchOwner (ownerEditor);
    }

    ~DialogContent() override { setLookAndFeel (nullptr); }

    // Scales a design size and rounds it to whole pixels, e.g. at scale 1.5, r(20) = 30.
    int r (float x) const { return static_cast<int> (std::lround (x * s)); }
    // At scale 1, r(13) × 0.92 = 11.96, which is raised to the 12.5 floor; at scale 2 it is 26 ×
    // 0.92 = 23.92.
    float messageFontSize() const { return std::max (12.5f, static_cast<float> (r (13.0f)) * 0.92f); }

    int preferredHeight (int width) const
    {
        const int m = r (20.0f);
        const int text = std::max (r (40.0f), measurePluginDialogFittedTextHeight (message.getText(), width - 2 * m, messageFontSize()));
        // Stacks margin, title band 24, gap 18, the text (at least 40), gap 18, button 36 and
        // bottom 8, plus a 34 row for the check box. At scale 1 with short text that is 164, or
        // 198 with the option.
        return m + r (24.0f) + r (18.0f) + text + r (18.0f) + r (36.0f) + r (8.0f) + (kind == Kind::OkCancelWithOption ? r (34.0f) : 0);
    }

    // Escape: Cancel for a question, dismissal for a message.
    void escape() { respond (false); }

    void resized() override
    {
        const int w = getWidth(), h = getHeight(), m = r (20.0f);
        // The option's 34-pixel row is taken off the bottom, so the message box ends above it; min
        // keeps the height from going negative.
        const int layoutHeight = kind == Kind::OkCancelWithOption ? h - std::min (h, r (34.0f)) : h;
        const int top = m + r (24.0f) + r (18.0f);
        const int editorHeight = std::max (0, layoutHeight - top - (r (18.0f) + r (36.0f) + r (8.0f)));
        message.setBounds (m, top, std::max (0, w - 2 * m), editorHeight);
        // Scrollbars appear only when the fitted text is taller than the box the layout left it.
        message.setScrollbarsShown (editorHeight < measurePluginDialogFittedTextHeight (message.getText(), message.getWidth(), messageFontSize()));

        const int buttonY = h - r (8.0f) - r (36.0f);
        if (kind == Kind::Message)
        {
            ok.setBounds (m, buttonY, std::max (0, w - 2 * m), r (36.0f));
        }
        else
        {
            // Two equal buttons with a 12 gap, Cancel on the left: at width 392 and scale 1 each
            // is (352 − 12) / 2 = 170 wide.
            const int buttonWidth = (std::max (0, w - 2 * m) - r (12.0f)) / 2;
            cancel.setBounds (m, buttonY, buttonWidth, r (36.0f));
            ok.setBounds (m + buttonWidth + r (12.0f), buttonY, buttonWidth, r (36.0f));
        }
        if (kind == Kind::OkCancelWithOption)
            option.setBounds (m, h - (r (8.0f) + r (36.0f) + r (18.0f) + r (34.0f)) + r (10.0f) / 2, w - 2 * m, r (24.0f));
    }

    void paint (juce::Graphics& g) override { paintPluginDialogPanel (g, getLocalBounds(), palette, s, title); }

    juce::TextButton ok, cancel;
    juce::ToggleButton option;

private:
    void respond (bool accepted)
    {
        // Guards against a second answer, e.g. a button click arriving after Escape, and against
        // answers after the owner is gone.
        if (answered)
            return;
        answered = true;
        auto callback = std::move (answer);
        const bool ticked = option.getToggleState();
        // A message dialog never calls back, even if given a callback.
        const bool question = kind != Kind::Message;
        // Closing deletes the window and this content: only locals are used after it.
        closeDialog();
        if (callback && question)
            callback (accepted, ticked);
    }

    void ownerDeleted() override
    {
        answer = nullptr; // the editor is gone: answer nothing
        // Later clicks and Escape now stop at the answered guard in respond.
        answered = true;
    }

    Kind kind;
    ThemePalette palette;
    float s;
    juce::String title;
    Answer answer;
    PluginDialogLookAndFeel lookAndFeel;
    bool answered = false;
    juce::TextEditor message;
};

void show (Kind kind, juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title, const juce::String& message,
           const juce::String& okText, const juce::String& cancelText, const juce::String& optionText, DialogContent::Answer answer)
{
    auto* content = new DialogContent (kind, parent, palette, scale, title, message, okText, cancelText, optionText, std::move (answer));
    // Every dialog is 392 design pixels wide; its height follows from the message measured at that
    // width.
    const int width = content->r (392.0f);
    const int height = content->preferredHeight (width);
    auto* window = new PluginDialogWindow (palette); // deleted when its modal state ends
    // The window outlives nothing it does not own, but the content may already be deleted when
    // Escape arrives, so it is reached through a safe pointer.
    window->onEscape = [safe = juce::Component::SafePointer<DialogContent> (content)]
    {
        if (safe != nullptr)
            safe->escape();
    };
    enterPluginModalDialog (*window, parent, content, width, height, scale);
}
} // namespace

std::unique_ptr<juce::Component> createContent (Kind kind, const ThemePalette& palette, float scale, const juce::String& title,
                                                const juce::String& message, const juce::String& okText, const juce::String& cancelText,
                                                const juce::String& optionText, std::function<void (bool, bool)> answer)
{
    auto content =
        std::make_unique<DialogContent> (kind, nullptr, palette, scale, title, message, okText, cancelText, optionText, std::move (answer));
    const int width = content->r (392.0f);
    content->setSize (width, content->preferredHeight (width));
    return content;
}

void showOkCancel (juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title, const juce::String& message,
                   const juce::String& okText, const juce::String& cancelText, std::function<void (bool)> callback)
{
    // Adapts the two-argument answer to the one-argument callback; the option is always unticked
    // here and is dropped.
    show (Kind::OkCancel, parent, palette, scale, title, message, okText, cancelText, {},
          [callback = std::move (callback)] (bool ok, bool)
          {
              if (callback)
                  callback (ok);
          });
}

void showMessage (juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title, const juce::String& message,
                  const juce::String& buttonText)
{
    // Passes no answer: a message only closes.
    show (Kind::Message, parent, palette, scale, title, message, buttonText, {}, {}, nullptr);
}

void showOkCancelWithOption (juce::Component* parent, const ThemePalette& palette, float scale, const juce::String& title,
                             const juce::String& message, const juce::String& okText, const juce::String& cancelText, const juce::String& optionText,
                             std::function<void (bool, bool)> callback)
{
    show (Kind::OkCancelWithOption, parent, palette, scale, title, message, okText, cancelText, optionText, std::move (callback));
}

} // namespace tollbell::ConfirmDialog
