#pragma once

#include "cues/CueOptions.h"
#include "editor/StatusIndicator.h"

#include <functional>

namespace tollbell
{

// The session's announcement language, always in brackets; a click offers both languages.
class AnnouncementLanguageIndicator : public StatusIndicator
{
public:
    std::function<void (AnnouncementLanguage)> onChange;

    void setValue (AnnouncementLanguage language);
    AnnouncementLanguage getValue() const noexcept { return value; }

    void handleMenuResult (int result);

protected:
    juce::String valueText() const override;
    void showMenu() override;

private:
    AnnouncementLanguage value = AnnouncementLanguage::Chinese;
};

} // namespace tollbell
