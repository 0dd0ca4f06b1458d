# The plug-in: VST3, LV2 and Standalone over one shared-code target ("Tollbell") that holds
# our sources and the JUCE modules, compiled once. Tests, benchmarks and tools link it
# through tollbell_link_shared_code().

# JUCE_USE_CURL=1 (release checks over HTTPS) needs the system's libcurl.
find_package(CURL REQUIRED)

# Outside JSON is read by RapidJSON's iterative parser (header-only; Debian's rapidjson-dev,
# Homebrew's rapidjson).
find_path(TOLLBELL_RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)

juce_add_plugin(Tollbell
    PRODUCT_NAME "Tollbell"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Tollbell Audio"
    COMPANY_WEBSITE "https://tollbell.invalid"
    BUNDLE_ID "audio.tollbell.plugin"
    PLUGIN_MANUFACTURER_CODE Tlbl
    PLUGIN_CODE Tbl1
    FORMATS VST3 LV2 Standalone
    LV2URI "https://tollbell.invalid/plugins/tollbell"
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

# JUCE 7.0.5's settings check names an LV2 plug-in after its product name before the
# generated JuceLV2Defines.h is read, so the plug-in's URI is given to every source here.
get_target_property(TOLLBELL_LV2URI Tollbell JUCE_LV2URI)
target_compile_definitions(Tollbell PUBLIC "JucePlugin_LV2URI=\"${TOLLBELL_LV2URI}\"")

set(TOLLBELL_SOURCES
    src/support/DiagnosticLog.cpp
    src/support/BoundedJson.cpp
    src/support/OutsideText.cpp
    src/support/MakerAddresses.cpp
    src/support/UpdateChecker.cpp
    src/platform/PlatformServices.cpp
    src/platform/HostDropProxies.cpp
    src/platform/RegularFile.cpp
    src/timeline/ProjectTimeline.cpp
    src/timeline/HostKind.cpp
    src/timeline/BarTracker.cpp
    src/timeline/BarStartFromSignature.cpp
    src/timeline/QuarterNotesFromSamples.cpp
    src/timeline/HostProfile.cpp
    src/timeline/TimelineRecorder.cpp
    src/timeline/TimelineRecorderRepair.cpp
    src/timeline/AnalysisSnapshot.cpp
    src/timeline/MidiTimelineImporter.cpp
    src/cues/CueGenerator.cpp
    src/cues/ClickTrack.cpp
    src/cues/CuePreviewRows.cpp
    src/cues/SpeechPackReader.cpp
    src/cues/SpeechPackWriter.cpp
    src/cues/SpeechAssetLibrary.cpp
    src/cues/ProjectOutputPaths.cpp
    src/cues/WavRenderer.cpp
    src/cues/CuePlacement.cpp
    src/cues/SectionVocabulary.cpp
    src/cues/CallVocabulary.cpp
    src/cues/CueTrack.cpp
    src/cues/CueTrackRender.cpp
    src/cues/PcmWav.cpp
    src/locale/UiLocale.cpp
    src/locale/UiStrings.cpp
    src/locale/UiMessage.cpp
    src/support/UserPreferences.cpp
    src/processor/HostDetection.cpp
    src/processor/BackgroundJobs.cpp
    src/processor/PluginProcessor.cpp
    src/processor/Session.cpp
    src/processor/SessionSnapshots.cpp
    src/processor/GenerationService.cpp
    src/processor/OutputSlots.cpp
    src/processor/Workflow.cpp
    src/processor/WorkflowMessages.cpp
    src/processor/AudioCallback.cpp
    src/processor/StatePersistence.cpp
    src/formats/StateStringGate.cpp
    src/formats/HostPositionDetail.cpp
    src/formats/StandaloneSettings.cpp
    src/processor/RecordingPass.cpp
    src/processor/PreviewLoading.cpp
    src/processor/PreviewPlayer.cpp
    src/processor/FeedbackReport.cpp
    src/processor/FeedbackSubmission.cpp
    src/style/ThemePalette.cpp
    src/style/UiAssets.cpp
    src/style/FontFile.cpp
    src/style/FallbackTypeface.cpp
    src/style/UiFonts.cpp
    src/style/UiTheme.cpp
    src/style/TollbellLookAndFeel.cpp
    src/style/TollbellLookAndFeelSurfaces.cpp
    src/style/TollbellLookAndFeelNumberBox.cpp
    src/preview/UiSpinner.cpp
    src/preview/GeneratingOverlay.cpp
    src/preview/MidiDropOverlay.cpp
    src/preview/WaveformView.cpp
    src/editor/PluginDialogShell.cpp
    src/editor/ConfirmDialog.cpp
    src/editor/StatusIndicator.cpp
    src/editor/VoicePackIndicator.cpp
    src/editor/AnnouncementLanguageIndicator.cpp
    src/editor/StatusDisplay.cpp
    src/editor/EditorLayout.cpp
    src/editor/SettingsLayout.cpp
    src/editor/PluginEditor.cpp
    src/editor/PluginEditorLook.cpp
    src/editor/PluginEditorRefresh.cpp
    src/editor/MidiImportFlow.cpp
    src/editor/UpdatePrompt.cpp
    src/editor/SettingsPanel.cpp
    src/editor/VoicePackCatalogModel.cpp
)

# The maker's addresses. The defaults lie in the reserved ".invalid" domain, so a build
# nobody configured never contacts or mails a stranger; a distributor sets its own with
# -DTOLLBELL_RELEASE_SERVICE_URL=https://... and so on. Only one file sees them.
set(TOLLBELL_RELEASE_SERVICE_URL "https://releases.tollbell.invalid" CACHE STRING "Release service base address (update checks, packages)")
set(TOLLBELL_WEBSITE_URL "https://www.tollbell.invalid" CACHE STRING "Maker's website base address (update route, licence agreement)")
set(TOLLBELL_PRODUCT_PAGE_URL "https://www.tollbell.invalid/tollbell/" CACHE STRING "Product page opened when a release has no download address")
set(TOLLBELL_SUPPORT_EMAIL "support@tollbell.invalid" CACHE STRING "Support mailbox of issue reports")
set_source_files_properties(src/support/MakerAddresses.cpp PROPERTIES COMPILE_DEFINITIONS
    "TOLLBELL_RELEASE_SERVICE_URL=\"${TOLLBELL_RELEASE_SERVICE_URL}\";TOLLBELL_WEBSITE_URL=\"${TOLLBELL_WEBSITE_URL}\";TOLLBELL_PRODUCT_PAGE_URL=\"${TOLLBELL_PRODUCT_PAGE_URL}\";TOLLBELL_SUPPORT_EMAIL=\"${TOLLBELL_SUPPORT_EMAIL}\"")

# Our warnings, for our code only (the JUCE modules compiled into the same target keep
# their own).
add_library(tollbell_warnings INTERFACE)
target_compile_options(tollbell_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)

target_sources(Tollbell PRIVATE ${TOLLBELL_SOURCES})
set_source_files_properties(${TOLLBELL_SOURCES} PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:tollbell_warnings,INTERFACE_COMPILE_OPTIONS>")

target_include_directories(Tollbell PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_include_directories(Tollbell SYSTEM PRIVATE ${TOLLBELL_RAPIDJSON_INCLUDE_DIR})

# The JUCE options of every program that compiles JUCE's modules (the plug-in's shared
# code, and the test host that compiles them again with VST3 hosting).
set(TOLLBELL_JUCE_OPTIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1)

target_compile_definitions(Tollbell
    PUBLIC
        ${TOLLBELL_JUCE_OPTIONS}
        JUCE_USE_CURL=1
        TOLLBELL_VERSION_STRING="${PROJECT_VERSION}"
        TOLLBELL_BUILD_NUMBER="${TOLLBELL_BUILD_NUMBER}")

target_link_libraries(Tollbell
    PRIVATE
        TollbellResources
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        CURL::libcurl
        juce::juce_recommended_config_flags)

# The LV2 binary's entry point is ours (src/formats/Lv2Entry.cpp): it checks a state string
# before JUCE's client decodes it, reads the bar's beat from the host's position, and hands
# the rest to JUCE's client, whose entry point is compiled under another name.
target_sources(Tollbell_LV2 PRIVATE src/formats/Lv2Entry.cpp)
set_source_files_properties(src/formats/Lv2Entry.cpp PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:tollbell_warnings,INTERFACE_COMPILE_OPTIONS>")
target_compile_definitions(Tollbell_LV2 PRIVATE lv2_descriptor=tollbell_juce_lv2_descriptor)

# The Standalone program is ours (src/formats/StandaloneApp.cpp): JUCE's window and
# settings, with the saved state in the settings checked before JUCE's holder decodes it.
target_sources(Tollbell_Standalone PRIVATE src/formats/StandaloneApp.cpp)
set_source_files_properties(src/formats/StandaloneApp.cpp PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:tollbell_warnings,INTERFACE_COMPILE_OPTIONS>")
target_compile_definitions(Tollbell_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

# Give another target our headers, JUCE's headers and definitions, and the compiled
# shared code, without compiling the JUCE modules a second time.
function(tollbell_link_shared_code target)
    target_link_libraries(${target} PRIVATE Tollbell)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Tollbell,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Tollbell,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE tollbell_warnings)
endfunction()
