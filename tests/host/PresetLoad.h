#pragma once

// Another instance's state loaded the way Ardour 7.3 loads a preset: the host holds the
// plug-in's process lock while it hands the state to the component and the controller, and
// its restartComponent takes the same lock. A restart sent from inside setComponentState
// would never return there. The module must send none from inside, and the host must still
// hear kParamValuesChanged once the call has returned, and read back the source's values.

#include "DirectHost.h"
#include "HostFixture.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vantor::hosttest::presetload
{
// Generous: the notice waits only for the module's message thread.
constexpr std::chrono::milliseconds noticeDeadline { 10000 };

// Track 1's settings as the host saves them, and the values its host shows.
struct Source
{
    juce::MemoryBlock preset;
    std::map<std::string, double> values;
};

inline Source saveSource(DirectHost& host, bool editValues)
{
    static const std::pair<const char*, const char*> edits[] {
        { "Knee", "9" },           { "LowBandFrequency", "180" }, { "HighBandFrequency", "3100" },
        { "MidBandAboveThreshold", "-18" }, { "HighBandAboveRatio", "3" }, { "OutputGain", "4" },
        { "MidBandSolo", "On" },
    };
    Source source;
    auto instance = host.create();
    EXPECT_NE(instance, nullptr) << host.error();
    if (instance == nullptr)
        return source;
    if (editValues)
    {
        for (const auto& [name, text] : edits)
            instance->edit(name, text);
        instance->process(2);
    }
    source.preset = instance->getState();
    for (const auto& [name, value] : instance->cachedValues())
        source.values[name] = instance->controllerValue(name);
    return source;
}

// kParamValuesChanged to `instance`'s handler, sent when its process lock could be taken.
inline std::function<bool(const HandlerCall&)> valuesChangedNoticeTo(int instance)
{
    return [instance](const HandlerCall& call) {
        return call.instance == instance && call.announcesValuesChanged() && ! call.wouldHang;
    };
}

// Track 2: a new instance, once the notice of its own first restore has come, so that a
// notice awaited afterwards can only be a later restore's.
inline std::unique_ptr<DirectHost::Instance> createTarget(DirectHost& host)
{
    auto target = host.create();
    EXPECT_NE(target, nullptr) << host.error();
    if (target != nullptr)
    {
        EXPECT_TRUE(host.waitForCall(0, valuesChangedNoticeTo(target->number()), noticeDeadline))
            << "the target's own first restore was never announced";
    }
    return target;
}

// Loads the source's preset into `target` `loads` times in a row, under the process lock;
// nothing may hit the lock from inside, the host reads back the source's values, and hears
// kParamValuesChanged after the last load returned. `serveRunLoop` services the run loop
// the host gave the module, when it gave one.
inline void loadAndExpectHeard(DirectHost& host, DirectHost::Instance& target, const Source& source, int loads,
                               const std::function<void()>& serveRunLoop = {})
{
    target.holdProcessLockAroundRestores(true);
    std::size_t beforeLastLoad = 0;
    for (int load = 0; load < loads; ++load)
    {
        beforeLastLoad = host.calls().size();
        EXPECT_TRUE(target.setState(source.preset));
    }
    EXPECT_EQ(target.cachedValues(), source.values) << "what the host read back when the load returned";

    EXPECT_TRUE(host.waitForCall(beforeLastLoad, valuesChangedNoticeTo(target.number()), noticeDeadline, serveRunLoop))
        << "no kParamValuesChanged reached the host after the load returned";
    for (const auto& [name, value] : source.values)
        EXPECT_EQ(target.controllerValue(name), value) << name << " after the notice";

    for (const auto& call : host.calls())
        EXPECT_FALSE(call.wouldHang) << call.describe();
    target.holdProcessLockAroundRestores(false);
}
} // namespace vantor::hosttest::presetload
