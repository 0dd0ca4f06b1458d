/*
 * Shows the announcement language as a short tag, and a popup menu changes it. A chosen language
 * goes through onChange only when it differs. The new value is not stored here; it arrives later
 * through setValue, which repaints only on a real change.
 */
#include "editor/AnnouncementLanguageIndicator.h"

#include "locale/UiLocale.h"

namespace tollbell
{

void AnnouncementLanguageIndicator::setValue (AnnouncementLanguage language)
{
    if (value == language)
        return;
    value = language;
    repaint();
}

juce::String AnnouncementLanguageIndicator::valueText() const
{
    return value == AnnouncementLanguage::English ? juce::String ("EN") : UiLocale::pick ("CN", "中文");
}

void AnnouncementLanguageIndicator::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, UiLocale::pick ("Chinese", "中文"), true, value == AnnouncementLanguage::Chinese);
    menu.addItem (2, "English", true, value == AnnouncementLanguage::English);
    menu.setLookAndFeel (&getLookAndFeel()); // drawn by the theme, not JUCE's default grey
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<AnnouncementLanguageIndicator> (this)] (int result)
                        {
                            // The menu answers asynchronously, so the indicator may have been
                            // deleted by then; the safe pointer then reads null and the result is
                            // dropped.
                            if (safe != nullptr)
                                safe->handleMenuResult (result);
                        });
}

void AnnouncementLanguageIndicator::handleMenuResult (int result)
{
    setMenuOpen (false);
    if (result < 1 || ! onChange)
        return;
    // Item 2 means English and item 1 Chinese; 0, a dismissed menu, already returned above.
    const auto language = result == 2 ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese;
    if (language != value)
        onChange (language);
}

} // namespace tollbell
