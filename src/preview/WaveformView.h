#pragma once

#include "style/ThemePalette.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <optional>

namespace tollbell
{

// The cue WAV's waveform at the bottom of the Work page: a spinner while the preview
// loads, a one-second reveal, the play position while the host plays, and the drag source
// that hands a fresh copy of the WAV to the DAW (a double-click reveals the WAV).
// When the click has a WAV of its own beside the cues, it is a second row under theirs,
// dragged out from there, with a mute of its own for the preview.
//
// The owner gives it the thumbnail to draw and pushes every value in; the view holds no
// processor. Message thread only.
class WaveformView : public juce::Component, public juce::ChangeListener, public juce::Timer
{
public:
    using FileProvider = std::function<juce::String()>;

    WaveformView (juce::AudioThumbnail& thumbnail, FileProvider fileProvider, std::function<void()> revealRequest,
                  juce::AudioThumbnail* clickThumbnail = nullptr);
    ~WaveformView() override;

    void setOutputFile (const juce::File& file);
    // Without a waveform, the view says the cues must be generated again instead of that
    // there is none yet.
    void setCuesOutOfDate (bool outOfDate);
    void setVoiceTag (const juce::String& tag); // "female" or "male": part of drag file names
    void setPalette (const ThemePalette& p);
    void setScale (float s);

    void startLoading();
    void endLoadingWithWaveform();
    void endLoadingWithoutWaveform();
    // A waveform that was loaded before the view saw it (the window just opened): shown
    // at once, without the reveal.
    void showLoadedWaveform();

    // Where the host plays, in seconds of the WAV (none while stopped). Only the strips of
    // the old and the new line are repainted.
    void setPlayPosition (std::optional<double> seconds);
    std::optional<double> getPlayPosition() const noexcept { return playPosition; }

    // The file a drag would hand out now.
    juce::File currentFile() const;
    // The click's own WAV (beside the cues'): a second row while its waveform is loaded.
    void setClickFile (const juce::File& file);
    juce::File currentClickFile() const;
    bool showsClickRow() const { return currentClickFile() != juce::File(); }
    // The rows: the cues above, the click's below it (empty without a click row).
    juce::Rectangle<int> cueRow() const;
    // The row above the waveform that holds the drag hint (0 high without a waveform).
    int hintRowHeight() const;
    juce::Rectangle<int> clickRow() const;
    // The file a drag begun at `position` hands out: the click's from its row, else the cues'.
    juce::File sourceAt (juce::Point<float> position) const;

    // The click's mute in the preview (the owner keeps the truth and pushes it back).
    void setClickMuted (bool muted);
    std::function<void (bool muted)> onClickMuteChanged;
    juce::ToggleButton& clickMuteButton() noexcept { return clickMute; }
    static juce::String clickRowLabel();

    // The name a drag copy gets for a source: "drag_" + base + "_" + voice + "_t" + the
    // source's modification time in ms + its extension.
    static juce::String dragFileName (const juce::File& source, const juce::String& voiceTag);

    // Makes the drag copy of `source` in the temporary folder (the source itself when
    // copying fails); none when there is no such file. Separate from the drag so it can be
    // tested. Without a source: the current file's.
    juce::File prepareDragFile (const juce::File& source) const;
    juce::File prepareDragFile() const { return prepareDragFile (currentFile()); }

    // What the last play-position change repainted (for the repaint figures).
    juce::Rectangle<int> getLastPlayPositionRepaint() const noexcept { return lastPlayRepaint; }
    bool isLoading() const noexcept { return loading || waiting; }
    bool isRevealing() const noexcept { return revealing; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    // The x of a play position inside the view.
    int playPositionX (double seconds) const;

    // The hint over a shown waveform ("drag … or double-click …"): its text, its font, and
    // the strip at the bottom right it is set on (one or two lines, never wider than the view).
    static juce::String hintText();
    juce::Font hintFont() const;
    juce::Rectangle<int> hintStrip() const;
    juce::String emptyText() const;

private:
    void startReveal();
    const juce::Image& waveformImage();
    void updateClickRow();
    int clickRowHeight() const;

    juce::AudioThumbnail& thumbnail;
    juce::AudioThumbnail* clickThumbnail = nullptr;
    juce::ToggleButton clickMute;
    bool clickRowShown = false;
    FileProvider fileProvider;
    std::function<void()> revealRequest;
    juce::String voiceTag;
    juce::File outputFile, clickFile;
    bool dragStarted = false;
    ThemePalette palette;
    bool loading = false, waiting = false, revealing = false;
    float revealProgress = 0.0f;
    float spinnerPhase = 0.0f;
    float scale = 1.0f;
    juce::uint32 revealStart = 0;
    std::optional<double> playPosition;
    juce::Rectangle<int> lastPlayRepaint;

    // The waveform drawn once per size, palette and thumbnail change: a play-position
    // repaint only copies its strip.
    juce::Image waveformCache;
    bool waveformCacheValid = false;
    bool cuesOutOfDate = false;

    JUCE_DECLARE_NON_COPYABLE (WaveformView)
};

} // namespace tollbell
