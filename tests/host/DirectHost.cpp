/*
 * Loads a VST3 module straight from its bundle and drives its component and controller as a host
 * would, recording each component-handler call with the calling thread and the host's state at
 * that moment. InsideCall marks the spans in which the host's thread is inside the module;
 * CallRecorder reads that depth plus the released, disconnecting and terminated flags that letGo
 * sets in order. Optional pieces shape timing: StateStream can stall its first read, HeldCalls
 * parks calls from other threads until served, and HostRunLoop fires timers only when served. A
 * lock-around-restores mode queues noticed changes for the next block or restore.
 */
#include "DirectHost.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#if ! defined(__clang__)  // GCC's alone: clang warns about a group it does not know
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#endif
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#pragma GCC diagnostic pop

// COM interfaces are released, never deleted through a base pointer.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <sstream>

using namespace Steinberg;

namespace vantor::hosttest
{
namespace
{
// TUIDs are 16 raw bytes, so equality is a byte compare.
bool sameIid(const TUID a, const TUID b)
{
    return std::memcmp(a, b, sizeof(TUID)) == 0;
}

// Reads at most 128 code units, stopping at the terminator; each unit of 128 or above becomes '?',
// so the result holds ASCII only.
std::string toUtf8(const Vst::TChar* text)
{
    std::string result;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        result += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return result;
}

// Copies at most 127 bytes so the terminator still fits in 128 units; each byte becomes one code
// unit by its unsigned value.
void toString128(const std::string& text, Vst::String128 out)
{
    std::size_t i = 0;
    for (; i < text.size() && i < 127; ++i)
        out[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// A null object or a refused interface gives nullptr; otherwise the caller owns the reference
// queryInterface added and must release it, as Owned or an explicit release does.
template <typename Interface>
Interface* query(FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

// Releases a COM pointer at scope end.
template <typename Interface>
struct Owned
{
    Interface* pointer = nullptr;

    Owned() = default;
    explicit Owned(Interface* p) : pointer(p) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    // Drops the held reference, if any, then takes over p's reference without adding one.
    void reset(Interface* p = nullptr)
    {
        if (pointer != nullptr)
            pointer->release();
        pointer = p;
    }
    Interface* operator->() const { return pointer; }
    Interface* get() const { return pointer; }
};

// Objects the host hands to the module live as long as the host and ignore reference
// counts: nothing the module does with them can free them under it.
#define HOST_OWNED_REFCOUNT                                 \
    uint32 PLUGIN_API addRef() override { return 1000; }    \
    uint32 PLUGIN_API release() override { return 1000; }

// A run loop of the host's, lent through its host context. Timers run only when the host's
// thread serves them.
class HostRunLoop final : public Linux::IRunLoop
{
public:
    HOST_OWNED_REFCOUNT

    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (sameIid(requested, FUnknown_iid) || sameIid(requested, Linux::IRunLoop_iid))
        {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kNotImplemented; }

    // The interval is ignored: timers fire only when serve is called. Each handler gains a
    // reference while registered, given back in unregisterTimer.
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        const std::lock_guard<std::mutex> guard(lock);
        timers.push_back(handler);
        return kResultOk;
    }

    // An unknown handler is refused; a found one gives its reference back after the lock is
    // dropped, so whatever release runs does not happen under the list's lock.
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        Linux::ITimerHandler* found = nullptr;
        {
            const std::lock_guard<std::mutex> guard(lock);
            const auto it = std::find(timers.begin(), timers.end(), handler);
            if (it == timers.end())
                return kInvalidArgument;
            found = *it;
            timers.erase(it);
        }
        found->release();
        return kResultOk;
    }

    // Works on a copy of the list, so a timer callback may register or unregister without
    // deadlocking on the lock or invalidating the loop.
    void serve()
    {
        std::vector<Linux::ITimerHandler*> now;
        {
            const std::lock_guard<std::mutex> guard(lock);
            now = timers;
        }
        for (auto* timer : now)
            timer->onTimer();
    }

    int count() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(timers.size());
    }

private:
    mutable std::mutex lock;
    std::vector<Linux::ITimerHandler*> timers;
};

// The host context handed to the factory and to each component and controller; it answers IRunLoop
// queries only while a run loop is lent.
class HostApplication final : public Vst::IHostApplication
{
public:
    HOST_OWNED_REFCOUNT

    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (sameIid(requested, FUnknown_iid) || sameIid(requested, Vst::IHostApplication_iid))
        {
            *obj = static_cast<Vst::IHostApplication*>(this);
            return kResultOk;
        }
        if (runLoop != nullptr && sameIid(requested, Linux::IRunLoop_iid))
        {
            *obj = static_cast<Linux::IRunLoop*>(runLoop);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        toString128("Direct test host", name);
        return kResultOk;
    }

    // The host makes no objects for the module: each request is answered kNotImplemented.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }

    HostRunLoop* runLoop = nullptr;  // lent when set
};

// A state on its way to the module. Reading it may keep the host inside the call for a
// while, as a host still fetching the state from disk would.
class StateStream final : public IBStream, public ISizeableStream
{
public:
    StateStream() = default;
    StateStream(const juce::MemoryBlock& bytes, int holdMs) : data(bytes), readHoldMs(holdMs) {}

    HOST_OWNED_REFCOUNT

    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (sameIid(requested, FUnknown_iid) || sameIid(requested, IBStream_iid))
        {
            *obj = static_cast<IBStream*>(this);
            return kResultOk;
        }
        if (sameIid(requested, ISizeableStream_iid))
        {
            *obj = static_cast<ISizeableStream*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Only the first read sleeps. The count is clamped to what remains, so a read at the end
    // returns zero bytes with kResultOk: 10 bytes at position 8 asked for 4 give 2.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (readHoldMs > 0 && ! held)
        {
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(readHoldMs));
        }
        const auto available = static_cast<int64>(data.getSize()) - position;
        const auto count = static_cast<int32>(std::clamp<int64>(numBytes, 0, std::max<int64>(0, available)));
        if (count > 0)
            std::memcpy(buffer, static_cast<const char*>(data.getData()) + position, static_cast<std::size_t>(count));
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }

    // Grows the block as needed with zero-filled bytes, so a write after a seek past the end
    // leaves a zeroed gap.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        const auto end = static_cast<std::size_t>(position) + static_cast<std::size_t>(numBytes);
        if (end > data.getSize())
            data.setSize(end, true);
        data.copyFrom(buffer, static_cast<int>(position), static_cast<std::size_t>(numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    // kIBSeekSet and any unknown mode count from 0; a result below 0 is refused, one past the end
    // is allowed and reads there give nothing.
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? static_cast<int64>(data.getSize()) : 0;
        if (base + pos < 0)
            return kResultFalse;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize(int64& size) override
    {
        size = static_cast<int64>(data.getSize());
        return kResultOk;
    }

    // A negative size becomes 0; the position is left where it was.
    tresult PLUGIN_API setStreamSize(int64 size) override
    {
        data.setSize(static_cast<std::size_t>(std::max<int64>(0, size)), true);
        return kResultOk;
    }

    // Public so getState can take what the module wrote.
    juce::MemoryBlock data;

private:
    int64 position = 0;
    int readHoldMs = 0;
    bool held = false;
};

// Points are appended in arrival order without sorting or merging, so two points at offset 0 both
// reach the module, the later one last.
class ValueQueue final : public Vst::IParamValueQueue
{
public:
    explicit ValueQueue(Vst::ParamID parameterId) : id(parameterId) {}

    HOST_OWNED_REFCOUNT

    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (sameIid(requested, FUnknown_iid) || sameIid(requested, Vst::IParamValueQueue_iid))
        {
            *obj = static_cast<Vst::IParamValueQueue*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }

    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        sampleOffset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.emplace_back(sampleOffset, value);
        return kResultOk;
    }

    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParameterChanges final : public Vst::IParameterChanges
{
public:
    HOST_OWNED_REFCOUNT

    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (sameIid(requested, FUnknown_iid) || sameIid(requested, Vst::IParameterChanges_iid))
        {
            *obj = static_cast<Vst::IParameterChanges*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t>(index)].get() : nullptr;
    }

    // One queue per parameter: adding an id already present returns its queue, so noticed changes
    // and read-back values for one parameter pile into one queue in call order.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (std::size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id)
            {
                index = static_cast<int32>(i);
                return queues[i].get();
            }
        index = getParameterCount();
        queues.push_back(std::make_unique<ValueQueue>(id));
        return queues.back().get();
    }

    // Held by unique_ptr so queue pointers handed to the module stay valid while the vector grows.
    std::vector<std::unique_ptr<ValueQueue>> queues;
};
} // namespace

//==============================================================================
bool HandlerCall::announcesValuesChanged() const noexcept
{
    // The flags travel in value as a double; casting back to int32 tests the bit, so a restart
    // carrying other flags as well still counts.
    return kind == Kind::restartComponent && (static_cast<int32>(value) & Vst::kParamValuesChanged) != 0;
}

bool HandlerCall::isFirstSynchronisationNotice() const noexcept
{
    // Only kParamValuesChanged on its own, and only from a thread other than the host's, counts as
    // this notice.
    return kind == Kind::restartComponent && ! fromHostThread && static_cast<int32>(value) == Vst::kParamValuesChanged;
}

std::string HandlerCall::describe() const
{
    // Indexed by Kind's numeric value, so the order here has to follow the enum's.
    static const char* const names[] = { "beginEdit", "performEdit", "endEdit", "restartComponent", "setDirty", "other" };
    std::ostringstream text;
    text << names[static_cast<int>(kind)] << " id " << parameterId << " value " << value
         << (fromHostThread ? " on the host's thread" : " from another thread")
         << (hostInside ? ", host inside a call into the module" : "")
         << (afterRelease ? ", after the host began to tear the instance down" : "")
         << (whileDisconnecting ? ", inside disconnect" : "")
         << (wouldHang ? ", would hang: the instance's process lock held by the calling thread or past the deadline" : "")
         << (afterTerminate ? ", after the controller was terminated" : "")
         << " (instance " << instance << ")";
    return text.str();
}

//==============================================================================
namespace
{
// Every handler call of a host, in arrival order.
struct CallLog
{
    std::mutex lock;
    // Notified after each append; waitForCall waits on it.
    std::condition_variable added;
    std::vector<HandlerCall> calls;
};

// Ardour 7.3's per-plug-in process lock: held by the host's thread while it hands a preset
// to the component and the controller, and taken by its restartComponent. A thread that
// asks for it while holding it would wait forever there; here it is refused at once, and a
// wait on another thread ends at a deadline, so that the test reports the hang instead of
// hanging.
class ProcessLock
{
public:
    // Waits until no thread holds the lock, then records the caller as owner so holdForRestart can
    // tell a call from the holder itself.
    void hold()
    {
        std::unique_lock<std::mutex> guard(lock);
        letGo.wait(guard, [this] { return ! held; });
        held = true;
        owner = std::this_thread::get_id();
    }

    void release()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            held = false;
            owner = {};
        }
        letGo.notify_all();
    }

    // Holds the lock when it could be taken: false when the calling thread holds it already
    // or another one kept it past the deadline.
    bool holdForRestart()
    {
        std::unique_lock<std::mutex> guard(lock);
        // In a host that blocks, the holder asking again would wait forever; refusing here lets
        // the call be recorded as one that would hang.
        if (held && owner == std::this_thread::get_id())
            return false;
        // Another thread keeping it for five seconds counts as a hang too.
        if (! letGo.wait_for(guard, std::chrono::seconds(5), [this] { return ! held; }))
            return false;
        held = true;
        owner = std::this_thread::get_id();
        return true;
    }

private:
    std::mutex lock;
    std::condition_variable letGo;
    bool held = false;
    std::thread::id owner;
};
} // namespace

// A host that hands a call from another thread over to its own thread and waits there
// until that thread gets to it.
class HeldCalls
{
public:
    // Once enabled, holding stays on for the host's life; limit caps each wait.
    void enable(std::chrono::milliseconds limitForTests)
    {
        const std::lock_guard<std::mutex> guard(lock);
        limit = limitForTests;
        enabled = true;
    }

    // On the calling thread, when it is not the host's.
    void holdHere()
    {
        // Returns at once while disabled. A waiter records the serve count it started under and
        // leaves on the next serve or after limit, so a serve that came before the wait does not
        // release it.
        std::unique_lock<std::mutex> guard(lock);
        if (! enabled)
            return;
        ++waiting;
        changed.notify_all();
        const auto generation = served;
        changed.wait_for(guard, limit, [&] { return served != generation; });
        --waiting;
    }

    // True once some caller is parked in holdHere before the deadline.
    bool waitForOne(std::chrono::milliseconds deadline)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, deadline, [this] { return waiting > 0; });
    }

    // One serve releases every caller waiting at that moment.
    void serve()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            ++served;
        }
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool enabled = false;
    std::chrono::milliseconds limit { 0 };
    int waiting = 0;
    std::uint64_t served = 0;
};

// Records every call with its thread and the host's state at that moment.
class CallRecorder final : public Vst::IComponentHandler, public Vst::IComponentHandler2
{
public:
    CallRecorder(DirectHost& h, std::thread::id hostThreadId, int instanceNumber, CallLog& logTo, HeldCalls& heldCalls)
        : host(h), hostThread(hostThreadId), instance(instanceNumber), log(logTo), handedOver(heldCalls)
    {
    }

    HOST_OWNED_REFCOUNT

    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (sameIid(requested, FUnknown_iid) || sameIid(requested, Vst::IComponentHandler_iid))
        {
            *obj = static_cast<Vst::IComponentHandler*>(this);
            return kResultOk;
        }
        if (sameIid(requested, Vst::IComponentHandler2_iid))
        {
            *obj = static_cast<Vst::IComponentHandler2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return record(HandlerCall::Kind::beginEdit, id, 0.0); }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        // Edits count toward editsSinceRestore only in the lock-around-restores mode.
        if (lockingAroundRestores.load())
            ++editsHeard;
        return record(HandlerCall::Kind::performEdit, id, value);
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) override { return record(HandlerCall::Kind::endEdit, id, 0.0); }
    // Outside that mode the call is only recorded. Inside it the call takes the process lock
    // first; when that is refused the call is recorded with wouldHang and nothing is answered.
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        if (! lockingAroundRestores.load())
            return record(HandlerCall::Kind::restartComponent, 0, static_cast<double>(flags));

        const bool held = processLock.holdForRestart();
        // Answered before it is recorded, so that a test that waits for the call sees the answer.
        if (held && (flags & Vst::kParamValuesChanged) != 0 && ! released.load())
        {
            // Under noticeLock so the mode switch cannot clear the answer while it runs.
            const std::lock_guard<std::mutex> guard(noticeLock);
            if (valuesChanged)
                valuesChanged();
        }
        const auto result = record(HandlerCall::Kind::restartComponent, 0, static_cast<double>(flags), ! held);
        if (held)
            processLock.release();
        return result;
    }
    tresult PLUGIN_API setDirty(TBool state) override { return record(HandlerCall::Kind::setDirty, 0, state); }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return record(HandlerCall::Kind::other, 0, 0.0); }
    tresult PLUGIN_API startGroupEdit() override { return record(HandlerCall::Kind::other, 0, 0.0); }
    tresult PLUGIN_API finishGroupEdit() override { return record(HandlerCall::Kind::other, 0, 0.0); }

    // Set once the host begins to let the instance go, by letGo or remove.
    std::atomic<bool> released { false };
    // True only while letGo runs disconnect.
    std::atomic<bool> disconnecting { false };
    // Set after the controller's terminate returns.
    std::atomic<bool> terminated { false };
    std::atomic<bool> lockingAroundRestores { false };
    ProcessLock processLock;
    // The host's answer to kParamValuesChanged while it restores as Ardour 7.3 does; set
    // and cleared by the instance, which goes before this handler does.
    std::mutex noticeLock;
    std::function<void()> valuesChanged;
    // Edits and noticed changes since the last restore in the lock-around-restores mode.
    std::atomic<int> editsHeard { 0 };

    int number() const noexcept { return instance; }

private:
    // terminated is read before a held call waits, so afterTerminate tells when the call began;
    // hostInside, afterRelease and whileDisconnecting are read after the wait, when the host's
    // thread would get to the call. Each call is answered kResultOk.
    tresult record(HandlerCall::Kind kind, Vst::ParamID id, double value, bool wouldHang = false)
    {
        const bool fromHostThread = std::this_thread::get_id() == hostThread;
        const bool startedAfterTerminate = terminated.load();
        if (! fromHostThread)
            handedOver.holdHere();
        HandlerCall call;
        call.afterTerminate = startedAfterTerminate;
        call.kind = kind;
        call.parameterId = id;
        call.value = value;
        call.fromHostThread = fromHostThread;
        call.hostInside = host.insideDepth.load() > 0;
        call.afterRelease = released.load();
        call.whileDisconnecting = disconnecting.load();
        call.wouldHang = wouldHang;
        call.instance = instance;
        {
            const std::lock_guard<std::mutex> guard(log.lock);
            log.calls.push_back(call);
        }
        log.added.notify_all();
        return kResultOk;
    }

    DirectHost& host;
    const std::thread::id hostThread;
    const int instance;
    CallLog& log;
    HeldCalls& handedOver;
};

//==============================================================================
struct DirectHost::Impl
{
    void* library = nullptr;
    using ExitFunction = bool (*)();
    // Null whenever ModuleExit must not be called: not found, entry refused, or already called.
    ExitFunction moduleExit = nullptr;
    IPluginFactory* factory = nullptr;
    // The first class the factory lists as an audio effect.
    TUID effectClass {};
    HostApplication application;

    CallLog log;
    HeldCalls held;
    HostRunLoop runLoop;
    // Kept until the host goes: a late call from the module must still find its handler.
    std::vector<std::unique_ptr<CallRecorder>> recorders;
};

struct DirectHost::Instance::Parts
{
    Owned<Vst::IComponent> component;
    Owned<Vst::IEditController> controller;
    Owned<Vst::IAudioProcessor> processor;
    Owned<Vst::IConnectionPoint> componentPoint, controllerPoint;
    Owned<IPlugView> editor;
    CallRecorder* recorder = nullptr;
    // Titles with their ids in the controller's order; idOf and nameOf scan it linearly, and a
    // repeated title finds its first entry.
    std::vector<std::pair<std::string, Vst::ParamID>> parameters;
    std::map<std::string, double> defaults;  // ParameterInfo::defaultNormalizedValue
    // Automation and queued changes for the next block only; process clears it after each block.
    ParameterChanges pendingAutomation;
    // State of the noise generator, kept across calls so each block gets new samples.
    std::uint32_t noise = 1;
    // Whether setActive(true) has run, so teardown and a new setup deactivate only what is active.
    bool active = false;
};

// Marks the host as inside a call into the module for its lifetime.
class InsideCall
{
public:
    // A depth, not a flag, so nested spans (readBackCache and synchroniseStates open their own
    // inside a restore) keep the host inside until the outermost one ends.
    explicit InsideCall(DirectHost& h) : host(h) { ++host.insideDepth; }
    ~InsideCall() { --host.insideDepth; }
    InsideCall(const InsideCall&) = delete;
    InsideCall& operator=(const InsideCall&) = delete;

private:
    DirectHost& host;
};

DirectHost::DirectHost(const juce::File& bundle) : DirectHost(bundle, Options {}) {}

// Any failure leaves its reason in loadError, and create then returns nullptr. The binary is
// looked up as Contents/x86_64-linux/<bundle name without extension>.so.
DirectHost::DirectHost(const juce::File& bundle, Options options) : impl(std::make_unique<Impl>())
{
    if (options.lendRunLoop)
        impl->application.runLoop = &impl->runLoop;
    const auto binary = bundle.getChildFile("Contents").getChildFile("x86_64-linux")
                            .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
    // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps the
    // module's symbols out of lookups made for other libraries.
    impl->library = dlopen(binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (impl->library == nullptr)
    {
        loadError = "cannot load " + binary.getFullPathName().toStdString() + ": " + dlerror();
        return;
    }

    using EntryFunction = bool (*)(void*);
    using FactoryFunction = IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFunction>(dlsym(impl->library, "ModuleEntry"));
    impl->moduleExit = reinterpret_cast<Impl::ExitFunction>(dlsym(impl->library, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(impl->library, "GetPluginFactory"));
    if (entry == nullptr || impl->moduleExit == nullptr || getFactory == nullptr || ! entry(impl->library))
    {
        // ModuleExit is not called for a module whose entry points are missing or whose
        // ModuleEntry failed.
        impl->moduleExit = nullptr;
        loadError = "the module lacks its entry points or refused ModuleEntry";
        return;
    }

    impl->factory = getFactory();
    if (impl->factory == nullptr)
    {
        loadError = "GetPluginFactory returned nothing";
        return;
    }
    // Factories that offer IPluginFactory3 get the host context; the queried reference is released
    // at once.
    if (auto* factory3 = query<IPluginFactory3>(impl->factory, IPluginFactory3_iid))
    {
        factory3->setHostContext(&impl->application);
        factory3->release();
    }

    // The first class in the audio effect category wins; later ones are ignored.
    for (int32 i = 0; i < impl->factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (impl->factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy(impl->effectClass, info.cid, sizeof(TUID));
            return;
        }
    }
    loadError = "the module has no audio effect class";
}

DirectHost::~DirectHost()
{
    // A module thread still calling a handler would find it: the recorders go last.
    unload();
}

// Returns only the time spent in ModuleExit. Each pointer is nulled after use, so a second call
// does nothing and returns about zero.
std::chrono::milliseconds DirectHost::unload()
{
    // The host context goes with this host, whatever its count says: the factory may outlive
    // it in a process where JUCE's hosting loaded the same module.
    if (auto* factory3 = query<IPluginFactory3>(impl->factory, IPluginFactory3_iid))
    {
        factory3->setHostContext(nullptr);
        factory3->release();
    }
    if (impl->factory != nullptr)
        impl->factory->release();
    impl->factory = nullptr;
    const auto start = std::chrono::steady_clock::now();
    if (impl->moduleExit != nullptr)
        impl->moduleExit();
    impl->moduleExit = nullptr;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (impl->library != nullptr)
        dlclose(impl->library);
    impl->library = nullptr;
    return took;
}

void DirectHost::holdCallsFromOtherThreads(std::chrono::milliseconds limit)
{
    impl->held.enable(limit);
}

bool DirectHost::waitForHeldCall(std::chrono::milliseconds deadline) const
{
    return impl->held.waitForOne(deadline);
}

void DirectHost::serveHeldCalls()
{
    impl->held.serve();
}

void DirectHost::serveRunLoopTimers()
{
    // The host's idle loop, not a call of its into the module's interfaces.
    impl->runLoop.serve();
}

int DirectHost::registeredTimers() const
{
    return impl->runLoop.count();
}

// A copy taken under the log's lock.
std::vector<HandlerCall> DirectHost::calls() const
{
    const std::lock_guard<std::mutex> guard(impl->log.lock);
    return impl->log.calls;
}

// Scans the log from index from for a call that wanted accepts; next keeps its place between
// predicate calls, so no entry is tested twice. Without serveRunLoop it is a plain timed wait.
bool DirectHost::waitForCall(std::size_t from, const std::function<bool(const HandlerCall&)>& wanted,
                             std::chrono::milliseconds deadline, const std::function<void()>& serveRunLoop) const
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::size_t next = from;
    const auto arrived = [&] {
        for (; next < impl->log.calls.size(); ++next)
            if (wanted(impl->log.calls[next]))
                return true;
        return false;
    };
    std::unique_lock<std::mutex> guard(impl->log.lock);
    if (! serveRunLoop)
        return impl->log.added.wait_until(guard, end, arrived);

    // What the run loop dispatches may call the handler, which records under the log's lock.
    while (! arrived())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Served with the lock dropped; each round then waits up to 5 ms for a new call before
        // serving again, until the deadline.
        guard.unlock();
        serveRunLoop();
        guard.lock();
        impl->log.added.wait_for(guard, std::chrono::milliseconds(5), arrived);
    }
    return true;
}

std::unique_ptr<DirectHost::Instance> DirectHost::create()
{
    return create(false);
}

std::unique_ptr<DirectHost::Instance> DirectHost::createAsArdour73()
{
    return create(true);
}

// The whole build counts as inside a call, so anything the module sends while building is recorded
// with the host inside. On failure the parts made so far are released as parts goes out of scope,
// and the set loadError stops later creates too.
std::unique_ptr<DirectHost::Instance> DirectHost::create(bool asArdour73)
{
    if (! loadError.empty())
        return nullptr;

    const InsideCall inside(*this);
    auto parts = std::make_unique<Instance::Parts>();

    void* object = nullptr;
    if (impl->factory->createInstance(impl->effectClass, Vst::IComponent_iid, &object) != kResultOk || object == nullptr)
    {
        loadError = "the factory refused the component";
        return nullptr;
    }
    parts->component.reset(static_cast<Vst::IComponent*>(object));
    if (parts->component->initialize(&impl->application) != kResultOk)
    {
        loadError = "the component refused initialize";
        return nullptr;
    }

    TUID controllerClass {};
    object = nullptr;
    if (parts->component->getControllerClassId(controllerClass) != kResultOk
        || impl->factory->createInstance(controllerClass, Vst::IEditController_iid, &object) != kResultOk
        || object == nullptr)
    {
        loadError = "no separate edit controller";
        // The component was initialised, so it is terminated before release.
        parts->component->terminate();
        return nullptr;
    }
    parts->controller.reset(static_cast<Vst::IEditController*>(object));
    parts->controller->initialize(&impl->application);

    parts->componentPoint.reset(query<Vst::IConnectionPoint>(parts->component.get(), Vst::IConnectionPoint_iid));
    parts->controllerPoint.reset(query<Vst::IConnectionPoint>(parts->controller.get(), Vst::IConnectionPoint_iid));
    // Connected both ways only when both sides offer a connection point.
    if (parts->componentPoint.get() != nullptr && parts->controllerPoint.get() != nullptr)
    {
        parts->componentPoint->connect(parts->controllerPoint.get());
        parts->controllerPoint->connect(parts->componentPoint.get());
    }

    const auto number = static_cast<int>(impl->recorders.size());
    // The recorder's number is its index among all instances this host built; the creating thread
    // becomes the host's thread for it.
    impl->recorders.push_back(std::make_unique<CallRecorder>(*this, std::this_thread::get_id(), number, impl->log, impl->held));
    parts->recorder = impl->recorders.back().get();
    // Set before the parameter list is read, so calls made from here on are recorded.
    parts->controller->setComponentHandler(parts->recorder);

    for (int32 i = 0; i < parts->controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (parts->controller->getParameterInfo(i, info) == kResultOk)
        {
            parts->parameters.emplace_back(toUtf8(info.title), info.id);
            // Keyed by title; a repeated title keeps the last default.
            parts->defaults[toUtf8(info.title)] = info.defaultNormalizedValue;
        }
    }

    parts->processor.reset(query<Vst::IAudioProcessor>(parts->component.get(), Vst::IAudioProcessor_iid));
    if (parts->processor.get() == nullptr)
    {
        loadError = "the component has no audio processor";
        return nullptr;
    }
    // Every input bus is activated, but only output bus 0.
    for (int32 bus = 0; bus < parts->component->getBusCount(Vst::kAudio, Vst::kInput); ++bus)
        parts->component->activateBus(Vst::kAudio, Vst::kInput, bus, true);
    parts->component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);

    // Realtime, 32-bit floats, at most 512 samples a block, 48 kHz.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
    parts->processor->setupProcessing(setup);
    parts->component->setActive(true);
    parts->processor->setProcessing(true);
    parts->active = true;

    std::unique_ptr<Instance> instance(new Instance(*this, std::move(parts)));
    // The lock-around-restores mode starts from a cache of defaults and skips the round trip
    // below.
    if (asArdour73)
    {
        instance->startAsArdour73();
        return instance;
    }
    // The controller learns the component's state, as hosts do right after creation.
    instance->setState(instance->getState());
    return instance;
}

//==============================================================================
DirectHost::Instance::Instance(DirectHost& h, std::unique_ptr<Parts> p) : host(h), parts(std::move(p)) {}

DirectHost::Instance::~Instance()
{
    letGo(true, nullptr);
}

namespace
{
double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// Order matters: the notice answer is switched off first; the editor goes; processing stops;
// released is set before disconnect, so anything sent from then counts as after release; after the
// pause the handler is detached, the controller and then the component terminated, and the
// interfaces released, component last. parts is reset, so a second call returns at once.
void DirectHost::Instance::letGo(bool disconnectFirst, TearDownTimes* times)
{
    if (parts == nullptr)
        return;
    TearDownTimes ignored;
    // times may be null; the timings then land in a local and are dropped.
    auto& took = times != nullptr ? *times : ignored;
    modelArdour73(false);
    const InsideCall inside(host);
    if (parts->editor.get() != nullptr)
        parts->editor.reset();
    if (parts->active)
    {
        parts->processor->setProcessing(false);
        parts->component->setActive(false);
    }

    parts->recorder->released = true;
    auto start = std::chrono::steady_clock::now();
    if (disconnectFirst && parts->componentPoint.get() != nullptr && parts->controllerPoint.get() != nullptr)
    {
        parts->recorder->disconnecting = true;
        parts->controllerPoint->disconnect(parts->componentPoint.get());
        parts->componentPoint->disconnect(parts->controllerPoint.get());
        parts->recorder->disconnecting = false;
    }
    took.disconnect = millisecondsSince(start);
    // During the pause the handler is still attached, so late calls from other threads are
    // recorded with released set.
    if (releasePauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(releasePauseMs));
    start = std::chrono::steady_clock::now();
    parts->controller->setComponentHandler(nullptr);
    parts->controller->terminate();
    parts->recorder->terminated = true;
    parts->component->terminate();
    took.terminate = millisecondsSince(start);

    start = std::chrono::steady_clock::now();
    parts->componentPoint.reset();
    parts->controllerPoint.reset();
    parts->processor.reset();
    parts->controller.reset();
    parts->component.reset();
    took.release = millisecondsSince(start);
    parts.reset();
}

// A null instance yields default-constructed times.
DirectHost::Instance::TearDownTimes DirectHost::Instance::tearDown(std::unique_ptr<Instance> instance,
                                                                  bool disconnectFirst)
{
    TearDownTimes times;
    if (instance != nullptr)
        instance->letGo(disconnectFirst, &times);
    return times;
}

// The component's result is ignored; a component that writes nothing gives an empty block.
juce::MemoryBlock DirectHost::Instance::getState()
{
    const InsideCall inside(host);
    StateStream stream;
    parts->component->getState(&stream);
    return stream.data;
}

// Returns whether the component took the bytes; controllerResult keeps the controller's answer.
bool DirectHost::Instance::setState(const juce::MemoryBlock& bytes)
{
    auto& recorder = *parts->recorder;
    if (! recorder.lockingAroundRestores.load())
    {
        bool accepted = false;
        {
            const InsideCall inside(host);
            StateStream forComponent(bytes, stateReadHoldMs);
            accepted = parts->component->setState(&forComponent) == kResultOk;

            // The controller takes what the component holds now.
            StateStream current;
            parts->component->getState(&current);
            // The controller gets the component's state after the restore, not the bytes handed
            // in, so after a refused state it learns what the component kept.
            StateStream forController(current.data, stateReadHoldMs);
            controllerResult = parts->controller->setComponentState(&forController);
        }
        // Runs after the inside span closes but opens its own; nothing is queued for the next
        // block here.
        readBackCache(false);
        return accepted;
    }

    // Ardour 7.3's VST3PI::load_state, under VST3Plugin::load_preset's process lock. What
    // earlier notices queued goes first: a later point of a parameter's queue wins.
    takeNoticedChanges();
    bool accepted = false;
    {
        const InsideCall inside(host);
        recorder.processLock.hold();
        StateStream forComponent(bytes, stateReadHoldMs);
        accepted = parts->component->setState(&forComponent) == kResultOk;
        // Here the controller gets the same bytes as the component; only when it refuses is it
        // resynchronised from the component, and if that fails too nothing is read back.
        StateStream forController(bytes, stateReadHoldMs);
        controllerResult = parts->controller->setComponentState(&forController);
        const bool synced = controllerResult == kResultOk || synchroniseStates();
        if (synced)
            readBackCache(true);
        recorder.processLock.release();
    }
    // Plugin::load_preset: the preset counts as unchanged from here on.
    recorder.editsHeard = 0;
    return accepted;
}

// Compares exact doubles with the cache and counts each parameter that differs or has no entry
// yet, so the first call on an empty cache counts all of them. With queueing on, each change
// becomes a point at offset 0 for the next block.
int DirectHost::Instance::readBackCache(bool queueChangesForNextBlock)
{
    const InsideCall inside(host);
    int changed = 0;
    const std::lock_guard<std::mutex> guard(cacheLock);
    for (const auto& [name, id] : parts->parameters)
    {
        const auto value = parts->controller->getParamNormalized(id);
        const auto known = cache.find(name);
        if (known != cache.end() && known->second == value)
            continue;
        ++changed;
        cache[name] = value;
        if (queueChangesForNextBlock)
        {
            int32 index = 0;
            int32 point = 0;
            parts->pendingAutomation.addParameterData(id, index)->addPoint(0, value, point);
        }
    }
    return changed;
}

// Calls getParamNormalized on the notice's thread under cacheLock; changes go to noticedChanges,
// not the block queue, and the next process or restore moves them over. Each changed parameter
// adds one to editsHeard.
void DirectHost::Instance::valuesChangedNotice()
{
    // On the thread that sent it, as Ardour 7.3's VST3PI::update_shadow_data; the host's
    // blocks take the changes from the cache's queue under the same lock.
    int changed = 0;
    {
        const std::lock_guard<std::mutex> guard(cacheLock);
        for (const auto& [name, id] : parts->parameters)
        {
            const auto value = parts->controller->getParamNormalized(id);
            if (const auto known = cache.find(name); known != cache.end() && known->second == value)
                continue;
            ++changed;
            cache[name] = value;
            noticedChanges.emplace_back(id, value);
        }
    }
    parts->recorder->editsHeard += changed;
}

// The component's state goes to the controller without a read stall; false when the component will
// not give its state or the controller refuses it.
bool DirectHost::Instance::synchroniseStates()
{
    const InsideCall inside(host);
    StateStream current;
    if (parts->component->getState(&current) != kResultTrue)
        return false;
    StateStream forController(current.data, 0);
    return parts->controller->setComponentState(&forController) == kResultOk;
}

// Seeding the cache with defaults makes the first notice report each parameter whose value differs
// from its default.
void DirectHost::Instance::startAsArdour73()
{
    modelArdour73(true);
    {
        const std::lock_guard<std::mutex> guard(cacheLock);
        cache = parts->defaults;
    }
    // VST3PI's constructor: its answer does not matter, and nothing is read back.
    synchroniseStates();
}

// Each change goes in at offset 0 after any point already queued for its parameter, so it comes
// later in that parameter's queue.
void DirectHost::Instance::takeNoticedChanges()
{
    const std::lock_guard<std::mutex> guard(cacheLock);
    for (const auto& [id, value] : noticedChanges)
    {
        int32 index = 0;
        int32 point = 0;
        parts->pendingAutomation.addParameterData(id, index)->addPoint(0, value, point);
    }
    noticedChanges.clear();
}

std::map<std::string, double> DirectHost::Instance::cachedValues() const
{
    const std::lock_guard<std::mutex> guard(cacheLock);
    return cache;
}

// An unknown name asks for kNoParamId.
double DirectHost::Instance::controllerValue(const std::string& name)
{
    const InsideCall inside(host);
    return parts->controller->getParamNormalized(idOf(name));
}

// The controller's result is ignored: if it writes nothing, the value comes back as -1.0.
double DirectHost::Instance::normalisedFor(const std::string& name, const std::string& text)
{
    const InsideCall inside(host);
    Vst::String128 string {};
    toString128(text, string);
    Vst::ParamValue value = -1.0;
    parts->controller->getParamValueByString(idOf(name), string, value);
    return value;
}

std::string DirectHost::Instance::textOf(const std::string& name, double normalised)
{
    const InsideCall inside(host);
    Vst::String128 string {};
    parts->controller->getParamStringByValue(idOf(name), normalised, string);
    return toUtf8(string);
}

// Sets the controller directly, with no begin, perform or end edit, and stores the requested value
// in the cache rather than what the controller reads back.
void DirectHost::Instance::edit(const std::string& name, const std::string& text)
{
    const auto value = normalisedFor(name, text);
    const InsideCall inside(host);
    parts->controller->setParamNormalized(idOf(name), value);
    const std::lock_guard<std::mutex> guard(cacheLock);
    cache[name] = value;
}

// Touches neither controller nor component: the value waits for the next block at offset 0, while
// the cache shows it at once.
void DirectHost::Instance::automate(const std::string& name, const std::string& text)
{
    const auto value = normalisedFor(name, text);
    int32 index = 0;
    int32 point = 0;
    parts->pendingAutomation.addParameterData(idOf(name), index)->addPoint(0, value, point);
    const std::lock_guard<std::mutex> guard(cacheLock);
    cache[name] = value;
}

// Channels: two per input bus, at least one bus even if the component reports none, plus two for
// the single output bus. The returned list gathers each output point of each block in order.
std::vector<OutputChange> DirectHost::Instance::process(int blocks, int blockSize)
{
    std::vector<OutputChange> reported;
    const int inputBuses = std::max<int32>(1, parts->component->getBusCount(Vst::kAudio, Vst::kInput));
    std::vector<std::vector<float>> channelData(static_cast<std::size_t>(2 * inputBuses + 2),
                                                std::vector<float>(static_cast<std::size_t>(blockSize)));
    std::vector<float*> pointers;
    for (auto& channel : channelData)
        pointers.push_back(channel.data());
    std::vector<Vst::AudioBusBuffers> inputs(static_cast<std::size_t>(inputBuses));
    for (int bus = 0; bus < inputBuses; ++bus)
    {
        inputs[static_cast<std::size_t>(bus)].numChannels = 2;
        inputs[static_cast<std::size_t>(bus)].channelBuffers32 = pointers.data() + 2 * bus;
    }
    Vst::AudioBusBuffers output;
    output.numChannels = 2;
    output.channelBuffers32 = pointers.data() + 2 * inputBuses;

    auto& noise = parts->noise;
    for (int block = 0; block < blocks; ++block)
    {
        for (int channel = 0; channel < 2 * inputBuses; ++channel)
            for (auto& sample : channelData[static_cast<std::size_t>(channel)])
            {
                // A linear congruential step; noise >> 8 keeps 24 bits, 0 to 16777215, and
                // dividing by 8388608 gives [0, 2), so samples fall in [-0.25, 0.25).
                noise = noise * 1664525u + 1013904223u;
                sample = 0.25f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
            }

        // Changes noticed since the last block are queued ahead of this one.
        takeNoticedChanges();
        ParameterChanges outputChanges;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = inputBuses;
        data.numOutputs = 1;
        data.inputs = inputs.data();
        data.outputs = &output;
        data.inputParameterChanges = &parts->pendingAutomation;
        data.outputParameterChanges = &outputChanges;
        {
            const InsideCall inside(host);
            parts->processor->process(data);
        }
        // Queued points reach one block only.
        parts->pendingAutomation.queues.clear();

        // Output changes are written back to controller and cache as a host would; nameOf turns an
        // unknown id into its number, which then becomes a cache key.
        for (const auto& queue : outputChanges.queues)
            for (const auto& point : queue->points)
            {
                reported.push_back({ queue->id, point.second });
                const InsideCall inside(host);
                parts->controller->setParamNormalized(queue->id, point.second);
                const std::lock_guard<std::mutex> guard(cacheLock);
                cache[nameOf(queue->id)] = point.second;
            }
    }
    return reported;
}

// Replacing an editor releases the old one; false when the controller offers none.
bool DirectHost::Instance::openEditor()
{
    const InsideCall inside(host);
    parts->editor.reset(parts->controller->createView(Vst::ViewType::kEditor));
    return parts->editor.get() != nullptr;
}

void DirectHost::Instance::closeEditor()
{
    const InsideCall inside(host);
    parts->editor.reset();
}

// Opens an editor first when none is open; parent is an X11 window id passed through as a pointer.
bool DirectHost::Instance::attachEditor(std::uint64_t parent, IPlugFrame& frame)
{
    if (parts->editor.get() == nullptr && !openEditor())
        return false;
    const InsideCall inside(host);
    parts->editor->setFrame(&frame);
    return parts->editor->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID)
        == kResultTrue;
}

// Does nothing without an editor; otherwise the view is told it was removed, its frame cleared,
// then released.
void DirectHost::Instance::detachEditor()
{
    if (parts->editor.get() == nullptr)
        return;
    const InsideCall inside(host);
    parts->editor->removed();
    parts->editor->setFrame(nullptr);
    parts->editor.reset();
}

// Switched under noticeLock so a restartComponent answer sees either the old or the new setting in
// full. The answer captures this, so letGo clears it before the instance goes.
void DirectHost::Instance::modelArdour73(bool on) noexcept
{
    auto& recorder = *parts->recorder;
    const std::lock_guard<std::mutex> guard(recorder.noticeLock);
    recorder.lockingAroundRestores = on;
    if (on)
        recorder.valuesChanged = [this] { valuesChangedNotice(); };
    else
        recorder.valuesChanged = nullptr;
}

bool DirectHost::Instance::controllerTookLastState() const noexcept
{
    return controllerResult == kResultOk;
}

int DirectHost::Instance::editsSinceRestore() const noexcept
{
    return parts->recorder->editsHeard.load();
}

// Marks the instance released, then waits tearDownMs before tearing it down with disconnect first;
// calls in that gap are recorded as after release with the host not inside.
void DirectHost::Instance::remove(std::unique_ptr<Instance> instance, int tearDownMs)
{
    if (instance == nullptr)
        return;
    instance->parts->recorder->released = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(tearDownMs));
    instance.reset();
}

int DirectHost::Instance::number() const noexcept
{
    return parts->recorder->number();
}

std::uint32_t DirectHost::Instance::latency()
{
    const InsideCall inside(host);
    return parts->processor->getLatencySamples();
}

// Deactivates when active, sets up at the new rate with 512-sample blocks, and returns the latency
// before and after reactivation.
std::pair<std::uint32_t, std::uint32_t> DirectHost::Instance::setUpProcessingAt(double sampleRate)
{
    const InsideCall inside(host);
    if (parts->active)
    {
        parts->processor->setProcessing(false);
        parts->component->setActive(false);
    }
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, sampleRate };
    parts->processor->setupProcessing(setup);
    const auto beforeActivation = parts->processor->getLatencySamples();
    parts->component->setActive(true);
    parts->processor->setProcessing(true);
    parts->active = true;
    return { beforeActivation, parts->processor->getLatencySamples() };
}

// An unknown name gives kNoParamId; a repeated title finds its first id.
std::uint32_t DirectHost::Instance::idOf(const std::string& name) const
{
    for (const auto& [parameterName, id] : parts->parameters)
        if (parameterName == name)
            return id;
    return Vst::kNoParamId;
}

// An unknown id comes back as its decimal number.
std::string DirectHost::Instance::nameOf(std::uint32_t id) const
{
    for (const auto& [parameterName, parameterId] : parts->parameters)
        if (parameterId == id)
            return parameterName;
    return std::to_string(id);
}
} // namespace vantor::hosttest
