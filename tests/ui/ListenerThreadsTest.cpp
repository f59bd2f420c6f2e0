/*
 * Drives three editor containers from a background thread while the test thread repeatedly
 * refreshes and paints them, checking that parameter writes made off the message thread still
 * reach the views. The host thread writes normalised values through the value tree state, and the
 * loop below keeps ticking until an atomic flag says the writer has finished. After joining, one
 * more refresh applies the last recorded values before the checks.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/DoubleSliderContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

// Host threads change the crossover, the band thresholds and the side-chain filter while the
// message thread ticks and paints: the listeners only record, the tick applies, and the last
// values win once the host thread has stopped.
TEST(ListenerThreadsThreaded, HostChangesWhileTheEditorTicks)
{
    auto processor = productProcessor();
    auto p = [&](int i) { return productParameter(*processor, i); };
    MetricsHost host;
    DoubleSliderContainer crossover { p(Index::lowBandFrequency), p(Index::highBandFrequency), "", {} };
    std::vector<Parameter*> extras;
    // The extra parameters are fetched by raw index in this fixed order and passed to the
    // multiband container as one list.
    for (const int i : { 16, 14, 17, 15, 28, 26, 29, 27, 40, 38, 41, 39 })
        extras.push_back(p(i));
    MultibandCompressorContainer multiband {
        dynamic_cast<ParameterUI*>(processor->kernel->parameterList->slots[Index::multibandCompressorView]), extras, "" };
    DoubleFilterContainer filter {
        { p(Index::sidechainLowPassFrequency), p(Index::sidechainLowPassResonance), nullptr, p(Index::sidechainLowPassState) },
        { p(Index::sidechainHighPassFrequency), p(Index::sidechainHighPassResonance), nullptr, p(Index::sidechainHighPassState) },
        "" };
    host.place(crossover, { 0, 0, 400, 30 });
    host.place(multiband, { 0, 40, 421, 269 });
    host.place(filter, { 0, 320, 300, 160 });
    auto& state = processor->valueTreeState;
    // Attaching registers each container's listeners on the state; it happens before the host
    // thread starts, so every write below has a listener to record it.
    for (UIContainer* c : { static_cast<UIContainer*>(&crossover), static_cast<UIContainer*>(&multiband),
                            static_cast<UIContainer*>(&filter) })
        c->attach(state);

    std::atomic<bool> done { false };
    std::thread hostThread { [&] {
        for (int i = 0; i < 200; ++i)
        {
            // t steps 0, 0.05, ..., 0.95 and repeats every 20 iterations, so the high band
            // frequency cycles through normalised 0.7 to 0.89.
            const float t = static_cast<float>(i % 20) / 20.0f;
            state.getParameter("HighBandFrequency")->setValueNotifyingHost(0.7f + 0.2f * t);
            state.getParameter("LowBandAboveThreshold")->setValueNotifyingHost(t);
            // The state alternates 0 and 1 on every iteration, so the filter's switch is flipped
            // 200 times while the views tick.
            state.getParameter("SidechainLowPassState")->setValueNotifyingHost(static_cast<float>(i % 2));
            state.getParameter("SidechainLowPassFrequency")->setValueNotifyingHost(t);
        }
        // These final writes fix what the checks expect: the low-pass switched on and the high
        // band frequency at normalised 0.8.
        state.getParameter("SidechainLowPassState")->setValueNotifyingHost(1.0f);
        state.getParameter("HighBandFrequency")->setValueNotifyingHost(0.8f);
        done.store(true);
    } };
    juce::Image image { juce::Image::ARGB, 421, 480, true };
    // Ticks and paints run until the writer stops, so refreshes interleave with the writes rather
    // than following them.
    while (!done.load())
    {
        crossover.refresh();
        multiband.refresh();
        filter.refresh();
        juce::Graphics g { image };
        host.paintEntireComponent(g, true);
    }
    hostThread.join();
    // This refresh after the join applies whatever the listeners recorded after the loop's last
    // tick; the multiband view is not checked, so it is not refreshed.
    crossover.refresh();
    filter.refresh();
    // The slider position must match the position computed from the parameter's final plain value,
    // within 1e-6.
    EXPECT_NEAR(crossover.view->highPosition,
                DoubleSliderView::frequencyToPosition(plainValue(state, "HighBandFrequency"), *crossover.view->highRange), 1e-6);
    EXPECT_TRUE(filter.view->on[0]);
}
