#include "tests/ui/SampleContainerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;

namespace
{
// A synthetic sample: a decaying sine in the left channel, its square in the right one.
juce::AudioBuffer<float> syntheticSample(int frames, int channels = 2)
{
    juce::AudioBuffer<float> buffer { channels, frames };
    for (int i = 0; i < frames; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        const float v = std::sin(2.0f * juce::MathConstants<float>::pi * 23.0f * t) * std::exp(-2.5f * t);
        buffer.setSample(0, i, v);
        if (channels > 1)
            buffer.setSample(1, i, v * std::abs(v));
    }
    return buffer;
}

// Notes every area a component, or one of its children, asks to repaint (in the component's
// coordinates): headless, a repaint reaches no screen, but it does reach a cached image.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(juce::Component& c) : component(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add(component.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int> areas;
};

// A format that only names its extension.
class NamedFormat : public juce::AudioFormat
{
public:
    NamedFormat(const char* name, const char* extension) : juce::AudioFormat(name, juce::StringArray { extension }) {}
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    juce::AudioFormatReader* createReaderFor(juce::InputStream*, bool) override { return nullptr; }
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
} // namespace

class SampleContainer : public SampleContainerFixture
{
protected:
    SampleControlView& control() { return *view().window->controlView; }
};

// attach applies every value at once: cursors as shares, the gain as a factor, the region
// from mode, switch and taper.
TEST_F(SampleContainer, AttachAppliesTheCurrentValues)
{
    EXPECT_TRUE(container->hasDisplayValue);
    // The view fills the container inside its margins, over the title row.
    ASSERT_GT(container->currentTitleHeight, 0.0f);
    const float L = container->leftMargin(), T = container->topMargin();
    EXPECT_EQ(view().getBounds(), juce::Rectangle<int>(static_cast<int>(L), static_cast<int>(T),
                                                       static_cast<int>(400.0f - L - container->rightMargin()),
                                                       static_cast<int>(200.0f - T - container->bottomMargin())));
    EXPECT_FLOAT_EQ(control().cursors[0]->position, 0.1f);
    EXPECT_FLOAT_EQ(control().cursors[1]->position, 0.9f);
    EXPECT_FLOAT_EQ(control().cursors[2]->position, 0.4f);
    EXPECT_FLOAT_EQ(waveform(1).selectionStart, 0.1f);
    EXPECT_FLOAT_EQ(waveform(0).selectionEnd, 0.9f);
    EXPECT_FLOAT_EQ(waveform(0).gain, 1.0f);
    EXPECT_TRUE(control().showRegion);
    EXPECT_FLOAT_EQ(control().regionTaper, 0.5f);
    EXPECT_EQ(container->startParameter, processor.state.getParameter("Start"));
    EXPECT_EQ(container->pendingValues[1].parameterIndex, 1);
}

// Values arrive through the listener and apply on the tick; several changes between two
// ticks apply only the last.
TEST_F(SampleContainer, TicksApplyTheLastRecordedValues)
{
    struct Gain
    {
        float db, factor;
    };
    for (const auto c : { Gain { 0.0f, 1.0f }, Gain { -20.0f, 0.1f }, Gain { 6.0f, 1.9952623f }, Gain { -60.0f, 0.001f } })
    {
        setPlainValue(processor.state, "Gain", c.db);
        container->refresh();
        EXPECT_NEAR(waveform(0).gain, c.factor, 1e-6f) << c.db;
        EXPECT_NEAR(waveform(1).gain, c.factor, 1e-6f) << c.db;
    }
    for (const float start : { 20.0f, 30.0f, 35.0f })
        setPlainValue(processor.state, "Start", start);
    EXPECT_FLOAT_EQ(control().cursors[0]->position, 0.1f);  // nothing before the tick
    container->refresh();
    EXPECT_FLOAT_EQ(control().cursors[0]->position, 0.35f);
    EXPECT_FLOAT_EQ(waveform(0).selectionStart, 0.35f);
    EXPECT_FALSE(container->pendingValues[2].pending.load());

    setPlainValue(processor.state, "Reverse", 1.0f);
    container->refresh();
    EXPECT_TRUE(waveform(0).reversed && waveform(1).reversed);
}

// Region mode 2 hides the region and the third cursor whatever the switch says; mode 1
// shows the region without taper; mode 0 with the taper; the switch off hides it.
TEST_F(SampleContainer, RegionFollowsModeAndSwitch)
{
    struct Case
    {
        float mode, loop;
        bool shown;
        float taper;
    };
    for (const auto c : { Case { 2.0f, 1.0f, false, 0.0f }, Case { 2.0f, 0.0f, false, 0.0f }, Case { 1.0f, 1.0f, true, 0.0f },
                          Case { 0.0f, 1.0f, true, 0.5f }, Case { 0.0f, 0.0f, false, 0.5f }, Case { 1.4f, 1.0f, true, 0.0f },
                          Case { 1.6f, 1.0f, false, 0.0f } })
    {
        setPlainValue(processor.state, "PlayMode", c.mode);
        setPlainValue(processor.state, "Loop", c.loop);
        container->refresh();
        EXPECT_EQ(control().showRegion, c.shown) << c.mode << " " << c.loop;
        EXPECT_EQ(control().cursors[2]->isVisible(), c.shown) << c.mode << " " << c.loop;
        EXPECT_FLOAT_EQ(control().regionTaper, c.taper) << c.mode << " " << c.loop;
        EXPECT_EQ(control().regionShape(400.0f, 100.0f).isEmpty(), !c.shown);
    }
    // The region lies between the third cursor (40 %) and the end cursor (90 %), its top
    // narrowed by the taper: a quarter of its width from each side at 50 %.
    setPlainValue(processor.state, "PlayMode", 0.0f);
    setPlainValue(processor.state, "Loop", 1.0f);
    container->refresh();
    const auto region = control().regionShape(400.0f, 100.0f);
    EXPECT_EQ(region.getBounds(), juce::Rectangle<float>(160.0f, 0.0f, 200.0f, 100.0f));
    EXPECT_TRUE(region.contains(161.0f, 99.0f) && region.contains(359.0f, 99.0f));
    EXPECT_FALSE(region.contains(170.0f, 1.0f) || region.contains(350.0f, 1.0f));
    EXPECT_TRUE(region.contains(211.0f, 1.0f) && region.contains(309.0f, 1.0f));
}

// A host change of any cursor repaints what it moves: the cursor where it was and where it
// goes, the region it bounds and the selection of the waveforms.
TEST_F(SampleContainer, HostCursorChangesRepaintWhatTheyMove)
{
    auto* recorder = new RepaintRecorder(view());
    view().setCachedComponentImage(recorder);
    struct Case
    {
        const char* id;
        std::size_t cursor;
        float to;
        bool movesRegion, movesSelection;
    };
    for (const auto c : { Case { "Start", 0, 30.0f, false, true }, Case { "End", 1, 70.0f, true, true },
                          Case { "Third", 2, 60.0f, true, false }, Case { "End", 1, 95.0f, true, true } })
    {
        std::vector<juce::Rectangle<int>> moved { control().cursors[c.cursor]->getBounds() };
        const auto regionBefore = control().regionShape(static_cast<float>(control().getWidth()), static_cast<float>(control().getHeight()));
        recorder->areas.clear();
        setPlainValue(processor.state, c.id, c.to);
        container->refresh();
        ASSERT_FLOAT_EQ(control().cursors[c.cursor]->position, c.to / 100.0f);
        moved.push_back(control().cursors[c.cursor]->getBounds());
        if (c.movesRegion)
        {
            moved.push_back(regionBefore.getBounds().getSmallestIntegerContainer());
            moved.push_back(control().regionShape(static_cast<float>(control().getWidth()), static_cast<float>(control().getHeight()))
                                .getBounds()
                                .getSmallestIntegerContainer());
        }
        if (c.movesSelection)
            moved.push_back(waveform(0).getBounds());
        for (const auto& area : moved)
            EXPECT_TRUE(recorder->areas.containsRectangle(area)) << c.id << " " << area.toString();
    }
    view().setCachedComponentImage(nullptr);
}

// Dragging a cursor writes its parameter as a percentage; outside the view it stops at the
// ends. The end cursor lies left of its position so that it stays inside at the right edge.
TEST_F(SampleContainer, CursorDragsWriteTheirParameters)
{
    auto& layer = control();
    const float W = static_cast<float>(layer.getWidth());
    struct Case
    {
        std::size_t cursor;
        float x;
        const char* id;
        float value;
    };
    for (const auto c : { Case { 0, 0.5f * W, "Start", 50.0f }, Case { 1, 0.5f * W, "End", 50.0f }, Case { 2, 0.25f * W, "Third", 25.0f },
                          Case { 1, 2.0f * W, "End", 100.0f }, Case { 0, -30.0f, "Start", 0.0f } })
    {
        auto& cursor = *layer.cursors[c.cursor];
        const juce::Point<float> inCursor { c.x - static_cast<float>(cursor.getX()), 5.0f };
        cursor.mouseDown(mouseEvent(cursor, inCursor, leftButton()));
        EXPECT_TRUE(cursor.pressed);
        cursor.mouseDrag(mouseEvent(cursor, inCursor, leftButton()));
        cursor.mouseUp(mouseEvent(cursor, inCursor, leftButton()));
        EXPECT_NEAR(plainValue(processor.state, c.id), c.value, 1e-3f) << c.id << " " << c.x;
    }
    container->refresh();
    EXPECT_GE(layer.cursors[1]->getRight(), layer.getWidth() - 1);
    EXPECT_LE(layer.cursors[1]->getRight(), layer.getWidth());
    EXPECT_EQ(layer.cursors[0]->getX(), 0);
}

// A sample dropped on the view is read with the registered formats (WAV and AIFF), in the
// background, and shown on the tick after; an unreadable file is refused; the view without a
// drop delegate refuses every file.
TEST_F(SampleContainer, DroppedFilesAreShown)
{
    const auto folder = juce::File::createTempFile("sample-drop");
    folder.createDirectory();
    struct Case
    {
        const char* name;
        int channels;
    };
    for (const auto c : { Case { "stereo.wav", 2 }, Case { "mono.aiff", 1 } })
    {
        const auto file = folder.getChildFile(c.name);
        {
            std::unique_ptr<juce::AudioFormat> format;
            if (file.hasFileExtension("wav"))
                format = std::make_unique<juce::WavAudioFormat>();
            else
                format = std::make_unique<juce::AiffAudioFormat>();
            auto stream = file.createOutputStream();
            ASSERT_NE(stream, nullptr);
            std::unique_ptr<juce::AudioFormatWriter> writer { format->createWriterFor(
                stream.get(), 44100.0, static_cast<unsigned int>(c.channels), 24, {}, 0) };
            ASSERT_NE(writer, nullptr);
            stream.release();
            const auto sample = syntheticSample(3000, c.channels);
            writer->writeFromAudioSampleBuffer(sample, 0, sample.getNumSamples());
        }
        const juce::StringArray files { file.getFullPathName() };
        ASSERT_TRUE(view().isInterestedInFileDrag(files)) << c.name;
        view().fileDragEnter(files, 5, 5);
        EXPECT_TRUE(view().dragOver);
        view().filesDropped(files, 5, 5);
        EXPECT_FALSE(view().dragOver);
        finishReading();
        EXPECT_EQ(waveform(0).sampleCount, 3000u) << c.name;
        EXPECT_EQ(waveform(1).sampleCount, c.channels == 2 ? 3000u : 0u) << c.name;
        EXPECT_NEAR(waveform(0).samples[750], syntheticSample(3000, 1).getSample(0, 750), 1e-5f);
        EXPECT_TRUE(view().zoomResetRequested);
        container->refresh();
        EXPECT_FALSE(view().zoomResetRequested);
        EXPECT_EQ(waveform(1).isVisible(), c.channels == 2) << c.name;
        EXPECT_EQ(waveform(0).getHeight(), view().window->getHeight() / c.channels);
    }
    const auto text = folder.getChildFile("notes.wav");
    text.replaceWithText("not audio");
    EXPECT_FALSE(view().isInterestedInFileDrag({ text.getFullPathName() }));
    EXPECT_FALSE(view().isInterestedInFileDrag({ "relative.wav" }));
    view().filesDropped({ text.getFullPathName() }, 1, 1);
    finishReading();
    EXPECT_EQ(waveform(0).sampleCount, 3000u);  // the last sample stays

    SampleView bare { nullptr };
    EXPECT_FALSE(bare.isInterestedInFileDrag({ folder.getChildFile("stereo.wav").getFullPathName() }));
    EXPECT_FALSE(bare.dragOver);
    folder.deleteRecursively();
}

// The file patterns are the registered formats' extensions in order: "*.wav,*.aiff" for two
// formats naming .wav and .aiff; here JUCE registers WAV and AIFF with their other names too.
TEST(SampleWildcard, FromTheRegisteredFormats)
{
    juce::AudioFormatManager two;
    two.registerFormat(new NamedFormat("Wave", ".wav"), true);
    two.registerFormat(new NamedFormat("Aiff", ".aiff"), false);
    EXPECT_EQ(SampleView::wildcardFor(two), "*.wav,*.aiff");
    EXPECT_EQ(SampleView::wildcardFor(juce::AudioFormatManager()), "");
    SampleView view { nullptr };
    EXPECT_EQ(view.getAudioFileWildcard(), "*.wav,*.bwf,*.aiff,*.aif");
}

// -------------------------------------------------------------------------------------------

// The envelope: under two samples per point it interpolates and is only stroked; from two on
// each point holds the minimum and maximum of its window; reversed reads backwards, every
// window inside the sample (the buffer is exactly the sample's size).
TEST(SampleEnvelope, StepsWindowsAndReversedReading)
{
    for (const std::size_t count : { 1000u, 16000u, 1600u, 1599u, 40000u })
    {
        std::vector<float> samples(count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<float>(i);
        SampleWaveform w;
        w.samples = samples.data();
        w.sampleCount = count;
        for (const bool reversed : { false, true })
            for (const auto& [start, end] : { std::pair { 0.0f, 1.0f }, std::pair { 0.25f, 0.5f }, std::pair { 0.9f, 1.0f } })
            {
                w.reversed = reversed;
                w.viewStart = start;
                w.viewEnd = end;
                w.recompute();
                const double step = static_cast<double>(end - start) * static_cast<double>(count) / 800.0;
                EXPECT_EQ(w.interpolated, step < 2.0) << count;
                if (w.interpolated)
                    continue;
                const auto n = static_cast<float>(static_cast<std::size_t>(step));
                for (const std::size_t i : { std::size_t { 0 }, std::size_t { 400 }, std::size_t { 799 } })
                {
                    const float k = std::floor(w.positions[i]);
                    const float from = std::clamp(reversed ? k - n : k, 0.0f, static_cast<float>(count) - n);
                    EXPECT_FLOAT_EQ(w.lower[i], from) << count << " " << reversed << " " << i;
                    EXPECT_FLOAT_EQ(w.upper[i], from + n - 1.0f) << count << " " << reversed << " " << i;
                }
            }
    }

    // 1,000 samples on 800 points: step 1.25, an interpolated line; 16,000: n = 20, a band.
    std::vector<float> small(1000, 0.5f), large(16000, 0.5f);
    SampleWaveform w;
    w.setSize(400, 100);
    w.samples = small.data();
    w.sampleCount = small.size();
    w.recompute();
    // An open line of 800 points is only stroked; a band of 1,600 is closed and filled.
    auto shape = [&] {
        int points = 0, closes = 0;
        const auto path = w.buildPath(400.0f, 100.0f);
        for (juce::Path::Iterator it { path }; it.next();)
            (it.elementType == juce::Path::Iterator::closePath ? closes : points) += 1;
        return std::pair { points, closes };
    };
    EXPECT_TRUE(w.interpolated);
    EXPECT_FLOAT_EQ(w.positions[1] - w.positions[0], 1.25f);
    EXPECT_EQ(shape(), std::pair(800, 0));
    w.samples = large.data();
    w.sampleCount = large.size();
    w.recompute();
    EXPECT_FALSE(w.interpolated);
    EXPECT_FLOAT_EQ(w.positions[1] - w.positions[0], 20.0f);
    EXPECT_EQ(shape(), std::pair(1600, 1));
    w.reversed = true;
    w.recompute();
    EXPECT_FLOAT_EQ(w.positions[0], 16000.0f);
    EXPECT_FLOAT_EQ(w.positions[1], 15980.0f);
}

// The selection 0.25 .. 0.5 of a 400-pixel waveform highlights x 100 to 200 in the gradient
// colours, the rest in grey; an end before the start highlights nothing.
TEST(SampleEnvelope, SelectionHighlight)
{
    std::vector<float> samples(16000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 2 == 0 ? 0.8f : -0.8f;
    SampleWaveform w;
    w.setSize(400, 100);
    w.samples = samples.data();
    w.sampleCount = samples.size();
    w.recompute();
    const auto light = juce::Colour(Palette::light);
    auto highlighted = [&](const juce::Image& image, int x) { return near(image.getPixelAt(x, 50), light, 20); };
    auto grey = [&](const juce::Image& image, int x) { return near(image.getPixelAt(x, 50), juce::Colour(0xff555555), 8); };
    w.selectionStart = 0.25f;
    w.selectionEnd = 0.5f;
    const auto image = render(w);
    for (const int x : { 101, 150, 198 })
        EXPECT_TRUE(highlighted(image, x)) << x;
    for (const int x : { 50, 98, 202, 350 })
        EXPECT_TRUE(grey(image, x)) << x;
    w.selectionStart = 0.6f;
    w.selectionEnd = 0.3f;
    const auto none = render(w);
    for (const int x : { 10, 150, 250, 390 })
        EXPECT_TRUE(grey(none, x)) << x;
}

// -------------------------------------------------------------------------------------------

class SampleZoom : public ::testing::Test
{
protected:
    SampleView view { nullptr };

    void SetUp() override { view.setSize(400, 200); }
    void pressAt(float x, float y) { view.mouseDown(mouseEvent(view, { x * 400.0f, y * 200.0f }, leftButton())); }
    void dragTo(float x, float y) { view.mouseDrag(mouseEvent(view, { x * 400.0f, y * 200.0f }, leftButton())); }
    void release(float x, float y) { view.mouseUp(mouseEvent(view, { x * 400.0f, y * 200.0f }, leftButton())); }
};

// Dragging down by 10 % of the height at zoom 1 zooms to 1.3; holding below the start keeps
// zooming with every event, never past 10; dragging up at zoom 1 and sideways at zoom 1 move
// nothing. The zoom anchor shows while dragging.
TEST_F(SampleZoom, VerticalDragsZoom)
{
    pressAt(0.5f, 0.5f);
    EXPECT_TRUE(view.window->controlView->showZoomAnchor);
    dragTo(0.5f, 0.6f);
    EXPECT_NEAR(view.zoom.x, 1.3f, 1e-5f);
    dragTo(0.5f, 0.6f);
    EXPECT_NEAR(view.zoom.x, 1.3f * 1.3f, 1e-4f);
    for (int i = 0; i < 40; ++i)
        dragTo(0.5f, 0.6f);
    EXPECT_FLOAT_EQ(view.zoom.x, 10.0f);
    release(0.5f, 0.6f);
    EXPECT_FALSE(view.window->controlView->showZoomAnchor);

    SampleView fresh { nullptr };
    fresh.setSize(400, 200);
    fresh.mouseDown(mouseEvent(fresh, { 200.0f, 100.0f }, leftButton()));
    fresh.mouseDrag(mouseEvent(fresh, { 200.0f, 40.0f }, leftButton()));
    EXPECT_FLOAT_EQ(fresh.zoom.x, 1.0f);
    fresh.mouseDrag(mouseEvent(fresh, { 350.0f, 100.0f }, leftButton()));
    EXPECT_FLOAT_EQ(fresh.offset.x, 0.0f);
    EXPECT_EQ(fresh.window->getBounds(), juce::Rectangle<int>(0, 0, 400, 200));
    // The right button zooms nothing.
    fresh.mouseDown(mouseEvent(fresh, { 200.0f, 100.0f }, rightButton()));
    fresh.mouseDrag(mouseEvent(fresh, { 200.0f, 190.0f }, rightButton()));
    EXPECT_FLOAT_EQ(fresh.zoom.x, 1.0f);
}

// The point pressed stays under the pointer while zooming; at zoom 2 panning keeps the
// offset within -1 .. 0 and the visible range is (-offset / 2, (1 - offset) / 2).
TEST_F(SampleZoom, ZoomKeepsTheAnchorAndPanningStaysInside)
{
    pressAt(0.25f, 0.5f);
    dragTo(0.25f, 0.5f + 1.0f / 3.0f);  // dz = -1: zoom 2
    ASSERT_NEAR(view.zoom.x, 2.0f, 1e-5f);
    const float anchor = 0.25f;  // the content point pressed at zoom 1
    EXPECT_NEAR(view.offset.x + anchor * view.zoom.x, 0.25f, 1e-5f);
    EXPECT_NEAR(view.window->controlView->zoomAnchor, anchor, 1e-5f);
    release(0.25f, 0.8333f);

    struct Pan
    {
        float dx;
    };
    for (const auto p : { Pan { 0.3f }, Pan { -2.0f }, Pan { 5.0f }, Pan { -0.4f } })
    {
        pressAt(0.5f, 0.5f);
        dragTo(0.5f + p.dx, 0.5f);
        release(0.5f + p.dx, 0.5f);
        EXPECT_GE(view.offset.x, -1.0f - 1e-6f) << p.dx;
        EXPECT_LE(view.offset.x, 0.0f) << p.dx;
        EXPECT_NEAR(view.window->waveforms[0]->viewStart, -view.offset.x / 2.0f, 1e-5f);
        EXPECT_NEAR(view.window->waveforms[0]->viewEnd, (1.0f - view.offset.x) / 2.0f, 1e-5f);
        EXPECT_EQ(view.window->getWidth(), 800);
    }
}

TEST_F(SampleContainer, Pictures)
{
    const auto sample = syntheticSample(48000);
    view().setSample(&sample);
    setPlainValue(processor.state, "Gain", 3.0f);
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost sized { designMetrics(height) };
        const float s = height / 500.0f;
        sized.place(*container, { 0, 0, static_cast<int>(480.0f * s), static_cast<int>(220.0f * s) });
        container->refresh();
        const auto image = onBackground(render(*container));
        savePicture(image, "sample-view-" + juce::String(static_cast<int>(height)));
        const auto body = view().getBounds();
        EXPECT_GT(countPixels(image, body, [](juce::Colour c) { return near(c, juce::Colour(0xff555555), 8); }), 100);
        EXPECT_GT(countPixels(image, body, [](juce::Colour c) { return near(c, juce::Colour(Palette::light), 30); }), 50);
        EXPECT_GT(countPixels(image, body, [](juce::Colour c) { return near(c, juce::Colour(Palette::red), 40); }), 10);
    }
    view().setSample(nullptr);
}
