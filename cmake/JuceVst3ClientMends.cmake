# JUCE's VST3 client, compiled from a copy with faults of JUCE 7.0.5 mended.
#
# Host run loops: every open editor registers the host's run loop with the module's event
# handler, which keeps them in a multiset and watches its X connection through the first
# one. JUCE 7.0.5 removes a closed editor's run loop by value, which drops every
# registration of that loop: in a host that gives all windows the same run loop, closing one
# editor leaves the module's other editors without events until another one opens. The copy
# removes one registration per closed editor.
#
# Notices to the host: JUCE calls the host's restartComponent (a latency change, the
# controller's kParamValuesChanged) on its message thread, under the processor's listener
# lock and, without an editor, from the module's own thread, which the component's teardown
# waits for (disconnect and release take the message manager's lock, the last release stops
# that thread, terminate takes the listener lock). A host that hands a call from another
# thread over to its UI thread and waits for it there, while that UI thread tears the
# instance down, then waits for good. The copy sends every notice through HostNotices
# (plugin/HostNotices.h): on the host's own thread where the module has it (its run loop
# driving an editor, or a run loop from its host context), never from inside a host call,
# otherwise from a relay thread that teardown waits for at most 250 ms; nothing is sent once
# the host disconnects or terminates the controller; module exit waits for a call in flight
# at most as long, and keeps the module loaded for a call the host still holds.
#
# Component state: the controller's setComponentState copies the restored values, then calls
# the host's restartComponent (kParamValuesChanged) from inside the call and reports
# kNotImplemented. A host that holds a lock around the call which its restartComponent takes
# (Ardour 7.3 loading a preset) never returns; a host that reads the values back only when the
# call reports success (Ardour 7.3 again) waits for a notice instead, and takes it for the
# user's edit. The copy reports success once the values are copied, and posts the notice only
# after the host's first synchronisation of a new controller (a host may keep the parameters'
# defaults until then), never later.
#
# Latency before activation: the wrapper prepares the processor only in setActive(true) and
# answers getLatencySamples from the value the processor set last, so a host that asks
# between setupProcessing and setActive (JUCE's hosting classes do) gets the previous rate's
# latency. The copy tells the processor the new rate in setupProcessing and answers the
# latency the processor's audio has (HostLatencySource).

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

# Our own parts that the mends below use.
_vantor_mend_vst3_wrapper(
    "namespace juce\n{\n\nusing namespace Steinberg;\n"
    [=[#include "plugin/Vst3HostNotices.h"
#include "engine/processor/HostLatencySource.h"

namespace juce
{

using namespace Steinberg;
]=]
    "where the wrapper opens namespace juce after including the VST3 SDK and JUCE's VST3 helpers")

# Notices: the controller's restarter posts to HostNotices (one per controller).
_vantor_mend_vst3_wrapper(
    "    ComponentRestarter componentRestarter { *this };\n"
    [=[    // Notices go through HostNotices, never from inside a host call or a thread the
    // teardown waits for (mended by the build: cmake/JuceVst3ClientMends.cmake).
    struct NoticePoster
    {
        std::shared_ptr<HostNotices> notices = HostNotices::create();
        void restart (int32 flags)   { notices->post (flags); }
    };

    NoticePoster componentRestarter;
    HostRunLoopNotices hostRunLoopNotices { componentRestarter.notices };
    bool componentStateTakenBefore = false;

public:
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        const auto result = EditController::setComponentHandler (handler);
        componentRestarter.notices->setTarget (handler != nullptr ? std::make_shared<ComponentHandlerNoticeTarget> (handler)
                                                                  : nullptr);
        return result;
    }

    // Nothing more reaches a host that lets the controller go.
    tresult PLUGIN_API disconnect (IConnectionPoint* other) override
    {
        componentRestarter.notices->close();
        return Vst::EditController::disconnect (other);
    }

private:
]=]
    "how JuceVST3EditController's ComponentRestarter calls the host's restartComponent")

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
        // followed by the notice: a host may keep the parameters' defaults until it hears that
        // the values differ (Ardour 7.3 does, for a new instance).
        if (getPluginInstance() == nullptr)
            return Vst::EditController::setComponentState (stream);

        if (! std::exchange (componentStateTakenBefore, true))
            componentRestarter.restart (Vst::kParamValuesChanged);

        return kResultOk;
    }
]=]
    "whether JuceVST3EditController's setComponentState still calls the host's restartComponent from inside and reports kNotImplemented")

_vantor_mend_vst3_wrapper(
    [=[
        blueCatPatchwork |= isBlueCatHost (context);

        return kResultTrue;
    }
]=]
    [=[
        blueCatPatchwork |= isBlueCatHost (context);

        // A run loop the host lends without an editor carries the notices on its thread.
        componentRestarter.notices->reopen();
        hostRunLoopNotices.attach (context);

        return kResultTrue;
    }
]=]
    "how JuceVST3EditController::initialize takes the host's context")

_vantor_mend_vst3_wrapper(
    [=[
        audioProcessor = nullptr;

        return EditController::terminate();
]=]
    [=[
        audioProcessor = nullptr;
        componentRestarter.notices->close();
        componentRestarter.notices->setTarget (nullptr);
        hostRunLoopNotices.detach();

        return EditController::terminate();
]=]
    "how JuceVST3EditController::terminate lets the host go")

# Which thread JUCE's message thread is: the host's while its run loop drives an editor.
_vantor_mend_vst3_wrapper(
    "[] { MessageManager::getInstance()->setCurrentThreadAsMessageThread(); });"
    [=[[]
                                                       {
                                                           MessageManager::getInstance()->setCurrentThreadAsMessageThread();
                                                           HostNotices::setHostLoopDrivesMessages (true);
                                                       });]=]
    "how the EventHandler hands JUCE's message thread to the host's run loop")

_vantor_mend_vst3_wrapper(
    "[this]() { messageThread->start(); });"
    [=[[this]()
                                                       {
                                                           HostNotices::setHostLoopDrivesMessages (false);
                                                           messageThread->start();
                                                       });]=]
    "how the EventHandler gives JUCE's message thread back to the module's own thread")

# The component lets its controller go without the message manager's lock when it holds none:
# disconnect would otherwise wait for the message thread.
_vantor_mend_vst3_wrapper(
    [=[
        ~LockedVSTComSmartPtr()
        {
            const MessageManagerLock mmLock;
]=]
    [=[
        ~LockedVSTComSmartPtr()
        {
            if (ptr.get() == nullptr)
                return;

            const MessageManagerLock mmLock;
]=]
    "how JuceVST3Component's LockedVSTComSmartPtr releases the controller")

# Module exit: the relay thread stops; one inside a host call gets a bounded wait.
_vantor_mend_vst3_wrapper(
    "bool shutdownModule()\n{\n    return true;\n}\n"
    [=[bool shutdownModule()
{
    HostCallRelay::stop (HostNotices::maxWaitForCallInFlight);
    return true;
}
]=]
    "what shutdownModule does")

# The factory's host context may lend a run loop.
_vantor_mend_vst3_wrapper(
    [=[
    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        host.loadFrom (context);
]=]
    [=[
    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        HostRunLoopNotices::factoryContext().loadFrom (context);
        host.loadFrom (context);
]=]
    "how JucePluginFactory::setHostContext keeps the host's context")

_vantor_mend_vst3_wrapper(
    [=[
        if (globalFactory == this)
            globalFactory = nullptr;
    }
]=]
    [=[
        if (globalFactory == this)
        {
            globalFactory = nullptr;
            HostRunLoopNotices::factoryContext() = nullptr;
        }
    }
]=]
    "how JucePluginFactory goes")

# Latency before activation.
_vantor_mend_vst3_wrapper(
    [=[
        preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);

        return kResultTrue;
    }
]=]
    [=[
        preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);

        // A host may ask for the latency before it activates (mended by the build:
        // cmake/JuceVst3ClientMends.cmake).
        if (auto* source = dynamic_cast<HostLatencySource*> (&getPluginInstance()))
            source->processingSetUp (processSetup.sampleRate);

        return kResultTrue;
    }
]=]
    "how JuceVST3Component::setupProcessing prepares the processor")

_vantor_mend_vst3_wrapper(
    [=[
        return (Steinberg::uint32) jmax (0, getPluginInstance().getLatencySamples());
]=]
    [=[
        if (auto* source = dynamic_cast<HostLatencySource*> (&getPluginInstance()))
            return (Steinberg::uint32) jmax (0, source->latencyForHost());

        return (Steinberg::uint32) jmax (0, getPluginInstance().getLatencySamples());
]=]
    "how JuceVST3Component::getLatencySamples answers")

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
