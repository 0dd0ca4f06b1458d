# speech.pak: voices synthesized by tools/voices/synthesize-voices.sh, packed by our own
# packer, then placed where the reader looks (executable -> .. -> Resources/speech.pak):
#   build/Resources/            for the command line, tests and benchmarks (build/<dir>/exe)
#   Tollbell.vst3/Contents/Resources/
#   Tollbell_artefacts/<config>/Resources/   for the Standalone

add_executable(tollbell_speechpak tools/speechpak/SpeechPakBuilder.cpp)
tollbell_link_shared_code(tollbell_speechpak)
target_include_directories(tollbell_speechpak PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)

set(TOLLBELL_VOICE_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/tools/voices/synthesize-voices.sh)
set(TOLLBELL_VOICES_DIR ${CMAKE_BINARY_DIR}/voices)
set(TOLLBELL_SPEECH_PAK ${CMAKE_BINARY_DIR}/Resources/speech.pak)

add_custom_command(
    OUTPUT ${TOLLBELL_VOICES_DIR}/male/manifest.json ${TOLLBELL_VOICES_DIR}/female/manifest.json
    COMMAND ${TOLLBELL_VOICE_SCRIPT} ${TOLLBELL_VOICES_DIR}
    DEPENDS ${TOLLBELL_VOICE_SCRIPT}
    COMMENT "Synthesizing the voice atoms"
    VERBATIM)

add_custom_command(
    OUTPUT ${TOLLBELL_SPEECH_PAK}
    COMMAND tollbell_speechpak ${TOLLBELL_SPEECH_PAK}
            cosyvoice_male_prompt_batch=${TOLLBELL_VOICES_DIR}/male
            cosyvoice_female_prompt_batch=${TOLLBELL_VOICES_DIR}/female
    DEPENDS tollbell_speechpak ${TOLLBELL_VOICES_DIR}/male/manifest.json ${TOLLBELL_VOICES_DIR}/female/manifest.json
    COMMENT "Packing speech.pak"
    VERBATIM)

add_custom_target(tollbell_speech_pak ALL DEPENDS ${TOLLBELL_SPEECH_PAK})

get_target_property(TOLLBELL_ARTEFACTS_DIR Tollbell ARCHIVE_OUTPUT_DIRECTORY)
foreach(format_target Tollbell_VST3 Tollbell_LV2 Tollbell_Standalone)
    add_dependencies(${format_target} tollbell_speech_pak)
endforeach()
get_target_property(TOLLBELL_VST3_BUNDLE Tollbell_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
add_custom_command(TARGET Tollbell_VST3 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLLBELL_VST3_BUNDLE}/Contents/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLLBELL_SPEECH_PAK} ${TOLLBELL_VST3_BUNDLE}/Contents/Resources/speech.pak
    VERBATIM)
# An LV2 bundle keeps its binary at its top, so its speech.pak sits in Resources/ beside it.
add_custom_command(TARGET Tollbell_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:Tollbell_LV2>/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLLBELL_SPEECH_PAK} $<TARGET_FILE_DIR:Tollbell_LV2>/Resources/speech.pak
    VERBATIM)
add_custom_command(TARGET Tollbell_Standalone POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:Tollbell_Standalone>/../Resources
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLLBELL_SPEECH_PAK} $<TARGET_FILE_DIR:Tollbell_Standalone>/../Resources/speech.pak
    VERBATIM)
