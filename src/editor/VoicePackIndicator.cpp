/*
 * Shows the session's voice pack and lets a click choose another. showMenu lists the catalog, with
 * entries that are not installed disabled and the current pack ticked, and passes the answer and
 * that same catalog to handleMenuResult. handleMenuResult calls onChange only for an installed
 * pack that differs from the current value.
 */
#include "editor/VoicePackIndicator.h"

#include "locale/UiLocale.h"

namespace tollbell
{

void VoicePackIndicator::setValue (SpeechVoicePack pack)
{
    if (value == pack)
        return;
    value = pack;
    repaint();
}

juce::String VoicePackIndicator::valueText() const
{
    return value == SpeechVoicePack::Female ? UiLocale::pick ("Female", "女声-Female") : UiLocale::pick ("Male — Marlow", "男声-Marlow");
}

void VoicePackIndicator::showMenu()
{
    const auto catalog = SpeechAssetLibrary::buildVoicePackCatalog();
    juce::PopupMenu menu;
    // Item ids are the index plus one, because a dismissed menu answers 0.
    for (size_t i = 0; i < catalog.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, catalog[i].label, catalog[i].installed, catalog[i].pack == value);
    // The menu may answer after the indicator is gone: the safe pointer drops that answer.
    menu.setLookAndFeel (&getLookAndFeel()); // drawn by the theme, not JUCE's default grey
    // The catalog is captured by value, so the answer is matched against the list that was shown.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<VoicePackIndicator> (this), catalog] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (result, catalog);
                        });
}

void VoicePackIndicator::handleMenuResult (int result, const std::vector<SpeechPackCatalogEntry>& catalog)
{
    setMenuOpen (false);
    // For example, 0 from a dismissal, or an id past the catalog's end, ends here.
    if (result < 1 || static_cast<size_t> (result - 1) >= catalog.size())
        return;
    const auto& entry = catalog[static_cast<size_t> (result - 1)];
    // Picking a disabled entry or the current pack fires nothing.
    if (! entry.installed || entry.pack == value)
        return;
    if (onChange)
        onChange (entry.pack);
}

} // namespace tollbell
