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
};

const PresetLoadRow presetLoadRows[] {
    { "the state of an untouched instance", false, false, false, 1 },
    { "a state with edited values", true, false, false, 1 },
    { "a state with edited values, the editor opened and closed before", true, true, false, 1 },
    { "a state with edited values, the editor open during the load", true, false, true, 1 },
    { "a state with edited values, loaded twice in a row", true, false, false, 2 },
};
} // namespace

TEST(PresetLoadUnderProcessLock, AnotherInstancesStateLoadsWithoutHangingAndIsHeard)
{
    for (const auto& row : presetLoadRows)
    {
        SCOPED_TRACE(row.name);
        DirectHost host(bundle());
        ASSERT_TRUE(host.error().empty()) << host.error();
        const auto source = saveSource(host, row.editSource);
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
        loadAndExpectHeard(host, *target, source, row.loads);
        if (row.editorOpenDuring)
            target->closeEditor();
    }
}
