#pragma once

// A VST3 host on the SDK's interfaces alone, without JUCE's hosting, which keeps its
// component handler to itself. This one owns the handler the module calls and records,
// for every call, the calling thread, whether the host was inside a call into the module
// at that moment, and whether the host had already started to let the component go.
//
// The thread that builds an instance is the host's thread: every call into the module,
// blocks included, comes from it.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Steinberg
{
class IPlugFrame;
}

namespace vantor::hosttest
{
struct HandlerCall
{
    enum class Kind
    {
        beginEdit,
        performEdit,
        endEdit,
        restartComponent,
        setDirty,
        other
    };

    Kind kind = Kind::other;
    std::uint32_t parameterId = 0;
    double value = 0.0;               // performEdit: the value; restartComponent: the flags
    bool fromHostThread = false;      // arrived on the thread that drives the host
    bool hostInside = false;          // the host's thread was inside a call into the module
    bool afterRelease = false;        // the host had begun to tear the instance down
    bool whileDisconnecting = false;  // ... and its thread was still inside disconnect
    bool wouldHang = false;           // a restart that could not take the instance's process lock
    bool afterTerminate = false;      // reached the host once it had terminated the controller
    int instance = 0;                 // whose handler, in the order the host created them

    // A restartComponent whose flags hold kParamValuesChanged.
    bool announcesValuesChanged() const noexcept;
    // JUCE's notice that a new controller's values are not the parameters' defaults:
    // kParamValuesChanged alone, sent from the module's own message thread after the host's
    // first setComponentState returned, so whatever the host's thread is doing then (as JUCE
    // sends latency changes).
    bool isFirstSynchronisationNotice() const noexcept;
    // A call from another thread while the host is inside the module (that notice aside),
    // any call once the host began to tear the instance down (but that notice while the
    // host is still inside disconnect: one already on its way then, which the module lets
    // arrive before disconnect returns), and one that would hang a host holding its process
    // lock.
    bool isViolation() const noexcept
    {
        const bool noticeOnItsWay = isFirstSynchronisationNotice() && whileDisconnecting;
        return (afterRelease && ! noticeOnItsWay) || wouldHang
               || (hostInside && ! fromHostThread && ! isFirstSynchronisationNotice());
    }
    std::string describe() const;
};

// A value the module reported in a block's output parameter changes.
struct OutputChange
{
    std::uint32_t parameterId = 0;
    double value = 0.0;
};

class DirectHost
{
public:
    struct Options
    {
        // The host context (the factory's, each component's and controller's) offers a run
        // loop of the host's (Linux::IRunLoop), as the VST3 rules ask of a host; its timers
        // run only when the host's thread serves them (serveRunLoopTimers).
        bool lendRunLoop = false;
    };

    // Loads the module's binary inside `bundle` (dlopen, ModuleEntry, GetPluginFactory) and
    // gives the factory the host context (IPluginFactory3::setHostContext).
    explicit DirectHost(const juce::File& bundle);
    DirectHost(const juce::File& bundle, Options options);
    ~DirectHost();

    DirectHost(const DirectHost&) = delete;
    DirectHost& operator=(const DirectHost&) = delete;

    // Empty when the module loaded.
    const std::string& error() const noexcept { return loadError; }

    class Instance;
    // A component and its controller, initialised, connected, with this host's handler,
    // active and processing at 48 kHz (blocks of at most 512). Null (and error() set)
    // when the module refuses.
    std::unique_ptr<Instance> create();
    // The same, as Ardour 7.3 builds an instance (VST3PI's constructor) and then restores
    // states (Instance::editsSinceRestore): its cache starts with each parameter's default
    // (ParameterInfo::defaultNormalizedValue) and it hands the controller the component's
    // state, reading nothing back whatever the answer; it learns the values from
    // kParamValuesChanged.
    std::unique_ptr<Instance> createAsArdour73();

    // Every handler call of every instance so far, in arrival order.
    std::vector<HandlerCall> calls() const;
    // Waits until a call at or after index `from` of calls() is `wanted`, up to `deadline`,
    // servicing the run loop the host gave the module meanwhile when `serveRunLoop` is set;
    // whether one came.
    bool waitForCall(std::size_t from, const std::function<bool(const HandlerCall&)>& wanted,
                     std::chrono::milliseconds deadline, const std::function<void()>& serveRunLoop = {}) const;

    // While > 0 the host's thread is inside a call into the module.
    std::atomic<int> insideDepth { 0 };

    // From now on the host waits on calls from other threads: a handler call that arrives on
    // another thread than the host's is handed over to the host's thread, and the calling
    // thread waits inside the handler until the host's thread serves it (serveHeldCalls) or,
    // so that a test reports a hang instead of hanging, until `limit` has passed.
    void holdCallsFromOtherThreads(std::chrono::milliseconds limit);
    // Waits up to `deadline` until a call is held; whether one is.
    bool waitForHeldCall(std::chrono::milliseconds deadline) const;
    // The host's thread: the held calls go on.
    void serveHeldCalls();
    // The host's thread: runs the timers the module registered with the lent run loop once.
    void serveRunLoopTimers();
    // How many timers the module keeps registered with the lent run loop.
    int registeredTimers() const;

    // The host lets the module go: releases the factory, calls ModuleExit and unloads the
    // binary. Returns how long ModuleExit took. The handlers stay until the host goes.
    std::chrono::milliseconds unload();

    struct Impl;

private:
    std::unique_ptr<Instance> create(bool asArdour73);

    std::unique_ptr<Impl> impl;
    std::string loadError;
};

class DirectHost::Instance
{
public:
    ~Instance();  // stops processing, disconnects, drops the handler, terminates

    // IComponent::getState.
    juce::MemoryBlock getState();
    // IComponent::setState, then the controller's setComponentState, then the host reads
    // every value back into its own cache, as hosts do after a restore (but see
    // createAsArdour73). Returns whether the component accepted the state.
    bool setState(const juce::MemoryBlock& bytes);
    // Whether the controller's setComponentState answered kResultOk in the last setState.
    bool controllerTookLastState() const noexcept;
    // The host's cache: each parameter's normalised value as last read back from the
    // controller (after creation and every setState), by name.
    std::map<std::string, double> cachedValues() const;
    // The controller's current value.
    double controllerValue(const std::string& name);

    // A host-thread edit through the controller (a host's own UI, or automation it plays
    // on its UI thread): the text as the parameter parses it, then setParamNormalized.
    void edit(const std::string& name, const std::string& text);
    // Automation for the next block, delivered as input parameter changes.
    void automate(const std::string& name, const std::string& text);
    // Runs `blocks` blocks of `blockSize` samples; returns what the module reported back
    // through the blocks' output parameter changes, which the host then hands to the
    // controller and takes into its cache, as VST3 hosts do.
    std::vector<OutputChange> process(int blocks, int blockSize = 480);

    // Whether the controller gave a view.
    bool openEditor();
    void closeEditor();
    // The editor's view (opened first when it is not) given the frame and attached into the
    // host's X window `parent`, as a host shows it; whether the view took it. The frame
    // must outlive the attachment.
    bool attachEditor(std::uint64_t parent, Steinberg::IPlugFrame& frame);
    // The attached view removed from its window and closed, as a host closes it.
    void detachEditor();

    // The processor's latency (IAudioProcessor::getLatencySamples).
    std::uint32_t latency();
    // Sets processing up again at `sampleRate` in JUCE's hosting order (deactivate,
    // setupProcessing, getLatencySamples, setActive(true), setProcessing(true)); the latency
    // asked before activation, and once active.
    std::pair<std::uint32_t, std::uint32_t> setUpProcessingAt(double sampleRate);

    std::uint32_t idOf(const std::string& name) const;
    std::string nameOf(std::uint32_t id) const;
    double normalisedFor(const std::string& name, const std::string& text);
    std::string textOf(const std::string& name, double normalised);

    // Widen the windows that matter: each state handed to the module keeps the host
    // inside the call for this long while the module reads it (a host still fetching the
    // state from disk), and the host pauses this long between disconnecting and dropping
    // its handler.
    void holdStateReads(int milliseconds) noexcept { stateReadHoldMs = milliseconds; }
    void pauseWhileReleasing(int milliseconds) noexcept { releasePauseMs = milliseconds; }

    // An instance from DirectHost::createAsArdour73 restores as Ardour 7.3 loads a preset
    // (its VST3PI::load_state): setState holds the instance's process lock around the calls
    // into the component and the controller, and the handler's restartComponent takes that
    // lock. A restart on the thread that holds it (which would never return in Ardour), or one
    // that finds it held for seconds, is recorded as wouldHang; one from another thread waits
    // until the host lets go. The host reads the values into its cache inside the load only
    // when the controller's setComponentState reports kResultOk (or does when handed the
    // component's own state once more); otherwise it learns them from kParamValuesChanged, on
    // whatever thread that comes. A value the host reads back that differs from its cache
    // goes to the next block as an input change. Once a load has returned, every value change
    // the host hears (a notice that changes its cache, a performEdit) is the user's edit since
    // the preset was loaded: this many since the last setState returned.
    int editsSinceRestore() const noexcept;
    // How long each step of a host's teardown took, in milliseconds.
    struct TearDownTimes
    {
        double disconnect = 0.0;  // both connection points
        double terminate = 0.0;   // the controller and the component
        double release = 0.0;     // the host's last references
    };
    // Tears the instance down as a raw host does: stops processing, deactivates, then (with
    // disconnectFirst) disconnects both sides, drops the handler, terminates both and
    // releases them, timing each step.
    static TearDownTimes tearDown(std::unique_ptr<Instance> instance, bool disconnectFirst);

    // Removes the instance as Ardour 7.3 removes a plug-in: from this call on the host tears
    // its insert down (a handler call now counts as afterRelease) for `tearDownMs` before it
    // deactivates, disconnects and terminates the instance.
    static void remove(std::unique_ptr<Instance> instance, int tearDownMs);
    // HandlerCall::instance of this instance's calls.
    int number() const noexcept;

    struct Parts;

private:
    friend class DirectHost;
    Instance(DirectHost& host, std::unique_ptr<Parts> parts);

    DirectHost& host;
    std::unique_ptr<Parts> parts;
    // Also written by a notice from another thread (createAsArdour73).
    mutable std::mutex cacheLock;
    std::map<std::string, double> cache;
    int stateReadHoldMs = 0;
    int releasePauseMs = 0;
    int controllerResult = 0;
    // Values a notice changed, for the next block (createAsArdour73); under cacheLock.
    std::vector<std::pair<std::uint32_t, double>> noticedChanges;

    void letGo(bool disconnectFirst, TearDownTimes* times);
    // Reads every value back from the controller; returns how many differed from the cache.
    int readBackCache(bool queueChangesForNextBlock);
    // The host's answer to kParamValuesChanged (createAsArdour73).
    void valuesChangedNotice();
    // Ardour 7.3's VST3PI::synchronize_states: the component's state handed to the
    // controller; whether the controller reported kResultOk.
    bool synchroniseStates();
    void startAsArdour73();
    void modelArdour73(bool on) noexcept;
    // What notices changed, into the next block's input changes.
    void takeNoticedChanges();
};
} // namespace vantor::hosttest
