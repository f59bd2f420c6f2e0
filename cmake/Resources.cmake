# Embedded data of the module, made at build time from text sources in resources/:
# the factory preset archive and the artwork of the user preset directory. Both generators
# use Python's standard library only and write the same bytes on every run.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VANTOR_RESOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(VANTOR_FACTORY_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/resources/factory-presets/factory-presets.txt)
set(VANTOR_FACTORY_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/resources/tools/build_factory_archive.py)
set(VANTOR_IMAGE_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/resources/tools/draw_user_image.py)
set(VANTOR_FACTORY_ZIP ${VANTOR_RESOURCE_DIR}/FactoryPresets.zip)
set(VANTOR_USER_IMAGE ${VANTOR_RESOURCE_DIR}/UserPresetsImage.png)
file(MAKE_DIRECTORY ${VANTOR_RESOURCE_DIR})

# juce_add_binary_data wants its inputs to exist when CMake configures; a fresh build tree
# gets them here once, and the commands below keep them current.
if(NOT EXISTS ${VANTOR_FACTORY_ZIP})
    execute_process(COMMAND ${Python3_EXECUTABLE} ${VANTOR_FACTORY_SCRIPT} ${VANTOR_FACTORY_TABLE} ${VANTOR_FACTORY_ZIP}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS ${VANTOR_USER_IMAGE})
    execute_process(COMMAND ${Python3_EXECUTABLE} ${VANTOR_IMAGE_SCRIPT} ${VANTOR_USER_IMAGE}
                    COMMAND_ERROR_IS_FATAL ANY)
endif()

add_custom_command(OUTPUT ${VANTOR_FACTORY_ZIP}
    COMMAND ${Python3_EXECUTABLE} ${VANTOR_FACTORY_SCRIPT} ${VANTOR_FACTORY_TABLE} ${VANTOR_FACTORY_ZIP}
    DEPENDS ${VANTOR_FACTORY_TABLE} ${VANTOR_FACTORY_SCRIPT}
    COMMENT "Building the factory preset archive"
    VERBATIM)
add_custom_command(OUTPUT ${VANTOR_USER_IMAGE}
    COMMAND ${Python3_EXECUTABLE} ${VANTOR_IMAGE_SCRIPT} ${VANTOR_USER_IMAGE}
    DEPENDS ${VANTOR_IMAGE_SCRIPT}
    COMMENT "Drawing the user preset artwork"
    VERBATIM)

# The editor's typeface: OFL "Oswald" Light and Bold from a pinned, checksummed npm
# package (scripts/setup.sh warms the cache; the files are never committed).
set(VANTOR_FONT_DIR ${VANTOR_RESOURCE_DIR}/fonts)
set(VANTOR_FONTS ${VANTOR_FONT_DIR}/Oswald_300Light.ttf ${VANTOR_FONT_DIR}/Oswald_700Bold.ttf)
set(VANTOR_FONT_LICENCE ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/OFL.txt)
foreach(font IN LISTS VANTOR_FONTS)
    if(NOT EXISTS ${font})
        execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/resources/tools/fetch_fonts.sh ${VANTOR_FONT_DIR}
                        COMMAND_ERROR_IS_FATAL ANY)
        break()
    endif()
endforeach()

# Further embedded files (SVG documents) are picked up from this folder.
file(GLOB VANTOR_STATIC_RESOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/svg/*.svg)

juce_add_binary_data(vantor_resources
    SOURCES ${VANTOR_FACTORY_ZIP} ${VANTOR_USER_IMAGE} ${VANTOR_FONTS} ${VANTOR_STATIC_RESOURCES})
# The data must be regenerated into the embedded sources whenever a generator output changes.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_vantor_resources/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${VANTOR_FACTORY_ZIP} ${VANTOR_USER_IMAGE} ${VANTOR_FONTS} ${VANTOR_STATIC_RESOURCES})
set_target_properties(vantor_resources PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
