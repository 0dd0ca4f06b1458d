#pragma once

#include "cues/SpeechAssetLibrary.h"
#include "editor/StatusIndicator.h"

#include <functional>

namespace tollbell
{

// The session's voice in the status panel; a click offers the voices of the catalog.
class VoicePackIndicator : public StatusIndicator
{
public:
    std::function<void (SpeechVoicePack)> onChange;

    void setValue (SpeechVoicePack pack);
    SpeechVoicePack getValue() const noexcept { return value; }

    // What the menu answered (item id, 0 when dismissed), against the catalog it showed.
    void handleMenuResult (int result, const std::vector<SpeechPackCatalogEntry>& catalog);

protected:
    juce::String valueText() const override;
    void showMenu() override;

private:
    SpeechVoicePack value = SpeechVoicePack::Male;
};

} // namespace tollbell
