# The `tollbell` command line: an engine-free front end in tools/cli, built as a small
# library (so tests can run it) and the program bin/tollbell.
# The voice pack builder says each recorded word faster with Rubber Band (a library made for
# time-stretching speech); only the command line and its tests link it, never a plug-in.
find_package(PkgConfig REQUIRED)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
add_library(tollbell_cli STATIC tools/cli/CommandLine.cpp tools/cli/VoicePackBuilder.cpp)
tollbell_link_shared_code(tollbell_cli)
target_include_directories(tollbell_cli PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools/cli)
target_link_libraries(tollbell_cli PUBLIC PkgConfig::RUBBERBAND)

add_executable(tollbell_cli_main tools/cli/Main.cpp)
tollbell_link_shared_code(tollbell_cli_main)
target_link_libraries(tollbell_cli_main PRIVATE tollbell_cli)
set_target_properties(tollbell_cli_main PROPERTIES
    OUTPUT_NAME tollbell
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(tollbell_cli_main tollbell_speech_pak)

# The example song, written by its generator so anyone can see how it was made.
add_executable(tollbell_make_example examples/MakeExampleSong.cpp)
tollbell_link_shared_code(tollbell_make_example)
target_include_directories(tollbell_make_example PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)

# The screenshot tool: named scenes of the views rendered offscreen to PNG. The scenes are
# a library of their own so the tests can render them too.
add_library(tollbell_screens_scenes STATIC tools/screens/Scenes.cpp)
tollbell_link_shared_code(tollbell_screens_scenes)
target_include_directories(tollbell_screens_scenes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools/screens)
target_compile_definitions(tollbell_screens_scenes PRIVATE TOLLBELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(tollbell_screens_scenes tollbell_speech_pak)

add_executable(tollbell_screens tools/screens/Main.cpp)
tollbell_link_shared_code(tollbell_screens)
target_link_libraries(tollbell_screens PRIVATE tollbell_screens_scenes)
target_include_directories(tollbell_screens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)
set_target_properties(tollbell_screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
