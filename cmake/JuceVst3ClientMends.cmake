# JUCE's VST3 client, compiled from a copy with two faults of JUCE 7.0.5 mended.
#
# Host run loops: every open editor registers the host's run loop with the module's event
# handler, which keeps them in a multiset and watches its X connection through the first
# one. JUCE 7.0.5 removes a closed editor's run loop by value, which drops every
# registration of that loop: in a host that gives all windows the same run loop, closing one
# editor leaves the module's other editors without events until another one opens. The copy
# removes one registration per closed editor.
#
# Component state: the controller's setComponentState copies the restored values, then calls
# the host's restartComponent (kParamValuesChanged) from inside the call and reports
# kNotImplemented. A host that holds a lock around the call which its restartComponent takes
# (Ardour 7.3 loading a preset) never returns; a host that reads the values back only when the
# call reports success (Ardour 7.3 again) waits for a notice instead, and takes it for the
# user's edit. The copy reports success once the values are copied, and posts the notice to
# the module's message thread only after the host's first synchronisation of a new
# controller (a host may keep the parameters' defaults until then), never later; a notice
# still pending when the host disconnects or terminates the controller is dropped (one
# already on its way gets up to 250 ms to arrive before that call returns).

# Each mend replaces a text that must occur exactly once in the wrapper. Configuring stops
# otherwise, so that another JUCE is never built with a fault left in, nor with a change
# applied blindly.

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
    message(FATAL_ERROR "JUCE's VST3 client is not laid out as cmake/JuceVst3ClientMends.cmake expects "
        "(sources: ${_vantor_vst3_sources}); check whether this JUCE still has the faults that file "
        "mends, then adapt or remove it.")
endif()
file(READ "${_vantor_vst3_unit}" _vantor_unit_text)
string(REGEX MATCHALL "(^|\n)[ \t]*#[^\n]*" _vantor_unit_directives "${_vantor_unit_text}")
if(NOT _vantor_unit_directives STREQUAL "\n#include \"VST3/juce_VST3_Wrapper.cpp\"")
    message(FATAL_ERROR "${_vantor_vst3_unit} does more than include the VST3 wrapper; "
        "cmake/JuceVst3ClientMends.cmake compiles the wrapper alone and must be adapted.")
endif()

file(READ "${_vantor_vst3_wrapper}" _vantor_wrapper_text)
# The wrapper's lines end in CR LF; the texts below are matched and written with LF alone.
string(REPLACE "\r\n" "\n" _vantor_wrapper_text "${_vantor_wrapper_text}")

# Replaces `faulty` by `mended` in the wrapper's text, or stops configuring when `faulty`
# does not occur exactly once; `check` says what to look at in another JUCE.
function(_vantor_mend_vst3_wrapper faulty mended check)
    string(REPLACE "${faulty}" "" _without "${_vantor_wrapper_text}")
    string(LENGTH "${_vantor_wrapper_text}" _before)
    string(LENGTH "${_without}" _after)
    string(LENGTH "${faulty}" _length)
    math(EXPR _occurrences "(${_before} - ${_after}) / ${_length}")
    if(NOT _occurrences EQUAL 1)
        message(FATAL_ERROR "${_vantor_vst3_wrapper} holds the text\n${faulty}\n"
            "${_occurrences} times instead of once: this JUCE is not the 7.0.5 that "
            "cmake/JuceVst3ClientMends.cmake mends. Check ${check}, then adapt or remove that mend.")
    endif()
    string(REPLACE "${faulty}" "${mended}" _mended "${_vantor_wrapper_text}")
    set(_vantor_wrapper_text "${_mended}" PARENT_SCOPE)
endfunction()

# Host run loops.
_vantor_mend_vst3_wrapper(
    "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });"
    [=[refreshAttachedEventLoop ([this, runLoop]
            {
                // One registration per closed editor (mended by the build: cmake/JuceVst3ClientMends.cmake).
                if (const auto registration = hostRunLoops.find (runLoop); registration != hostRunLoops.end())
                    hostRunLoops.erase (registration);
            });]=]
    "how its EventHandler::unregisterHandlerForFrame removes a host run loop (one registration per closed editor is right)")

# Component state: the notice, a member destroyed before the restarter it uses.
_vantor_mend_vst3_wrapper(
    "    ComponentRestarter componentRestarter { *this };\n"
    [=[    ComponentRestarter componentRestarter { *this };

    // The notice that the values changed after the host's first setComponentState, sent from
    // the message thread's queue: a host may hold a lock around setComponentState that its
    // restartComponent takes (mended by the build: cmake/JuceVst3ClientMends.cmake).
    struct ParamValuesChangedNotice  : private AsyncUpdater
    {
        explicit ParamValuesChangedNotice (ComponentRestarter& r) : restarter (r) {}
        ~ParamValuesChangedNotice() override   { cancelPendingUpdate(); }

        void post()
        {
            dropped = false;
            triggerAsyncUpdate();
        }

        // Drops a pending notice. One already on its way from the module's own message thread
        // gets a moment to reach the host before the host goes on letting the controller go;
        // never longer, whatever the host's restartComponent waits for.
        void drop()
        {
            dropped = true;
            cancelPendingUpdate();

            for (const auto giveUp = Time::getMillisecondCounter() + 250; sending && Time::getMillisecondCounter() < giveUp;)
                Thread::yield();
        }

    private:
        void handleAsyncUpdate() override
        {
            // Paired with drop(): either this sees the drop, or drop() sees this sending.
            sending = true;

            if (! dropped)
                restarter.restart (Vst::kParamValuesChanged);

            sending = false;
        }

        ComponentRestarter& restarter;
        std::atomic<bool> dropped { false }, sending { false };
    };

    ParamValuesChangedNotice paramValuesChangedNotice { componentRestarter };
    bool componentStateTakenBefore = false;
]=]
    "whether JuceVST3EditController still calls the host's restartComponent from inside setComponentState")

_vantor_mend_vst3_wrapper(
    [=[
        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);
    }
]=]
    [=[
        // The values are copied: the host reads them back when this says so (mended by the
        // build: cmake/JuceVst3ClientMends.cmake). A restart from inside would hang a host that
        // holds a lock its restartComponent takes; one sent later reaches the host from another
        // thread, where a host that already read the values may take it for the user's edit, or
        // meet it while it tears the instance down. Only the host's first synchronisation is
        // followed by the notice, posted: a host may keep the parameters' defaults until it
        // hears that the values differ (Ardour 7.3 does, for a new instance).
        if (getPluginInstance() == nullptr)
            return Vst::EditController::setComponentState (stream);

        if (! std::exchange (componentStateTakenBefore, true))
            paramValuesChangedNotice.post();

        return kResultOk;
    }

    // Nothing of a restore reaches a host once it has let the controller go.
    tresult PLUGIN_API disconnect (IConnectionPoint* other) override
    {
        paramValuesChangedNotice.drop();
        return Vst::EditController::disconnect (other);
    }
]=]
    "whether JuceVST3EditController's setComponentState still calls the host's restartComponent from inside and reports kNotImplemented")

_vantor_mend_vst3_wrapper(
    [=[
        audioProcessor = nullptr;

        return EditController::terminate();
]=]
    [=[
        audioProcessor = nullptr;
        paramValuesChangedNotice.drop();

        return EditController::terminate();
]=]
    "how JuceVST3EditController::terminate lets the host go")

# Written only when it changes, so that configuring again rebuilds nothing.
set(_vantor_mended_wrapper "${CMAKE_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp")
file(WRITE "${_vantor_mended_wrapper}.new" "${_vantor_wrapper_text}")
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
