// Which run loop of the host watches the module's connections while two of its editors are
// open and one closes. A VST3 host on Linux hands each editor's frame a run loop; some give
// every window the same one, others one of its own. Either way, once an editor closes, a run
// loop of a window still open must watch the module's descriptors (its X connection among
// them): otherwise the other editor gets no clicks and no keys. Driven through the host of
// the tests' own (DirectHost), whose frames answer with run loops this test chooses and
// which record what the module registers with them.

#include "DirectHost.h"
#include "HostFixture.h"
#include "HostWindowFrame.h"
#include "XInput.h"

#include <array>

using namespace vantor::hosttest;

namespace
{
struct RunLoopCase
{
    const char* name;
    bool oneLoopForAll;  // otherwise one per window
    int closedFirst;     // the editor closed first; the other closes after it reopened
};

void PrintTo(const RunLoopCase& c, std::ostream* out) { *out << c.name; }

class EditorRunLoops : public ::testing::TestWithParam<RunLoopCase>
{
};
} // namespace

TEST_P(EditorRunLoops, AWindowStillOpenWatchesTheModuleAfterAnEditorCloses)
{
    if (const auto missing = missingWindowTestTools(); missing.isNotEmpty())
        GTEST_SKIP() << missing;
    const auto& c = GetParam();

    DirectHost host { bundle() };
    ASSERT_EQ(host.error(), "");
    std::array<std::unique_ptr<DirectHost::Instance>, 2> instances { host.create(), host.create() };
    ASSERT_NE(instances[0], nullptr) << host.error();
    ASSERT_NE(instances[1], nullptr) << host.error();

    std::array<RecordingRunLoop, 2> loops;
    const auto loopOf = [&](int window) -> RecordingRunLoop& { return loops[c.oneLoopForAll ? 0 : static_cast<std::size_t>(window)]; };
    std::array<Frame, 2> frames { Frame { loopOf(0) }, Frame { loopOf(1) } };
    std::array<ParentWindow, 2> windows { ParentWindow { { 20, 30 } }, ParentWindow { { 780, 555 } } };
    for (const auto& window : windows)
    {
        ASSERT_TRUE(waitUntil([&] { return runTool({ "xwininfo", "-id", juce::String(static_cast<juce::int64>(window.id())) }); }))
            << "the host's window never reached the X server";
    }

    const auto attach = [&](int editor) {
        const auto index = static_cast<std::size_t>(editor);
        ASSERT_TRUE(instances[index]->attachEditor(windows[index].id(), frames[index])) << "editor " << editor;
        pumpMessages(20);
    };
    const auto watchedThroughOpenWindow = [&](int openEditor) { return loopOf(openEditor).descriptorsWatched(); };

    ASSERT_NO_FATAL_FAILURE(attach(0));
    ASSERT_NO_FATAL_FAILURE(attach(1));
    ASSERT_GT(loops[0].descriptorsWatched() + loops[1].descriptorsWatched(), 0u) << "the module watches nothing through the host";

    const int other = 1 - c.closedFirst;
    instances[static_cast<std::size_t>(c.closedFirst)]->detachEditor();
    EXPECT_GT(watchedThroughOpenWindow(other), 0u) << "editor " << c.closedFirst << " closed: nothing watches the module for editor " << other;
    if (!c.oneLoopForAll)
    {
        EXPECT_EQ(loopOf(c.closedFirst).descriptorsWatched(), 0u) << "the closed window's run loop still watches the module";
    }

    ASSERT_NO_FATAL_FAILURE(attach(c.closedFirst));
    instances[static_cast<std::size_t>(other)]->detachEditor();
    EXPECT_GT(watchedThroughOpenWindow(c.closedFirst), 0u)
        << "editor " << c.closedFirst << " reopened and editor " << other << " closed: nothing watches the module";

    instances[static_cast<std::size_t>(c.closedFirst)]->detachEditor();
    EXPECT_EQ(loops[0].descriptorsWatched() + loops[1].descriptorsWatched(), 0u) << "watched after every editor closed";
}

INSTANTIATE_TEST_SUITE_P(Host, EditorRunLoops,
                         ::testing::Values(RunLoopCase { "OneLoopForAllFirstClosed", true, 0 },
                                           RunLoopCase { "OneLoopForAllSecondClosed", true, 1 },
                                           RunLoopCase { "LoopPerWindowFirstClosed", false, 0 },
                                           RunLoopCase { "LoopPerWindowSecondClosed", false, 1 }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
