#pragma once

#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/SampleViewContainer.h"
#include "ui/views/SampleFileLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace uitest
{
inline RangesProcessor::Spec percent(const char* id, float initial) { return { id, 0.0f, 100.0f, initial, kUnitPlain }; }

// The sample view's eight parameters in role order.
inline std::vector<RangesProcessor::Spec> sampleSpecs()
{
    return { { "Reverse", 0.0f, 1.0f, 0.0f, kUnitSwitch }, { "Gain", -60.0f, 24.0f, 0.0f, kUnitDecibels },
             percent("Start", 10.0f),                      percent("End", 90.0f),
             percent("Third", 40.0f),                      { "PlayMode", 0.0f, 2.0f, 0.0f, kUnitPlain },
             { "Loop", 0.0f, 1.0f, 1.0f, kUnitSwitch },    percent("Taper", 50.0f) };
}

// A sample view container as the builder makes it, 400 x 200 pixels, attached to its
// parameters.
class SampleContainerFixture : public ::testing::Test
{
protected:
    RangesProcessor processor { sampleSpecs() };
    ParameterUI display { 99, "SampleDisplay", 0 };
    ContainerBuilder builder;
    std::unique_ptr<SampleViewContainer> container;
    MetricsHost host;

    void SetUp() override
    {
        std::vector<ParameterBase*> extras;
        for (auto& r : processor.records)
            extras.push_back(r.get());
        container.reset(dynamic_cast<SampleViewContainer*>(builder.build(&display, "SAMPLE", 32, extras, {}, {})));
        ASSERT_NE(container, nullptr);
        host.place(*container, { 0, 0, 400, 200 });
        container->attach(processor.state);
    }

    // Waits until the file being read in the background is shown or refused, as the
    // container's tick would take it over (a guard of some seconds against a read that never
    // ends, not a measure of speed).
    void finishReading()
    {
        for (int i = 0; i < 3000 && loader().isReading(); ++i)
        {
            loader().showFinishedRead();
            if (loader().isReading())
                juce::Thread::sleep(1);
        }
        ASSERT_FALSE(loader().isReading());
    }

    SampleView& view() { return *container->sampleView; }
    SampleFileLoader& loader() { return *container->sampleLoader; }
    SampleWaveform& waveform(std::size_t i = 0) { return *view().window->waveforms[i]; }
};
} // namespace uitest
