// Another instance's state loaded as Ardour 7.3 loads a preset (PresetLoad.h), in a host
// that gives the module no run loop: JUCE's message thread is the module's own.

#include "PresetLoad.h"

using namespace vantor::hosttest;
using namespace vantor::hosttest::presetload;

namespace
{
struct PresetLoadRow
{
    const char* name;
    bool editSource;          // the source's values edited away from INIT before it is saved
    bool editorOpenedBefore;  // the target's editor opened and closed before the load
    bool editorOpenDuring;    // the target's editor open while the state loads
    int loads;                // the same state loaded this many times in a row
    bool removeAfterEach;     // each load goes into a new instance, removed right after it
};

const PresetLoadRow presetLoadRows[] {
    { "the state of an untouched instance", false, false, false, 1, false },
    { "a state with edited values", true, false, false, 1, false },
    { "a state with edited values, the editor opened and closed before", true, true, false, 1, false },
    { "a state with edited values, the editor open during the load", true, false, true, 1, false },
    { "a state with edited values, loaded twice in a row", true, false, false, 2, false },
    { "a state with edited values, the instance removed right after the load, 10 times", true, false, false, 10, true },
};
} // namespace

TEST(PresetLoadUnderProcessLock, AnotherInstancesStateIsTheHostsWhenTheLoadReturnsAndNothingFollows)
{
    for (const auto& row : presetLoadRows)
    {
        SCOPED_TRACE(row.name);
        DirectHost host(bundle());
        ASSERT_TRUE(host.error().empty()) << host.error();
        const auto source = saveSource(host, row.editSource);

        if (row.removeAfterEach)
        {
            for (int load = 0; load < row.loads; ++load)
            {
                auto target = createTarget(host);
                ASSERT_NE(target, nullptr);
                target->process(2);
                loadAndExpectSynced(*target, source);
                DirectHost::Instance::remove(std::move(target), tearDownMs);
            }
            expectNoOffendingCall(host);
            continue;
        }

        auto target = createTarget(host);
        ASSERT_NE(target, nullptr);
        if (row.editorOpenedBefore)
        {
            ASSERT_TRUE(target->openEditor());
            target->closeEditor();
        }
        if (row.editorOpenDuring)
        {
            ASSERT_TRUE(target->openEditor());
        }
        for (int load = 0; load < row.loads; ++load)
            loadAndExpectSynced(*target, source);
        expectNothingHeardAfterLoad(host, *target, source);
        if (row.editorOpenDuring)
            target->closeEditor();
        expectNoOffendingCall(host);
    }
}
