// The update prompt: offered when the window opens unless skipped, the Settings page's
// check with its three outcomes, and the dialog itself. Real dialogs under Xvfb, a real
// HTTP server on the loopback address.
#include "editor/UpdatePrompt.h"
#include "editor/PluginEditor.h"
#include "support/DialogDriver.h"
#include "support/LoopbackHttpServer.h"
#include "support/MakerAddresses.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
struct ReleaseService
{
    ReleaseService()
    {
        environment.set ("TOLLBELL_UPDATE_API", server.url ("/latest").toStdString());
        publish (R"({"version":"v1.6.0","user_release_notes":"- Clearer voices"})");
    }
    void publish (const std::string& record) { server.set ("/latest", { 200, record }); }
    size_t requests() const { return server.requests().size(); }

    LoopbackHttpServer server;
    ScopedEnvironment environment;
};

std::unique_ptr<juce::AudioProcessorEditor> openEditor (TollbellAudioProcessor& processor)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
}
} // namespace

TEST (UpdatePrompt, OpeningTheWindowOffersANewReleaseUntilItIsSkipped)
{
    EnglishUi english;
    ReleaseService service;
    TollbellAudioProcessor processor (HostKind::Generic);

    auto editor = openEditor (processor);
    EXPECT_EQ (waitForDialogMessage(),
               juce::String (juce::CharPointer_UTF8 ("Current version 1.5.1, latest version 1.6.0\n\n\xe2\x80\xa2 Clearer voices")));
    ASSERT_TRUE (answerDialog ("Skip This Version"));
    EXPECT_EQ (processor.getUpdateChecker().skippedVersion, "1.6.0");
    editor.reset();

    // Reopened: the check runs again (a closed window does not stop later checks) and
    // stays silent for the skipped release, also in a new run of the host.
    TollbellAudioProcessor nextRun (HostKind::Generic);
    const auto before = service.requests();
    editor = openEditor (nextRun);
    ASSERT_TRUE (pumpUntil ([&] { return service.requests() > before; }));
    pumpFor (400);
    EXPECT_TRUE (noDialogOpen());
    editor.reset();

    // A newer release than the skipped one is offered again.
    service.publish (R"({"version":"1.6.1"})");
    editor = openEditor (nextRun);
    EXPECT_EQ (waitForDialogMessage(), "Current version 1.5.1, latest version 1.6.1");
    ASSERT_TRUE (answerDialog ("Later"));
    EXPECT_EQ (nextRun.getUpdateChecker().skippedVersion, "1.6.0");
    editor.reset(); // a host deletes the window before its processor
}

TEST (UpdatePrompt, TheSettingsCheckSaysWhatItFoundAndAlwaysFinishes)
{
    EnglishUi english;
    ReleaseService service;
    TollbellAudioProcessor processor (HostKind::Generic);
    processor.getUpdateChecker().skipVersion ("1.6.0");
    juce::Component parent;
    parent.setBounds (0, 0, 540, 620);
    const auto palette = themePaletteFor (BarReadingMode::Standard);

    struct Case
    {
        const char* what;
        int status;
        const char* record;
        juce::String message;
    };
    const Case cases[] = {
        { "a skipped release is still offered here", 200, R"({"version":"1.6.0"})", "Current version 1.5.1, latest version 1.6.0" },
        { "up to date", 200, R"({"version":"1.5.1"})", "You are on the latest version (1.5.1)." },
        { "no answer", 503, "down", "Cannot reach update server. Please try again later or visit:\n" + MakerAddresses::releasesPage() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        service.server.set ("/latest", { c.status, c.record });
        int finished = 0;
        UpdatePrompt::checkAndPromptFromSettings (&parent, processor, palette, 1.0f, nullptr, [&finished] { ++finished; });
        EXPECT_EQ (waitForDialogMessage(), c.message);
        EXPECT_EQ (finished, 1);
        auto* window = openDialog();
        ASSERT_NE (window, nullptr);
        static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); // Later, or dismissed
        ASSERT_TRUE (pumpUntil (noDialogOpen));
    }
    EXPECT_EQ (processor.getUpdateChecker().skippedVersion, "1.6.0"); // Escape is Later, not Skip

    // With its own handler the check hands the release over instead of opening the dialog.
    service.server.set ("/latest", { 200, R"({"version":"2.0","downloadUrl":"https://example.org/tb"})" });
    std::optional<UpdateInfo> offered;
    UpdatePrompt::checkAndPromptFromSettings (
        &parent, processor, palette, 1.0f, [&] (const UpdateInfo& info) { offered = info; }, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return offered.has_value(); }));
    EXPECT_EQ (offered->version, "2.0");
    EXPECT_EQ (offered->downloadUrl, "https://example.org/tb");
    EXPECT_TRUE (noDialogOpen());
}

TEST (UpdatePrompt, TheDialogLaysOutItsNotesAndAnswers)
{
    for (float scale : { 1.0f, 1.5f })
    {
        std::vector<int> answers;
        UpdateAvailableContent content (nullptr, themePaletteFor (BarReadingMode::Tactical), scale, "notes",
                                        [&answers] (int a) { answers.push_back (a); });
        const auto r = [scale] (float x) { return static_cast<int> (std::lround (x * scale)); };
        content.setSize (r (392), r (400));
        const int m = r (20), w = r (392), h = r (400);
        EXPECT_EQ (content.notes.getBounds(),
                   juce::Rectangle<int> (m, m + r (24) + r (18), w - 2 * m, h - (m + r (24) + r (18)) - (r (18) + r (36) + r (8))));
        const int buttonWidth = (w - 2 * m - 2 * r (8)) / 3;
        EXPECT_EQ (content.skip.getBounds(), juce::Rectangle<int> (m, h - r (8) - r (36), buttonWidth, r (36)));
        EXPECT_EQ (content.laterButton.getX(), m + buttonWidth + r (8));
        EXPECT_EQ (content.download.getRight(), m + 3 * buttonWidth + 2 * r (8));
        EXPECT_EQ (content.download.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFC88E3D)); // 0xFFC4862E made brighter by 0.08
        content.download.triggerClick();
        content.skip.triggerClick(); // answered once only
        pumpFor (50);
        EXPECT_EQ (answers, std::vector<int> { UpdateAvailableContent::downloadNow });
    }

    // Only a web address from the release record is opened.
    for (const auto& [given, opened] : { std::pair<juce::String, juce::String> { "https://example.org/get", "https://example.org/get" },
                                         { "file:///bin/sh", MakerAddresses::productPage() },
                                         { "javascript:alert(1)", MakerAddresses::productPage() },
                                         { "", MakerAddresses::productPage() } })
        EXPECT_EQ (UpdateAvailableDialog::downloadAddress ({ "1.6.0", "", given }), opened) << given;
}
