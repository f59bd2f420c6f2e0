// The editor's 16 ms tick over every control of the product with nothing changed, and a
// full repaint of each product view. Headless: the GUI initialiser without a display, a
// temporary home so the processor touches no user files.

#include "tests/ui/ProductControlTable.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/MeterContainers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// Every product control built by the builder, attached and placed at a typical size.
struct ProductControls
{
    // Builds one container per row of productDescriptions and keeps it by row.key; a row repeating
    // a key replaces the earlier container.
    ProductControls()
    {
        // Set as an open editor would set it, since the kernel writes display values only while it
        // is set.
        processor->kernel->displayEnabled.store(true);
        ContainerBuilder builder;
        auto& slots = processor->kernel->parameterList->slots;
        for (const auto& row : productDescriptions())
        {
            std::vector<ParameterBase*> extras;
            // Extras and keys go through slots.at, so an index outside the slots throws
            // std::out_of_range when the controls are first built.
            for (const int e : row.extras)
                extras.push_back(slots.at(static_cast<std::size_t>(e)));
            // Only the row with key 10 receives crossoverValues; every other row gets an empty
            // vector.
            std::unique_ptr<UIContainer> c { builder.build(slots.at(static_cast<std::size_t>(row.key)), row.label, row.code,
                                                           extras, row.options,
                                                           row.key == 10 ? crossoverValues() : std::vector<float> {}) };
            // Size chosen by row.code; every code not listed gets 76 x 119.
            const auto size = row.code == 30 ? juce::Rectangle<int>(0, 0, 421, 269)
                            : row.code == 31 ? juce::Rectangle<int>(0, 0, 180, 180)
                            : row.code == 12 ? juce::Rectangle<int>(0, 0, 300, 160)
                            : row.code == 1  ? juce::Rectangle<int>(0, 0, 421, 30)
                                             : juce::Rectangle<int>(0, 0, 76, 119);
            host.place(*c, size);
            c->attach(processor->valueTreeState);
            containers[row.key] = std::move(c);
        }
        // The product editor hides these titles.
        for (const int key : { 12, 10, 22, 23, 34, 35, 46, 47, 24, 36, 48, 55, 60, 62, 49 })
            containers[key]->hideTitle();
        // The static_cast relies on the sidechain meter's container being a PeakMeterContainer.
        static_cast<PeakMeterContainer&>(*containers[Index::sidechainMeter]).view->stereo = true;
        // Two ticks before any timing, so the timed ticks start with nothing left to refresh.
        tick();
        tick();
    }

    // What the editor's timer does: refresh every container that polls.
    void tick()
    {
        // Map order, by key; containers without a display value are passed over but still cost the
        // check.
        for (auto& [key, c] : containers)
            if (c->hasDisplayValue)
                c->refresh();
    }

    std::unique_ptr<MultibandCompressorProcessor> processor = std::make_unique<MultibandCompressorProcessor>();
    MetricsHost host;
    std::map<int, std::unique_ptr<UIContainer>> containers;
};

ProductControls& controls()
{
    // Built on first use and shared by every benchmark here, so settings made by one benchmark
    // stay for those that follow.
    static ProductControls c;
    return c;
}

void BM_RefreshAllProductContainersIdle(benchmark::State& state)
{
    auto& c = controls();
    for (auto _ : state)
        c.tick();
    // Counts all containers, polling or not.
    state.counters["containers"] = static_cast<double>(c.containers.size());
}
BENCHMARK(BM_RefreshAllProductContainersIdle)->Unit(benchmark::kMicrosecond);

// A full paint of one view into an image of its size; cached paths stay as the view keeps them.
void paintView(benchmark::State& state, juce::Component& view, const std::function<void()>& beforePaint = {})
{
    // At least 1 x 1, so a view with no size still gets a valid image.
    juce::Image image { juce::Image::ARGB, std::max(1, view.getWidth()), std::max(1, view.getHeight()), true };
    for (auto _ : state)
    {
        // Runs inside the timed loop, so its cost is part of each measured paint.
        if (beforePaint)
            beforePaint();
        // A new Graphics each iteration; it is destroyed before the next paint.
        juce::Graphics g { image };
        view.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }
}

void BM_PaintCrossover(benchmark::State& state)
{
    paintView(state, *static_cast<DoubleSliderContainer&>(*controls().containers[Index::lowBandFrequency]).view);
}
BENCHMARK(BM_PaintCrossover)->Unit(benchmark::kMicrosecond);

void BM_PaintBandView(benchmark::State& state)
{
    auto& multiband = static_cast<MultibandCompressorContainer&>(*controls().containers[Index::multibandCompressorView]);
    // Stays set on the shared band view after this benchmark ends.
    multiband.bands[0]->showRatioLines = true;
    paintView(state, *multiband.bands[0]->view);
}
BENCHMARK(BM_PaintBandView)->Unit(benchmark::kMicrosecond);

void BM_PaintTransferCurve(benchmark::State& state)
{
    paintView(state, *static_cast<DoubleCompressorViewContainer&>(*controls().containers[Index::bandBase(0) + Index::viewOffset]).view);
}
BENCHMARK(BM_PaintTransferCurve)->Unit(benchmark::kMicrosecond);

void BM_PaintSidechainMeter(benchmark::State& state)
{
    paintView(state, *static_cast<PeakMeterContainer&>(*controls().containers[Index::sidechainMeter]).view);
}
BENCHMARK(BM_PaintSidechainMeter)->Unit(benchmark::kMicrosecond);

// The filter display from its cache, and with the curve rebuilt (after a parameter change).
void BM_PaintFilterCached(benchmark::State& state)
{
    paintView(state, *static_cast<DoubleFilterContainer&>(*controls().containers[Index::sidechainLowPassFrequency]).view);
}
BENCHMARK(BM_PaintFilterCached)->Unit(benchmark::kMicrosecond);

void BM_PaintFilterRebuilt(benchmark::State& state)
{
    auto& view = *static_cast<DoubleFilterContainer&>(*controls().containers[Index::sidechainLowPassFrequency]).view;
    // Both filters on, so the curve cleared before each paint covers both of them when rebuilt.
    view.on = { true, true };
    paintView(state, view, [&view] { view.responseCurve.clear(); });
}
BENCHMARK(BM_PaintFilterRebuilt)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // A fresh temporary name made into a directory, used as the home for the whole run.
    const auto home = juce::File::createTempFile("vantor-bench-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    // Overwrite flag 0 keeps a value already in the environment.
    setenv("VANTOR_UPDATE_BASE_URL", "", 0);
    // Without DISPLAY no window system is reached.
    unsetenv("DISPLAY");
    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        // The shared containers are destroyed while the GUI initialiser is still alive, ahead of
        // the static's own destruction at exit.
        controls().containers.clear();
        benchmark::Shutdown();
    }
    // Removes the temporary home and everything the processor wrote into it.
    home.deleteRecursively();
    return 0;
}
