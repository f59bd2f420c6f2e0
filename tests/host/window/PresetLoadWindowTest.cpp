// Another instance's state loaded as Ardour 7.3 loads a preset (PresetLoad.h), with the
// target's editor in a window of the host, on the run loop the host gave it. Attached there,
// the module takes the host's thread for its message thread: a notice JUCE would send at
// once from its message thread would again come from inside setComponentState.

#include "DirectHost.h"
#include "HostWindowFrame.h"
#include "PresetLoad.h"
#include "XInput.h"

#include <algorithm>

using namespace vantor::hosttest;
using namespace vantor::hosttest::presetload;

namespace
{
struct WindowLoadRow
{
    const char* name;
    bool closedBefore;  // the editor closed again before the load
    bool onHostThread;  // the module's message thread, which sends the notice, is the host's
};

const WindowLoadRow windowLoadRows[] {
    { "the editor on the host's run loop during the load", false, true },
    { "the editor on the host's run loop, closed before the load", true, false },
};
} // namespace

TEST(PresetLoadWithHostRunLoop, AnotherInstancesStateLoadsWithoutHangingAndIsHeard)
{
    if (const auto missing = missingWindowTestTools(); missing.isNotEmpty())
        GTEST_SKIP() << missing;

    for (const auto& row : windowLoadRows)
    {
        SCOPED_TRACE(row.name);
        DirectHost host(bundle());
        ASSERT_TRUE(host.error().empty()) << host.error();
        const auto source = saveSource(host, true);
        auto target = createTarget(host);
        ASSERT_NE(target, nullptr);

        RecordingRunLoop loop;
        Frame frame(loop);
        const ParentWindow window({ 20, 30 });
        ASSERT_TRUE(waitUntil([&] { return runTool({ "xwininfo", "-id", juce::String(static_cast<juce::int64>(window.id())) }); }))
            << "the host's window never reached the X server";
        ASSERT_TRUE(target->attachEditor(window.id(), frame));
        ASSERT_GT(loop.descriptorsWatched(), 0u) << "the module watches nothing through the host";
        loop.serve();
        if (row.closedBefore)
            target->detachEditor();

        const auto beforeLoad = host.calls().size();
        loadAndExpectHeard(host, *target, source, 1, [&] { loop.serve(); });
        const auto calls = host.calls();
        const auto notice = std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(beforeLoad), calls.end(),
                                         valuesChangedNoticeTo(target->number()));
        if (notice != calls.end())
        {
            EXPECT_EQ(notice->fromHostThread, row.onHostThread) << notice->describe();
        }
        target->detachEditor();
    }
}
