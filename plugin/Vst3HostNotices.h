#pragma once

// The module's VST3 client (JUCE's, compiled from a copy: cmake/JuceVst3ClientMends.cmake)
// includes this after the VST3 SDK's interfaces and JUCE's VST3 helpers: how a controller's
// notices (plugin/HostNotices.h) reach the host.

#include "plugin/HostNotices.h"

#include <memory>
#include <utility>

namespace Steinberg
{
DEF_CLASS_IID(Linux::ITimerHandler)
}

// Sends notices to the component handler the host gave the controller.
class ComponentHandlerNoticeTarget final : public HostNotices::Target
{
public:
    // JUCE's wrapper marks "set the dirty flag" with this bit beside restartComponent's flags.
    static constexpr Steinberg::int32 dirtyFlag = 1 << 16;

    explicit ComponentHandlerNoticeTarget(Steinberg::Vst::IComponentHandler* h) : handler(h) {}

    void send(Steinberg::int32 flags) override
    {
        if ((flags & dirtyFlag) != 0)
        {
            juce::VSTComSmartPtr<Steinberg::Vst::IComponentHandler2> withDirtyFlag;
            if (withDirtyFlag.loadFrom(handler.get()))
                withDirtyFlag->setDirty(true);
        }
        flags &= ~dirtyFlag;
        if (flags != 0)
            handler->restartComponent(flags);
    }

private:
    juce::VSTComSmartPtr<Steinberg::Vst::IComponentHandler> handler;
};

// A run loop that a host lends the module without an editor (IRunLoop from its host
// context, as the VST3 rules for Linux ask of it): its timer sends the notices on the host's
// own thread.
class HostRunLoopNotices
{
public:
    explicit HostRunLoopNotices(std::shared_ptr<HostNotices> n) : notices(std::move(n)) {}
    ~HostRunLoopNotices() { detach(); }
    HostRunLoopNotices(const HostRunLoopNotices&) = delete;
    HostRunLoopNotices& operator=(const HostRunLoopNotices&) = delete;

    // The host's thread, as it initialises the controller: takes a run loop from its context,
    // or from the context it gave the factory.
    void attach(Steinberg::FUnknown* context)
    {
        detach();
        juce::VSTComSmartPtr<Steinberg::Linux::IRunLoop> loop;
        if (! loop.loadFrom(context) && ! loop.loadFrom(factoryContext().get()))
            return;
        juce::VSTComSmartPtr<Timer> newTimer(new Timer(notices), false);
        if (loop->registerTimer(newTimer.get(), timerIntervalMs) != Steinberg::kResultOk)
            return;
        runLoop = loop;
        timer = newTimer;
        notices->useHostTimer(true);
    }

    // The host's thread, as it terminates the controller.
    void detach()
    {
        if (runLoop == nullptr)
            return;
        notices->useHostTimer(false);
        runLoop->unregisterTimer(timer.get());
        timer = nullptr;
        runLoop = nullptr;
    }

    // The context a host gave the factory (IPluginFactory3::setHostContext); held until the
    // factory goes.
    static juce::VSTComSmartPtr<Steinberg::FUnknown>& factoryContext()
    {
        static juce::VSTComSmartPtr<Steinberg::FUnknown> context;
        return context;
    }

private:
    static constexpr Steinberg::Linux::TimerInterval timerIntervalMs = 16;

    class Timer final : public Steinberg::Linux::ITimerHandler
    {
    public:
        explicit Timer(std::shared_ptr<HostNotices> n) : notices(std::move(n)) {}
        virtual ~Timer() = default;

        JUCE_DECLARE_VST3_COM_REF_METHODS

        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID targetIID, void** obj) override
        {
            return juce::testForMultiple(*this, targetIID, juce::UniqueBase<Steinberg::Linux::ITimerHandler> {},
                                         juce::UniqueBase<Steinberg::FUnknown> {})
                .extract(obj);
        }

        void PLUGIN_API onTimer() override { notices->sendPendingOnHostThread(); }

    private:
        std::atomic<int> refCount { 1 };
        std::shared_ptr<HostNotices> notices;
    };

    std::shared_ptr<HostNotices> notices;
    juce::VSTComSmartPtr<Steinberg::Linux::IRunLoop> runLoop;
    juce::VSTComSmartPtr<Timer> timer;
};
