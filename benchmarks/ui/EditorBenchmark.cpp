// The whole editor as the processor's createEditor builds it: opening (construction, first
// layout at its own size, first paint into an image), the idle tick with nothing changed,
// and a full repaint at 1120 x 500. Headless, in the temporary home the main sets up.

#include "tests/ui/UiTestHarness.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace uitest;

namespace
{
struct OpenEditor
{
    OpenEditor()
    {
        processor->prepareToPlay(48000.0, 512);
        editor.reset(processor->createEditorIfNeeded());
    }

    ~OpenEditor()
    {
        editor.reset();
        processor->releaseResources();
    }

    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

void paintInto(juce::Image& image, juce::Component& component)
{
    juce::Graphics g { image };
    component.paintEntireComponent(g, true);
    benchmark::DoNotOptimize(image.getPixelData());
}

void BM_EditorOpen(benchmark::State& state)
{
    auto processor = productProcessor();
    processor->prepareToPlay(48000.0, 512);
    for (auto _ : state)
    {
        // The constructor's setSize lays it out at its own size.
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor->createEditorIfNeeded() };
        juce::Image image { juce::Image::ARGB, std::max(1, editor->getWidth()), std::max(1, editor->getHeight()), true };
        paintInto(image, *editor);

        state.PauseTiming();
        state.counters["width"] = editor->getWidth();
        state.counters["height"] = editor->getHeight();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One 16 ms tick of the editor when no parameter, meter or preset has changed.
void BM_EditorIdleTick(benchmark::State& state)
{
    OpenEditor open;
    auto* tick = dynamic_cast<juce::Timer*>(open.editor.get());
    if (tick == nullptr)
    {
        state.SkipWithError("this editor has no tick of its own");
        for (auto _ : state)
        {
        }
        return;
    }
    tick->timerCallback();  // settles what opening left to refresh
    for (auto _ : state)
        tick->timerCallback();
}
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

void BM_EditorFullRepaint1120x500(benchmark::State& state)
{
    OpenEditor open;
    open.editor->setSize(1120, 500);
    juce::Image image { juce::Image::ARGB, 1120, 500, true };
    paintInto(image, *open.editor);  // caches that the first paint fills
    for (auto _ : state)
        paintInto(image, *open.editor);
    state.counters["width"] = open.editor->getWidth();
    state.counters["height"] = open.editor->getHeight();
}
BENCHMARK(BM_EditorFullRepaint1120x500)->Unit(benchmark::kMillisecond);
} // namespace
