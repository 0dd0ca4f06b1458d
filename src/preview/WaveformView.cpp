/*
 * Shows the cue WAV's thumbnail, with an optional click row under it, through a small set of
 * states. Loading and waiting show a spinner driven by a 16 ms timer, and a reveal widens a clip
 * region over one second. Otherwise the waveform is copied from a cached image. The owner calls
 * startLoading, then endLoadingWithWaveform or endLoadingWithoutWaveform, or calls
 * showLoadedWaveform directly. When a thumbnail fills while a wait is on, changeListenerCallback
 * ends the wait and starts the reveal. A drag past the threshold copies the file under the press
 * into the temporary folder and hands that copy to an external drag.
 */
#include "preview/WaveformView.h"

#include "locale/UiLocale.h"
#include "platform/PlatformServices.h"
#include "preview/UiSpinner.h"
#include "style/TollbellLookAndFeel.h"
#include "style/UiFonts.h"

namespace tollbell
{

namespace
{
// One timer serves the spinner and the reveal, at about 60 frames a second.
constexpr int frameMs = 16;
constexpr float phaseStep = 0.22f;
constexpr double revealMs = 1000.0;
// The pointer must travel at least this many pixels, rounded, before a drag starts, so a plain
// click or double-click never starts one.
constexpr int dragThreshold = 8;
// The play line is 1 px wide, but a 5 px strip around it is repainted, e.g. x = 100 repaints 98 to
// 102.
constexpr int playStripHalfWidth = 2;
} // namespace

WaveformView::WaveformView (juce::AudioThumbnail& t, FileProvider provider, std::function<void()> reveal, juce::AudioThumbnail* click)
    : thumbnail (t),
      fileProvider (std::move (provider)),
      revealRequest (std::move (reveal)),
      palette (themePaletteFor (BarReadingMode::Standard))
{
    // Both thumbnails are listened to, so filling or clearing either one drops the cached image
    // and rechecks the click row.
    thumbnail.addChangeListener (this);
    clickThumbnail = click;
    if (clickThumbnail != nullptr)
        clickThumbnail->addChangeListener (this);
    clickMute.getProperties().set (StyleProperty::muteButton, true);
    clickMute.setClickingTogglesState (true);
    // The button flips its own state when clicked; the new state goes to the owner through
    // onClickMuteChanged.
    clickMute.onClick = [this]
    {
        if (onClickMuteChanged)
            onClickMuteChanged (clickMute.getToggleState());
    };
    // Added hidden; updateClickRow shows it only together with the click row.
    addChildComponent (clickMute);
}

WaveformView::~WaveformView()
{
    // The timer is stopped and both listeners are removed here, so neither callback can reach the
    // view once it is gone.
    stopTimer();
    thumbnail.removeChangeListener (this);
    if (clickThumbnail != nullptr)
        clickThumbnail->removeChangeListener (this);
    loading = waiting = revealing = false;
}

void WaveformView::setOutputFile (const juce::File& file)
{
    // The owner pushes it on every refresh: only a change repaints (a playing host would
    // otherwise repaint the whole waveform at every tick).
    if (file == outputFile)
        return;
    outputFile = file;
    repaint();
}

void WaveformView::setClickMuted (bool muted)
{
    // Set without a notification, so a value the owner pushes does not come back to it through
    // onClickMuteChanged.
    if (clickMute.getToggleState() != muted)
        clickMute.setToggleState (muted, juce::dontSendNotification);
}

juce::String WaveformView::clickRowLabel() { return UiLocale::pick ("Click", "节拍器"); }

void WaveformView::setClickFile (const juce::File& file)
{
    // Pushed on every refresh: only a change is looked at on disk. The row otherwise follows
    // the click's waveform, which every reload of the preview clears and fills again.
    if (file == clickFile)
        return;
    clickFile = file;
    updateClickRow();
}

juce::File WaveformView::currentClickFile() const
{
    // The cheap checks come before the disk check: an unset file, a missing thumbnail or an empty
    // one gives no click file.
    if (clickThumbnail == nullptr || clickThumbnail->getTotalLength() <= 0.0 || clickFile == juce::File())
        return {};
    return clickFile.existsAsFile() ? clickFile : juce::File();
}

int WaveformView::clickRowHeight() const
{
    // 30 % of the height, at least 22 × scale, but never more than half the height. At scale 1,
    // height 100 gives 30, height 60 gives 22 and height 30 gives 15.
    return std::min (getHeight() / 2, std::max (juce::roundToInt (22.0f * scale), juce::roundToInt (0.3f * static_cast<float> (getHeight()))));
}

juce::Rectangle<int> WaveformView::clickRow() const
{
    // An empty rectangle while the row is hidden; callers test it with isEmpty.
    return clickRowShown ? getLocalBounds().removeFromBottom (clickRowHeight()) : juce::Rectangle<int>();
}

juce::Rectangle<int> WaveformView::cueRow() const
{
    // The click row is taken from the bottom and the hint row from the top, so the play line and
    // the cached cue drawing share this area.
    auto area = getLocalBounds();
    if (clickRowShown)
        area.removeFromBottom (clickRowHeight());
    area.removeFromTop (hintRowHeight());
    return area;
}

int WaveformView::hintRowHeight() const
{
    // A strip of its own above the waveform while there is a waveform to drag: the hint
    // never covers the peaks.
    if (thumbnail.getTotalLength() <= 0.0)
        return 0;
    const auto font = hintFont();
    const int pad = juce::roundToInt (4.0f * scale);
    const int widest = std::max (1, getWidth() - 4 * pad);
    // Two lines when the text is wider than the view less four pads, e.g. a 300 px view at scale 1
    // leaves 284 px.
    const int lines = juce::roundToInt (std::ceil (font.getStringWidthFloat (hintText()))) > widest ? 2 : 1;
    return std::min (getHeight() / 3, juce::roundToInt (std::ceil (font.getHeight() * static_cast<float> (lines))) + pad + 4);
}

void WaveformView::updateClickRow()
{
    // Hidden while loading or waiting, because paint then shows only the spinner, yet the mute is
    // a child component and would still appear.
    const bool shown = ! loading && ! waiting && showsClickRow();
    if (shown != clickRowShown)
    {
        clickRowShown = shown;
        // Showing or hiding the row changes the cue row's height, so the cached image must be
        // redrawn.
        waveformCacheValid = false;
        repaint();
    }
    const auto row = clickRow();
    // The mute is a square a little shorter than the row and at least 1 px. For example, a 30 px
    // row at scale 1 gives a 24 px square, 4 px in from the left and centred vertically.
    const int side = std::max (1, row.getHeight() - juce::roundToInt (6.0f * scale));
    clickMute.setBounds (row.withTrimmedLeft (juce::roundToInt (4.0f * scale)).withSize (side, side).withY (row.getCentreY() - side / 2));
    clickMute.setVisible (shown);
}

juce::File WaveformView::sourceAt (juce::Point<float> position) const
{
    // A press inside the click row gives the click's file, which may be none; anywhere else gives
    // the cue file.
    if (clickRowShown && clickRow().toFloat().contains (position))
        return currentClickFile();
    return currentFile();
}

void WaveformView::setVoiceTag (const juce::String& tag)
{
    if (tag == voiceTag)
        return;
    voiceTag = tag;
    repaint();
}

void WaveformView::setPalette (const ThemePalette& p)
{
    palette = p;
    waveformCacheValid = false;
    repaint();
}

void WaveformView::setScale (float s)
{
    scale = s;
    waveformCacheValid = false;
    updateClickRow();
    repaint();
}

void WaveformView::startLoading()
{
    // The phase restarts only when no timer is running, so a reload during a spin or a reveal
    // carries on from the current angle.
    if (! isTimerRunning())
        spinnerPhase = 0.0f;
    loading = true;
    waiting = revealing = false;
    revealProgress = 0.0f;
    startTimer (frameMs);
    updateClickRow();
    repaint();
}

void WaveformView::endLoadingWithWaveform()
{
    loading = false;
    waveformCacheValid = false;
    // While the thumbnail is still filling, the spinner stays up as waiting, and
    // changeListenerCallback starts the reveal once it is full.
    if (thumbnail.isFullyLoaded())
    {
        waiting = false;
        startReveal();
    }
    else
    {
        waiting = true;
        startTimer (frameMs);
    }
    updateClickRow();
    repaint();
}

void WaveformView::endLoadingWithoutWaveform()
{
    loading = waiting = revealing = false;
    revealProgress = 0.0f;
    stopTimer();
    waveformCacheValid = false;
    updateClickRow();
    repaint();
}

void WaveformView::showLoadedWaveform()
{
    loading = waiting = revealing = false;
    revealProgress = 1.0f;
    waveformCacheValid = false;
    // When the thumbnail is not yet full, this waits as well, so completion later still plays the
    // reveal.
    if (! thumbnail.isFullyLoaded())
    {
        waiting = true;
        startTimer (frameMs);
    }
    updateClickRow();
    repaint();
}

void WaveformView::startReveal()
{
    revealing = true;
    revealProgress = 0.0f;
    // Progress is measured from the millisecond counter rather than counted ticks, so a late timer
    // does not stretch the reveal.
    revealStart = juce::Time::getMillisecondCounter();
    startTimer (frameMs);
}

void WaveformView::setPlayPosition (std::optional<double> seconds)
{
    if (seconds == playPosition)
        return;
    juce::Rectangle<int> strip;
    auto stripAt = [this] (double s)
    { return juce::Rectangle<int> (playPositionX (s) - playStripHalfWidth, 0, 2 * playStripHalfWidth + 1, getHeight()); };
    // The old line's strip is joined with the new one so a single repaint erases one line and
    // draws the other. For example, moving from x 100 to 110 repaints 98 to 112, clipped to the
    // view.
    if (playPosition)
        strip = stripAt (*playPosition);
    playPosition = seconds;
    if (playPosition)
        strip = strip.isEmpty() ? stripAt (*playPosition) : strip.getUnion (stripAt (*playPosition));
    lastPlayRepaint = strip.getIntersection (getLocalBounds());
    if (! lastPlayRepaint.isEmpty())
        repaint (lastPlayRepaint);
}

int WaveformView::playPositionX (double seconds) const
{
    // The same inset as the cached cue drawing, so the line sits over the sample it marks.
    const auto area = cueRow().reduced (2);
    const double length = thumbnail.getTotalLength();
    if (length <= 0.0 || area.isEmpty())
        return area.getX();
    // The fraction of the length, clamped to 0–1, times the last pixel, e.g. 5 s of a 10 s WAV in
    // a 201 px area lands 100 px in.
    return area.getX() + juce::roundToInt (juce::jlimit (0.0, 1.0, seconds / length) * (area.getWidth() - 1));
}

juce::File WaveformView::currentFile() const
{
    // An output file that exists wins; otherwise the provider's path is used, but only when it is
    // absolute.
    if (outputFile != juce::File() && outputFile.existsAsFile())
        return outputFile;
    if (! fileProvider)
        return {};
    const auto path = fileProvider();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void WaveformView::resized()
{
    waveformCacheValid = false;
    updateClickRow();
}

void WaveformView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    waveformCacheValid = false;
    // Only a wait can end here; the reveal then repaints on each timer frame by itself.
    if (waiting && thumbnail.isFullyLoaded())
    {
        waiting = false;
        updateClickRow();
        startReveal();
        repaint();
    }
    else
    {
        updateClickRow();
        // While revealing, the timer already repaints every frame.
        if (! revealing)
            repaint();
    }
}

void WaveformView::timerCallback()
{
    // The spinner turns during loading or waiting; only outside them does the reveal advance.
    if (loading || waiting)
    {
        spinnerPhase += phaseStep;
        repaint();
        return;
    }
    // Milliseconds since the start divided by 1000 and capped at 1, e.g. 250 ms gives 0.25.
    revealProgress = static_cast<float> (std::min (1.0, (juce::Time::getMillisecondCounter() - revealStart) / revealMs));
    repaint();
    // The timer stops after the frame that reaches full width.
    if (revealProgress >= 1.0f)
    {
        revealing = false;
        stopTimer();
    }
}

const juce::Image& WaveformView::waveformImage()
{
    // Redrawn when flagged or when the size changed, at least 1 × 1 so the image can be made for a
    // zero-sized view.
    if (! waveformCacheValid || waveformCache.getWidth() != getWidth() || waveformCache.getHeight() != getHeight())
    {
        waveformCache = juce::Image (juce::Image::ARGB, std::max (1, getWidth()), std::max (1, getHeight()), true, juce::SoftwareImageType());
        juce::Graphics g (waveformCache);
        // Both rows on the cues' time axis: a tick sits under the word it sounds with.
        const double length = thumbnail.getTotalLength();
        if (const auto area = cueRow().reduced (2); ! area.isEmpty())
        {
            g.setColour (palette.accentAlt);
            thumbnail.drawChannels (g, area, 0.0, length, 1.0f);
        }
        if (const auto row = clickRow(); ! row.isEmpty() && clickThumbnail != nullptr)
        {
            g.setColour (palette.rim.withAlpha (static_cast<juce::uint8> (0x80)));
            g.fillRect (row.getX(), row.getY(), row.getWidth(), 1);
            if (const auto area = row.withTrimmedTop (1).reduced (2); ! area.isEmpty())
            {
                g.setColour (palette.accent);
                // The click is drawn over the cue length, keeping both rows on one time axis.
                clickThumbnail->drawChannels (g, area, 0.0, length, 1.0f);
            }
        }
        waveformCacheValid = true;
    }
    return waveformCache;
}

void WaveformView::paint (juce::Graphics& g)
{
    g.fillAll (palette.panelInset);
    if (palette.theme == UiVisualTheme::Military)
    {
        g.setColour (palette.rim.withAlpha (static_cast<juce::uint8> (0x38)));
        // A 28 px grid under the Military theme only.
        for (int x = 28; x < getWidth(); x += 28)
            g.fillRect (x, 0, 1, getHeight());
        for (int y = 28; y < getHeight(); y += 28)
            g.fillRect (0, y, getWidth(), 1);
    }

    if (loading || waiting)
    {
        // The label takes the bottom 26 × scale strip. The spinner is centred above a 22 × scale
        // strip, shrunk to three quarters of that space.
        const int strip = std::min (getHeight(), juce::roundToInt (26.0f * scale));
        const float spinnerHeight = static_cast<float> (getHeight()) - std::min (static_cast<float> (getHeight()), 22.0f * scale);
        const auto spinnerArea = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (getWidth()), spinnerHeight)
                                     .withSizeKeepingCentre (0.75f * static_cast<float> (getWidth()), 0.75f * spinnerHeight);
        UiSpinner::paint (g, palette, spinnerArea, scale, 58.0f, spinnerPhase);
        const auto text = UiLocale::pick ("Loading waveform…", "波形加载中…");
        g.setColour (palette.textSecondary);
        g.setFont (fontForText (text, readableHeight (text, 11.0f * scale, scale)));
        g.drawText (text, getLocalBounds().removeFromBottom (strip), juce::Justification::centred, false);
        return;
    }

    if (thumbnail.getTotalLength() <= 0.0)
    {
        const auto text = emptyText();
        g.setColour (palette.textSecondary);
        g.setFont (fontForText (text, 13.0f));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    // A cubic ease-out: at progress 0.5 the clip already covers 87.5 % of the width.
    const float eased = revealing ? 1.0f - std::pow (1.0f - revealProgress, 3.0f) : 1.0f;
    const auto area = getLocalBounds().reduced (2);
    const auto row = clickRow();
    if (! area.isEmpty())
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip grows from the left and is at least 1 px wide. The cached image is drawn at the
        // origin so its rows line up with cueRow and clickRow.
        g.reduceClipRegion (area.withWidth (std::max (1, juce::roundToInt (static_cast<float> (area.getWidth()) * eased))));
        g.setOpacity (1.0f); // an image is drawn with the current colour's alpha: not the grid's
        g.drawImageAt (waveformImage(), 0, 0);
    }

    // The label and the hint wait until the reveal has finished.
    if (! row.isEmpty() && eased >= 1.0f)
    {
        // The row's name beside its mute, on a strip of its own as the hint's.
        const auto label = clickRowLabel();
        const auto font = fontForText (label, readableHeight (label, 11.0f * scale, scale));
        const int pad = juce::roundToInt (4.0f * scale);
        const int width = juce::roundToInt (std::ceil (font.getStringWidthFloat (label))) + 2 * pad;
        // The label strip starts right of the mute and is clipped to the row less 2 px.
        const auto strip =
            juce::Rectangle<int> (clickMute.getRight() + pad, row.getY() + pad, width, row.getHeight() - 2 * pad).getIntersection (row.reduced (2));
        // The mute and the name over the ticks, on one strip.
        g.setColour (palette.panelInset.withAlpha (0.9f));
        // The plate runs from the row's left edge through the label, at the mute's height, so the
        // mute and the label share one backing.
        g.fillRoundedRectangle (strip.withLeft (row.getX() + 2).withTop (clickMute.getY()).withBottom (clickMute.getBottom()).toFloat(),
                                3.0f * scale);
        g.setColour (palette.textSecondary);
        g.setFont (font);
        g.drawText (label, strip, juce::Justification::centred, false);
    }

    if (playPosition && ! revealing)
    {
        g.setColour (palette.textPrimary.withAlpha (static_cast<juce::uint8> (0xCC)));
        // Starts below the hint row, so the line never crosses the hint.
        g.fillRect (playPositionX (*playPosition), hintRowHeight(), 1, getHeight() - hintRowHeight());
    }

    if (currentFile().existsAsFile() && eased >= 1.0f)
    {
        // Above the waveform, in a row of its own.
        const auto strip = hintStrip();
        g.setColour (palette.textSecondary);
        g.setFont (hintFont());
        g.drawFittedText (hintText(), strip.reduced (juce::roundToInt (4.0f * scale), 0), juce::Justification::centredRight, 2, 1.0f);
    }
}

void WaveformView::setCuesOutOfDate (bool outOfDate)
{
    if (outOfDate == cuesOutOfDate)
        return;
    cuesOutOfDate = outOfDate;
    // Only the empty-state text depends on this flag, so a repaint is needed only without a
    // waveform.
    if (thumbnail.getTotalLength() <= 0.0)
        repaint();
}

juce::String WaveformView::emptyText() const
{
    return cuesOutOfDate ? UiLocale::pick ("Settings changed: press Generate Cues to hear them", "设置已更改：请点击「生成报号」后再播放")
                         : UiLocale::pick ("No waveform yet", "暂无波形");
}

juce::String WaveformView::hintText()
{
    return platform::fileManagerIsFinder()
               ? UiLocale::pick ("Drag audio into the project, or double-click to show in Finder", "拖动音频到工程 或 双击音频在 Finder 中显示")
               : UiLocale::pick ("Drag audio into the project, or double-click to show in the file manager",
                                 "拖动音频到工程 或 双击音频在文件管理器中显示");
}

juce::Font WaveformView::hintFont() const { return fontForText (hintText(), readableHeight (hintText(), 10.0f * scale, scale)); }

juce::Rectangle<int> WaveformView::hintStrip() const
{
    const auto font = hintFont();
    const int pad = juce::roundToInt (4.0f * scale);
    // The hint row less two pads on each side and 2 px at top and bottom. The strip is its
    // right-hand part, as wide as the text plus pads but never wider than that room.
    auto room = getLocalBounds().removeFromTop (hintRowHeight()).reduced (2 * pad, 2);
    const int textWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (hintText())));
    return room.removeFromRight (std::min (textWidth + 2 * pad, room.getWidth()));
}

// Each press and release clears the flag, so one gesture starts at most one external drag.
void WaveformView::mouseDown (const juce::MouseEvent&) { dragStarted = false; }
void WaveformView::mouseUp (const juce::MouseEvent&) { dragStarted = false; }

juce::String WaveformView::dragFileName (const juce::File& source, const juce::String& tag)
{
    // Split at the last dot ourselves: ".wav" is a name without base, not a hidden file.
    const auto fileName = source.getFileName();
    const int dot = fileName.lastIndexOfChar ('.');
    // The last dot splits the name: "a.b.wav" gives base "a.b" and extension ".wav", and ".wav"
    // gives base "export".
    auto base = dot >= 0 ? fileName.substring (0, dot) : fileName;
    const auto extension = dot >= 0 ? fileName.substring (dot) : juce::String();
    if (base.isEmpty())
        base = "export";
    juce::String name = "drag_" + base;
    if (tag.isNotEmpty())
        name << "_" << tag;
    // The source's modification time goes into the name, so a source rewritten since gets a
    // different copy name.
    name << "_t" << juce::String (platform::modificationTimeMs (source)) << extension;
    return name;
}

juce::File WaveformView::prepareDragFile (const juce::File& source) const
{
    if (source == juce::File() || ! source.existsAsFile())
        return {};

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tollbell");
    folder.createDirectory();
    const auto copy = folder.getChildFile (dragFileName (source, voiceTag));
    // When the copy's path equals the source's, ignoring case, the source is handed out as is, so
    // the next step never deletes it.
    if (copy.getFullPathName().equalsIgnoreCase (source.getFullPathName()))
        return source;
    // An old copy that cannot be deleted, or a copy that fails, falls back to handing out the
    // source.
    if (copy.exists() && ! copy.deleteFile())
        return source;
    return source.copyFileTo (copy) ? copy : source;
}

void WaveformView::mouseDrag (const juce::MouseEvent& e)
{
    // No drag while the WAV is still being loaded: it may be about to change.
    if (dragStarted || loading || waiting || juce::roundToInt (e.getDistanceFromDragStart()) < dragThreshold)
        return;
    // The file is chosen at the press position, not where the pointer is now.
    const auto file = prepareDragFile (sourceAt (e.mouseDownPosition));
    if (file == juce::File() || ! file.existsAsFile())
        return;
    dragStarted = true;
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, true, this);
}

void WaveformView::mouseDoubleClick (const juce::MouseEvent&)
{
    // Asks the owner to reveal the file only while the current file exists.
    if (revealRequest && currentFile().existsAsFile())
        revealRequest();
}

} // namespace tollbell
