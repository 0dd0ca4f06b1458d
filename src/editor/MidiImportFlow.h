#pragma once

#include "style/ThemePalette.h"
#include "timeline/MidiTimelineImporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tollbell
{

class TollbellAudioProcessor;

// The MIDI import of the plug-in window: a Standard MIDI File dropped on the window
// becomes the session's timeline. The file is parsed on a processor job while the user
// reads the export notice (unless they turned it off); the import completes once both are
// in, inside one busy phase of the window. A timeline that exists is replaced only after
// the user agreed and the new one parsed, so a failed import keeps the session as it was.
//
// It decides which drags it takes and says when the drop overlay shows; the window draws
// it. Message thread only.
class MidiImportFlow
{
public:
    // What the flow asks of the window that owns it.
    struct Window
    {
        juce::Component* component = nullptr;                       // the dialogs' parent; it owns the flow
        std::function<bool()> refusesDrops;                         // another page shows, or the window is busy
        std::function<void (bool)> showDropOverlay;                 // the overlay that offers the drop
        std::function<void()> beginBusy;                            // the busy phase around the import
        std::function<void (std::function<void()>)> endBusy;        // `then` runs after it, unless closed
        std::function<void()> imported;                             // a new timeline was installed
        std::function<std::pair<ThemePalette, float>()> dialogLook; // palette and font scale
    };

    MidiImportFlow (TollbellAudioProcessor& processor, Window window);

    // The window's drag-and-drop target, forwarded.
    bool isInterestedInFileDrag (const juce::StringArray& files) const;
    void fileDragEnter (const juce::StringArray& files);
    void fileDragMove (const juce::StringArray& files);
    void fileDragExit();
    void filesDropped (const juce::StringArray& files);

    // The drop overlay stops offering (the page changed).
    void withdrawOffer();
    bool isOfferShown() const noexcept { return offerShown; }
    bool isActive() const noexcept { return flow.has_value(); }

    // True when a path names an existing file (not a folder) ending in .mid or .midi (any case).
    static bool containsMidiFile (const juce::StringArray& files);
    // The first such file in list order; none gives a default File.
    static juce::File firstMidiFile (const juce::StringArray& files);

private:
    // One import in progress: the parse and the user's answer may come in either order.
    struct Flow
    {
        unsigned int token = 0;
        juce::File file;
        std::optional<ProjectTimeline> timeline;
        juce::String error;
        bool parseDone = false;
        bool confirmed = false;
        // The user agreed to replace the session's timeline: cleared only when the import
        // succeeds.
        bool replacesTimeline = false;
    };

    void setOfferShown (bool shown);
    void importFile (const juce::File& file);
    void begin (const juce::File& file, bool replacesTimeline);
    void receiveParseResult (unsigned int token, MidiImportResult result);
    void answerNotice (unsigned int token, bool ok, bool dontShowAgain);
    void tryComplete (unsigned int token);
    void finish (Flow done);
    bool isCurrent (unsigned int token) const { return flow && flow->token == token && token == activeToken; }

    // Runs `then` later on the message thread, only while the window still exists.
    template <typename Fn>
    auto whileWindowLives (Fn then)
    {
        return [safe = juce::Component::SafePointer<juce::Component> (window.component), this, then = std::move (then)] (auto&&... args) mutable
        {
            if (safe != nullptr)
                then (std::forward<decltype (args)> (args)...);
        };
    }

    TollbellAudioProcessor& processor;
    Window window;
    std::optional<Flow> flow;
    unsigned int counter = 0;
    unsigned int activeToken = 0;
    bool offerShown = false;
};

} // namespace tollbell
