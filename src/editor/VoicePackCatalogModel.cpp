// The settings page's table of voices: a row per voice with its name and its status
// ("Installed · Current"), clicked to choose and double-clicked to use.
#include "editor/SettingsPanel.h"

#include "locale/UiLocale.h"
#include "style/UiFonts.h"

namespace tollbell
{

namespace
{

// Keeps about 83 % of each channel's distance from white, so the result is lighter: 0 becomes 42
// after truncation, and 255 stays 255. Alpha is kept.
juce::Colour lightened (juce::Colour c)
{
    auto up = [] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) * 0.8333f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// The voice's name as the table shows it.
class VoicePackNameCell : public juce::Component
{
public:
    // Cells are reused across rows, so every refresh sets all three values and repaints.
    void set (const juce::String& t, juce::Colour c, float scale)
    {
        text = t;
        colour = c;
        fontScale = scale;
        repaint();
    }
    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.setFont (fontForText (text, 12.0f * fontScale));
        g.drawFittedText (text, getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, 1);
    }

private:
    juce::String text;
    juce::Colour colour;
    float fontScale = 1.0f;
};

// The status text: a pointing hand and a highlight under the mouse; clicks go to the model.
class VoicePackStatusCell : public juce::Component
{
public:
    VoicePackStatusCell()
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Repaints on mouse enter and exit, so the hover highlight follows the pointer.
        setRepaintsOnMouseActivity (true);
    }
    // The model and row are stored again on each refresh, so a reused cell routes clicks to the
    // row it now shows.
    void set (SettingsPanel::VoicePackCatalogModel& m, int r, const juce::String& t, juce::Colour c, float scale)
    {
        model = &m;
        row = r;
        text = t;
        colour = c;
        fontScale = scale;
        repaint();
    }
    void paint (juce::Graphics& g) override
    {
        const bool hover = isMouseOver();
        auto textColour = colour;
        if (hover)
        {
            // On hover: a translucent fill in the text colour, with the text lightened and set
            // semi-bold.
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x38)));
            g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f), 4.0f);
            textColour = lightened (colour);
        }
        g.setColour (textColour);
        g.setFont (fontForText (text, 12.0f * fontScale, hover ? UiFontWeight::SemiBold : UiFontWeight::Regular));
        g.drawFittedText (text, getLocalBounds().withTrimmedLeft (4), juce::Justification::centredLeft, 1);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        // Does nothing before the first set (model is still null) or after a drag.
        if (model == nullptr || e.mouseWasDraggedSinceMouseDown())
            return;
        // The click count decides the action: 1 chooses the voice, 2 uses it.
        model->statusClicked (row, e.getNumberOfClicks());
    }

private:
    SettingsPanel::VoicePackCatalogModel* model = nullptr;
    int row = 0;
    juce::String text;
    juce::Colour colour;
    float fontScale = 1.0f;
};
} // namespace

//==============================================================================
juce::Colour SettingsPanel::VoicePackCatalogModel::textColourFor (const SpeechPackCatalogEntry& entry) const
{
    // The current pack is tested first, so it stays highlighted even if it is also the pending
    // one.
    if (entry.pack == current)
        return palette.highlight;
    if (pending && *pending == entry.pack)
        return palette.textMuted;
    return palette.textPrimary;
}

juce::String SettingsPanel::VoicePackCatalogModel::statusTextFor (const SpeechPackCatalogEntry& entry) const
{
    // Damaged is tested first, so a damaged entry shows that status whatever its installed flag
    // says.
    if (entry.damaged)
        return UiLocale::pick ("Damaged — reinstall", "已损坏，请重新安装");
    if (! entry.installed)
        return UiLocale::pick ("Not Installed", "未安装");
    auto text = UiLocale::pick ("Installed", "已安装");
    // A separator plus "Current" or "Selected", with Current taking precedence just as in the
    // colours.
    if (entry.pack == current)
        text << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) << UiLocale::pick ("Current", "当前");
    else if (pending && *pending == entry.pack)
        text << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) << UiLocale::pick ("Selected", "已选择");
    return text;
}

void SettingsPanel::VoicePackCatalogModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool)
{
    // Rows outside the catalog paint nothing.
    if (row < 0 || row >= getNumRows())
        return;
    const auto& entry = catalog[static_cast<size_t> (row)];
    // Rows alternate between two fills; the current pack and then the pending one override the
    // stripe.
    juce::Colour fill = row % 2 == 1 ? palette.raised : palette.panel;
    if (entry.pack == current)
        fill = palette.selected;
    else if (pending && *pending == entry.pack)
        fill = palette.panelInset;
    g.fillAll (fill);
    g.setColour (palette.rim);
    // A 1 px rim-coloured line along the bottom of each row.
    g.fillRect (0, height - 1, width, 1);
}

juce::Component* SettingsPanel::VoicePackCatalogModel::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    // For a row outside the catalog any recycled cell is deleted and the table gets no component.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    const auto& entry = catalog[static_cast<size_t> (row)];
    if (column == nameColumn)
    {
        auto* cell = dynamic_cast<VoicePackNameCell*> (existing);
        if (cell == nullptr)
        {
            delete existing;
            cell = new VoicePackNameCell();
            // The name cell lets clicks pass through to the table, while the status cell handles
            // its own.
            cell->setInterceptsMouseClicks (false, false);
        }
        cell->set (entry.label, textColourFor (entry), fontScale);
        return cell;
    }
    // Every column other than the name column gets a status cell.
    auto* cell = dynamic_cast<VoicePackStatusCell*> (existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new VoicePackStatusCell();
    }
    // Uninstalled rows use the secondary colour regardless of the current or pending pack.
    cell->set (*this, row, statusTextFor (entry), entry.installed ? textColourFor (entry) : palette.textSecondary, fontScale);
    return cell;
}

void SettingsPanel::VoicePackCatalogModel::cellClicked (int row, int column, const juce::MouseEvent&)
{
    // Only the status column acts; clicks in other columns are ignored here.
    if (column == statusColumn)
        statusClicked (row, 1);
}

void SettingsPanel::VoicePackCatalogModel::cellDoubleClicked (int row, int column, const juce::MouseEvent&)
{
    if (column == statusColumn)
        statusClicked (row, 2);
}

void SettingsPanel::VoicePackCatalogModel::statusClicked (int row, int clicks)
{
    if (row < 0 || row >= getNumRows())
        return;
    const auto& entry = catalog[static_cast<size_t> (row)];
    // Uninstalled entries ignore both single and double clicks.
    if (! entry.installed)
        return;
    // A single click on the current pack does nothing, but a double click still fires; three or
    // more clicks do nothing.
    if (clicks == 1 && entry.pack != current && onClick)
        onClick (entry.pack);
    else if (clicks == 2 && onDoubleClick)
        onDoubleClick (entry.pack);
}

} // namespace tollbell
