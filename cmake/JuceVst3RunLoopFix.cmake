# JUCE's VST3 client, compiled from a copy with one fault mended.
#
# Every open editor registers the host's run loop with the module's event handler, which
# keeps them in a multiset and watches its X connection through the first one. JUCE 7.0.5
# removes a closed editor's run loop by value, which drops every registration of that loop:
# in a host that gives all windows the same run loop, closing one editor leaves the module's
# other editors without events until another one opens. The copy removes one registration
# per closed editor. Configuring stops when the line is not the one expected, so that
# another JUCE is never built with the fault left in, nor with this change applied blindly.

get_target_property(_vantor_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_vantor_vst3_client "${_vantor_juce_modules}/juce_audio_plugin_client")
set(_vantor_vst3_unit "${_vantor_vst3_client}/juce_audio_plugin_client_VST3.cpp")
set(_vantor_vst3_wrapper "${_vantor_vst3_client}/VST3/juce_VST3_Wrapper.cpp")

# The VST3 bundle compiles what this target hands it: the client's units (each of another
# format compiles to nothing there), among them the VST3 one, which includes the wrapper.
get_target_property(_vantor_vst3_target juce::juce_audio_plugin_client_VST3 ALIASED_TARGET)
get_target_property(_vantor_vst3_sources ${_vantor_vst3_target} INTERFACE_SOURCES)
list(FIND _vantor_vst3_sources "${_vantor_vst3_unit}" _vantor_vst3_unit_index)
if(_vantor_vst3_unit_index EQUAL -1 OR NOT EXISTS "${_vantor_vst3_wrapper}")
    message(FATAL_ERROR "JUCE's VST3 client is not laid out as cmake/JuceVst3RunLoopFix.cmake expects "
        "(sources: ${_vantor_vst3_sources}); check whether this JUCE still removes every registration "
        "of a host run loop when one editor closes, then adapt or remove that file.")
endif()
file(READ "${_vantor_vst3_unit}" _vantor_unit_text)
string(REGEX MATCHALL "(^|\n)[ \t]*#[^\n]*" _vantor_unit_directives "${_vantor_unit_text}")
if(NOT _vantor_unit_directives STREQUAL "\n#include \"VST3/juce_VST3_Wrapper.cpp\"")
    message(FATAL_ERROR "${_vantor_vst3_unit} does more than include the VST3 wrapper; "
        "cmake/JuceVst3RunLoopFix.cmake compiles the wrapper alone and must be adapted.")
endif()

set(_vantor_faulty_removal "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });")
set(_vantor_mended_removal [=[refreshAttachedEventLoop ([this, runLoop]
            {
                // One registration per closed editor (mended by the build: cmake/JuceVst3RunLoopFix.cmake).
                if (const auto registration = hostRunLoops.find (runLoop); registration != hostRunLoops.end())
                    hostRunLoops.erase (registration);
            });]=])

file(READ "${_vantor_vst3_wrapper}" _vantor_wrapper_text)
string(REPLACE "${_vantor_faulty_removal}" "" _vantor_without_removal "${_vantor_wrapper_text}")
string(LENGTH "${_vantor_wrapper_text}" _vantor_length_before)
string(LENGTH "${_vantor_without_removal}" _vantor_length_after)
string(LENGTH "${_vantor_faulty_removal}" _vantor_removal_length)
math(EXPR _vantor_removals "(${_vantor_length_before} - ${_vantor_length_after}) / ${_vantor_removal_length}")
if(NOT _vantor_removals EQUAL 1)
    message(FATAL_ERROR "${_vantor_vst3_wrapper} holds the line\n  ${_vantor_faulty_removal}\n"
        "${_vantor_removals} times instead of once: this JUCE is not the 7.0.5 that "
        "cmake/JuceVst3RunLoopFix.cmake mends. Check how its EventHandler::unregisterHandlerForFrame "
        "removes a host run loop (one registration per closed editor is right), then adapt or remove that file.")
endif()
string(REPLACE "${_vantor_faulty_removal}" "${_vantor_mended_removal}" _vantor_mended_text "${_vantor_wrapper_text}")

# Written only when it changes, so that configuring again rebuilds nothing.
set(_vantor_mended_wrapper "${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp")
file(WRITE "${_vantor_mended_wrapper}.new" "${_vantor_mended_text}")
file(COPY_FILE "${_vantor_mended_wrapper}.new" "${_vantor_mended_wrapper}" ONLY_IF_DIFFERENT)
file(REMOVE "${_vantor_mended_wrapper}.new")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_vantor_vst3_unit}" "${_vantor_vst3_wrapper}")

list(REMOVE_ITEM _vantor_vst3_sources "${_vantor_vst3_unit}")
list(INSERT _vantor_vst3_sources ${_vantor_vst3_unit_index} "${_vantor_mended_wrapper}")
set_property(TARGET ${_vantor_vst3_target} PROPERTY INTERFACE_SOURCES "${_vantor_vst3_sources}")
# The wrapper's own includes ("../utility/...") resolve from its original folder.
set_source_files_properties("${_vantor_mended_wrapper}" PROPERTIES
    COMPILE_OPTIONS "-iquote;${_vantor_vst3_client}/VST3"
    SKIP_PRECOMPILE_HEADERS ON)
