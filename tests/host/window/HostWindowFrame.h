#pragma once

// A host's window for a module's view on the X server, the frame the view gets and the run
// loop that frame hands the module, for tests that drive the host of the tests' own
// (DirectHost).

#include <juce_gui_basics/juce_gui_basics.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/gui/iplugview.h>
#pragma GCC diagnostic pop

#include <poll.h>

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

// COM interfaces are released, never deleted through a base pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace vantor::hosttest
{
// The SDK's names unqualified here alone.
namespace windowframe
{
using namespace Steinberg;

// A run loop that records the descriptors each handler asks it to watch. It services them
// only when asked to (serve).
class RecordingRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        watched[handler].insert(fd);
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        watched.erase(handler);
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler*, Linux::TimerInterval) override { return kResultTrue; }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override { return kResultTrue; }

    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

    // Dispatches what waits on the watched descriptors, as a host's run loop does on its
    // thread; that makes this thread the module's message thread.
    void serve()
    {
        std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> ready;
        for (const auto& [handler, descriptors] : watched)
            for (const auto descriptor : descriptors)
            {
                pollfd waiting { descriptor, POLLIN, 0 };
                if (poll(&waiting, 1, 0) > 0)
                    ready.emplace_back(handler, descriptor);
            }
        // A handler may register its descriptors anew from inside.
        for (const auto& [handler, descriptor] : ready)
            handler->onFDIsSet(descriptor);
    }

    std::size_t descriptorsWatched() const
    {
        std::size_t count = 0;
        for (const auto& [handler, descriptors] : watched)
            count += descriptors.size();
        return count;
    }

private:
    std::map<Linux::IEventHandler*, std::set<Linux::FileDescriptor>> watched;
};

// A host window's frame: it answers the module with the run loop it was given and takes
// every size the module asks for.
class Frame final : public IPlugFrame
{
public:
    explicit Frame(Linux::IRunLoop& loop) : runLoop(loop) {}

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize(newSize) : kInvalidArgument;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
    tresult PLUGIN_API queryInterface(const TUID requested, void** obj) override
    {
        if (std::memcmp(requested, Linux::IRunLoop::iid, sizeof(TUID)) == 0)
        {
            *obj = &runLoop;
            return kResultTrue;
        }
        if (std::memcmp(requested, IPlugFrame::iid, sizeof(TUID)) == 0 || std::memcmp(requested, FUnknown::iid, sizeof(TUID)) == 0)
        {
            *obj = this;
            return kResultTrue;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    Linux::IRunLoop& runLoop;
};

// An empty top-level window of the host, on the X server, for a module's view to go into.
class ParentWindow
{
public:
    explicit ParentWindow(juce::Point<int> topLeft)
    {
        component.setBounds({ topLeft.x, topLeft.y, 1120, 500 });
        component.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        component.setVisible(true);
    }

    juce::uint64 id() const
    {
        return static_cast<juce::uint64>(reinterpret_cast<juce::pointer_sized_uint>(component.getPeer()->getNativeHandle()));
    }

private:
    juce::Component component;
};
} // namespace windowframe

using windowframe::Frame;
using windowframe::ParentWindow;
using windowframe::RecordingRunLoop;
} // namespace vantor::hosttest

#pragma GCC diagnostic pop
