// The Standalone program (the Standalone target only): JUCE's plug-in window and its
// settings file, with the saved state in that file checked before JUCE's holder decodes
// it. The holder decodes "filterState" as it starts, sizing its block from the text's own
// count: a damaged or crafted value would abort every start until the file was deleted by
// hand. A value that is not a state JUCE wrote is dropped (and logged) instead, so the
// program starts with a new project.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "formats/StandaloneSettings.h"
#include "support/DiagnosticLog.h"

namespace tollbell
{

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        const auto options = standaloneSettingsOptions (getApplicationName());
        if (repairStandaloneSettingsFile (options.getDefaultFile()))
            DiagnosticLog::getInstance().log ("The settings file " + options.getDefaultFile().getFullPathName()
                                                  + " was damaged: the original is kept beside it as .damaged",
                                              "app");
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto* settings = appProperties.getUserSettings();
        if (settings != nullptr && dropUntakeableSavedState (*settings))
            DiagnosticLog::getInstance().log ("The saved state in " + settings->getFile().getFullPathName() + " was damaged and is not restored",
                                              "app");

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), settings, false,
            juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>());
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};

} // namespace tollbell

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new tollbell::StandaloneApp(); }
