# What keeps a build tree affordable on a small machine.
#
# Link-time optimisation: JUCE recommends it for the module, and the benchmarks measure the
# module's code as it ships, so both are optimised across files. With GCC the shared code's
# objects carry machine code next to their LTO bytecode (fat objects): every other executable
# (tests, fuzz drivers, tools) links that machine code as it is instead of re-optimising all
# of JUCE once per executable, which used to be most of a Release build.
#
# Precompiled headers: every file of the shared code and of the tests reads the same JUCE
# module headers; they are parsed once per target instead of once per file.
#
# Unity builds: the project's own files are compiled in batches, so that the templates and
# inline functions of JUCE's headers that every file uses are instantiated and optimised once
# per batch instead of once per file (a batch of sixteen costs about what three files did).
# OFF gives each file its own object again, for quick rebuilds while one file is edited.
option(VANTOR_UNITY_BUILD "Compile the project's own sources in batches" ON)

function(vantor_link_time_optimisation_objects target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-flto -ffat-lto-objects>)
        # GCC's linker plugin would optimise the bytecode of any link it sees; only targets
        # marked by vantor_link_time_optimise ask for that.
        target_link_options(${target} INTERFACE
            $<$<AND:$<CONFIG:Release>,$<NOT:$<BOOL:$<TARGET_PROPERTY:VANTOR_LINK_TIME_OPTIMISED>>>>:-fno-lto>)
    else()
        # Without fat objects every consumer has to take part in the optimisation.
        target_link_libraries(${target} PUBLIC juce::juce_recommended_lto_flags)
    endif()
endfunction()

function(vantor_link_time_optimise target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_target_properties(${target} PROPERTIES VANTOR_LINK_TIME_OPTIMISED ON)
        target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-flto>)
        # Without "auto" GCC optimises the link's partitions one after another.
        target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-flto=auto>)
    endif()
endfunction()

# JUCE's own module files compile inside the shared code target; they set up their module
# configuration before including their headers and must not see the precompiled ones, nor
# share a unity batch. The project's warnings-as-errors are the target's; JUCE's warnings are
# not ours to act on.
get_target_property(_vantor_juce_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
file(GLOB _vantor_juce_units ${_vantor_juce_modules}/*/*.cpp)
set_source_files_properties(${_vantor_juce_units} PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS -w)

# vantor_unity_build(target [TESTS])
#   TESTS: GoogleTest files, whose fixtures live in anonymous namespaces; inside a batch GCC
#   takes each file for a header and would warn about every test (-Wsubobject-linkage).
function(vantor_unity_build target)
    cmake_parse_arguments(UNITY "TESTS" "" "" ${ARGN})
    if(NOT VANTOR_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    if(UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# vantor_precompile_juce_headers(target [TESTS] [BENCHMARKS] [HOST])
#   TESTS: GoogleTest and GoogleMock too. BENCHMARKS: Google Benchmark too.
#   HOST: the target uses the VST3 host library's JUCE, which has no GUI extras.
function(vantor_precompile_juce_headers target)
    cmake_parse_arguments(PCH "TESTS;BENCHMARKS;HOST" "" "" ${ARGN})
    set(headers
        <algorithm> <array> <atomic> <cmath> <functional> <map> <memory> <mutex> <string>
        <thread> <vector>
        <juce_audio_processors/juce_audio_processors.h>
        <juce_audio_formats/juce_audio_formats.h>)
    if(NOT PCH_HOST)
        list(APPEND headers <juce_gui_extra/juce_gui_extra.h>)
    endif()
    if(PCH_TESTS)
        list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    if(PCH_BENCHMARKS)
        list(APPEND headers <benchmark/benchmark.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
