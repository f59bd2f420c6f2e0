// Another instance's state loaded as Ardour 7.3 loads a preset (PresetLoad.h), with the
// target's editor in a window of the host, on the run loop the host gave it. Attached there,
// the module takes the host's thread for its message thread: a notice JUCE would send at
// once from its message thread would come from inside setComponentState.

#include "DirectHost.h"
#include "HostWindowFrame.h"
#include "PresetLoad.h"
#include "XInput.h"

using namespace vantor::hosttest;
using namespace vantor::hosttest::presetload;

namespace
{
struct WindowLoadRow
{
    const char* name;
    bool closedBefore;  // the editor closed again before the load
};

const WindowLoadRow windowLoadRows[] {
    { "the editor on the host's run loop during the load", false },
    { "the editor on the host's run loop, closed before the load", true },
};
} // namespace

TEST(PresetLoadWithHostRunLoop, AnotherInstancesStateIsTheHostsWhenTheLoadReturnsAndNothingFollows)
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

        loadAndExpectSynced(*target, source);
        expectNothingHeardAfterLoad(host, *target, source, [&] { loop.serve(); });
        target->detachEditor();
        expectNoOffendingCall(host);
    }
}
