#pragma once

// Another instance's state loaded the way Ardour 7.3 loads a preset
// (DirectHost::Instance::restoreAsArdour73): the host holds the plug-in's process lock while it
// hands the state to the component and the controller, its restartComponent takes the same
// lock, and it reads the values back inside the load only when the controller reports that it
// took them. Once the load has returned, every value change it hears is the user's edit. So
// the module must call nothing from inside, report success, and send nothing afterwards that
// changes a value or reaches an instance the host is tearing down.

#include "DirectHost.h"
#include "HostFixture.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace vantor::hosttest::presetload
{
// How long the host goes on after a load (processing, its run loop served) before it counts
// what it heard: far longer than the module's message thread needs to send a posted notice.
constexpr std::chrono::milliseconds listenAfterLoad { 400 };
// How long Ardour's insert takes to go once a removal began, before the plug-in is let go.
constexpr int tearDownMs = 50;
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

// Track 2: a new instance as Ardour 7.3 builds one, which starts from the parameters'
// defaults: once the module's notice of that first synchronisation came, the host shows the
// module's values (its start preset's).
inline std::unique_ptr<DirectHost::Instance> createTarget(DirectHost& host)
{
    const auto before = host.calls().size();
    auto target = host.createAsArdour73();
    EXPECT_NE(target, nullptr) << host.error();
    if (target == nullptr)
        return target;
    EXPECT_TRUE(host.waitForCall(before, valuesChangedNoticeTo(target->number()), noticeDeadline))
        << "the host never heard that a new instance's values are not the parameters' defaults";
    for (const auto& [name, value] : target->cachedValues())
        EXPECT_EQ(value, target->controllerValue(name)) << name << " as the host shows a new instance";
    return target;
}

// Loads the source's preset into `target`: the host holds the source's values when the load
// returns, because the controller said it took them.
inline void loadAndExpectSynced(DirectHost::Instance& target, const Source& source)
{
    EXPECT_TRUE(target.setState(source.preset));
    EXPECT_TRUE(target.controllerTookLastState()) << "setComponentState did not report kResultOk";
    EXPECT_EQ(target.cachedValues(), source.values) << "what the host read back when the load returned";
}

// The host plays on for a while (blocks, its run loop served when it gave one): nothing it
// hears changes a value or counts as an edit, and the controller still holds the source's.
inline void expectNothingHeardAfterLoad(DirectHost& host, DirectHost::Instance& target, const Source& source,
                                        const std::function<void()>& serveRunLoop = {})
{
    const auto beforeListening = host.calls().size();
    const auto until = std::chrono::steady_clock::now() + listenAfterLoad;
    while (std::chrono::steady_clock::now() < until)
    {
        target.process(1);
        if (serveRunLoop)
            serveRunLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto calls = host.calls();
    EXPECT_EQ(target.editsSinceRestore(), 0) << "value changes the host heard after the load returned";
    for (auto call = calls.begin() + static_cast<std::ptrdiff_t>(beforeListening); call != calls.end(); ++call)
        EXPECT_FALSE(call->instance == target.number() && call->announcesValuesChanged()) << call->describe();
    EXPECT_EQ(target.cachedValues(), source.values) << "what the host holds after the load";
    for (const auto& [name, value] : source.values)
        EXPECT_EQ(target.controllerValue(name), value) << name << " after the load";
}

// No call reached a handler from another thread while the host was inside the module, none
// once the host began to tear an instance down, and none hit a held process lock.
inline void expectNoOffendingCall(const DirectHost& host)
{
    for (const auto& call : host.calls())
        EXPECT_FALSE(call.isViolation()) << call.describe();
}
} // namespace vantor::hosttest::presetload
