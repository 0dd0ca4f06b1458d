# The resources compiled into the plug-in, in one binary-data target built once:
# - the four surface textures in resources/, made by our own deterministic generator
#   (tools/textures: `tollbell_make_textures resources`; a test checks it remakes them
#   byte for byte);
# - the mark (resources/personal-mark.svg);
# - the three Inter faces, taken from Debian's fonts-inter when configuring (OpenType bytes
#   under the resource names the code looks up).
add_executable(tollbell_make_textures tools/textures/MakeTextures.cpp)
target_include_directories(tollbell_make_textures PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)

set(TOLLBELL_TEXTURE_FILES)
foreach(texture metal-airport metal-military metal-well-airport metal-well-military)
    list(APPEND TOLLBELL_TEXTURE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/${texture}.png)
endforeach()

set(TOLLBELL_INTER_DIR /usr/share/fonts/opentype/inter CACHE PATH "Folder of the Inter OpenType faces (Debian's fonts-inter)")
set(TOLLBELL_FONT_FILES)
foreach(weight Regular Medium SemiBold)
    set(source ${TOLLBELL_INTER_DIR}/Inter-${weight}.otf)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "Inter ${weight} not found at ${source}: install fonts-inter (scripts/install-deps.sh does)")
    endif()
    set(copy ${CMAKE_BINARY_DIR}/resources/Inter-${weight}.ttf)
    configure_file(${source} ${copy} COPYONLY)
    list(APPEND TOLLBELL_FONT_FILES ${copy})
endforeach()

juce_add_binary_data(TollbellResources
    HEADER_NAME TollbellBinaryData.h
    NAMESPACE TollbellBinaryData
    SOURCES ${TOLLBELL_TEXTURE_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/resources/personal-mark.svg ${TOLLBELL_FONT_FILES})
set_target_properties(TollbellResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
