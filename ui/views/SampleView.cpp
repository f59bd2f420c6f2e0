/*
 * Lays out the sample window, passes range, mode, cursor and sample changes on to its waveforms
 * and cursor layer, and turns dropped files into readers for the drop delegate. Changes to the
 * waveforms only recompute them and mark them for repaint; setSample also raises relayoutPending
 * and zoomResetRequested, which the owner acts on at its next refresh. A dragged or dropped file
 * goes through OutsideFile, then SampleFileStream, then the registered formats, and the resulting
 * reader passes to the drop delegate, which owns it from then on.
 */
#include "ui/views/SampleView.h"

#include "presets/OutsideFile.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/SampleFileStream.h"

#include <algorithm>

SampleWindow::SampleWindow(SampleControlViewDelegate* delegate)
    : readHeads(std::make_unique<SampleReadHeadsView>()), controlView(std::make_unique<SampleControlView>(delegate))
{
    // The window itself lets clicks through, while its children, the cursors among them, still
    // receive them.
    setInterceptsMouseClicks(false, true);
    for (std::size_t i = 0; i < channelCount; ++i)
        waveforms.push_back(std::make_unique<SampleWaveform>());
    for (auto& w : waveforms)
        addAndMakeVisible(*w);
    addAndMakeVisible(*readHeads);
    addAndMakeVisible(*controlView);
}

SampleWindow::~SampleWindow()
{
    controlView.reset();
    readHeads.reset();
    waveforms.clear();
}

void SampleWindow::resized()
{
    // There is at least one row even when no channel is shown. For example, a height of 201 with
    // two visible channels gives h = 100.5, so the rows sit at 0 and 100 and each is 100 high.
    const std::size_t rows = std::max<std::size_t>(std::min(visibleChannelCount, waveforms.size()), 1);
    const float h = static_cast<float>(getHeight()) / static_cast<float>(rows);
    for (std::size_t i = 0; i < rows; ++i)
        waveforms[i]->setBounds(0, static_cast<int>(static_cast<float>(i) * h), std::max(0, getWidth()), std::max(0, static_cast<int>(h)));
    // Both layers cover the whole window and were added after the rows, so they lie on top of
    // them.
    readHeads->setBounds(getLocalBounds());
    controlView->setBounds(getLocalBounds());
}

SampleView::SampleView(SampleControlViewDelegate* delegate) : window(std::make_unique<SampleWindow>(delegate))
{
    colour = juce::Colour(Palette::accent);
    addAndMakeVisible(*window);
    content = window.get();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    // These formats serve readerFor and the wildcard alike.
    formatManager.registerBasicFormats();
}

SampleView::~SampleView()
{
    // content points into window, so it is cleared before the window is destroyed.
    content = nullptr;
    window.reset();
}

void SampleView::dragStarted()
{
    window->controlView->showZoomAnchor = true;
    window->controlView->repaint();
}

void SampleView::dragEnded()
{
    window->controlView->showZoomAnchor = false;
    window->controlView->repaint();
}

void SampleView::visibleRangeChanged(float start, float end, float anchor)
{
    for (auto& w : window->waveforms)
    {
        w->viewStart = start;
        w->viewEnd = end;
        w->recompute();
        w->repaintPending = true;
        w->pathDirty = true;
    }
    window->controlView->zoomAnchor = anchor;
    window->controlView->repaint();
}

void SampleView::paint(juce::Graphics& g)
{
    if (dragOver)
        g.fillAll(juce::Colour(Palette::light).withAlpha(static_cast<juce::uint8>(13)));
}

void SampleView::setReadHeadsMode(int mode)
{
    for (auto& w : window->waveforms)
    {
        // Any mode other than 0 counts as reversed.
        w->reversed = mode != 0;
        w->recompute();
        w->repaintPending = true;
        w->pathDirty = true;
    }
}

void SampleView::setStartCursor(float position)
{
    auto& control = *window->controlView;
    control.cursors[0]->position = position;
    // resized places the cursor at its new position.
    control.resized();
    for (auto& w : window->waveforms)
    {
        w->selectionStart = position;
        w->repaintPending = true;
    }
}

void SampleView::setEndCursor(float position)
{
    auto& control = *window->controlView;
    control.cursors[1]->position = position;
    control.resized();
    control.repaint();
    for (auto& w : window->waveforms)
    {
        w->selectionEnd = position;
        w->repaintPending = true;
    }
}

void SampleView::setThirdCursor(float position)
{
    auto& control = *window->controlView;
    control.cursors[2]->position = position;
    control.resized();
    control.repaint();
}

void SampleView::setSample(const juce::AudioBuffer<float>* sample)
{
    // A buffer of zero samples is treated like null, so every row is cleared.
    const int channels = sample != nullptr && sample->getNumSamples() > 0 ? sample->getNumChannels() : 0;
    for (std::size_t i = 0; i < window->waveforms.size(); ++i)
    {
        auto& w = *window->waveforms[i];
        // Rows past the sample's channels get no data. For a mono sample, row 0 points at channel
        // 0 and row 1 is null with a count of 0. Each row keeps a pointer into the buffer, so it
        // is not copied.
        const bool has = static_cast<int>(i) < channels;
        w.samples = has ? sample->getReadPointer(static_cast<int>(i)) : nullptr;
        w.sampleCount = has ? static_cast<std::size_t>(sample->getNumSamples()) : 0;
        std::fill(w.upper.begin(), w.upper.end(), 0.0f);
        std::fill(w.lower.begin(), w.lower.end(), 0.0f);
        w.recompute();
        w.repaintPending = true;
        w.pathDirty = true;
    }
    // At least one row and at most channelCount: null gives 1 and three channels give 2.
    window->visibleChannelCount = static_cast<std::size_t>(std::clamp<int>(channels, 1, static_cast<int>(window->channelCount)));
    // The layout and the zoom are applied by the owner at its next refresh, not here.
    window->relayoutPending = true;
    zoomResetRequested = true;
}

juce::String SampleView::wildcardFor(const juce::AudioFormatManager& formats)
{
    juce::StringArray patterns;
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        for (const auto& extension : formats.getKnownFormat(i)->getFileExtensions())
            patterns.add("*" + extension);
    return patterns.joinIntoString(",");
}

std::unique_ptr<juce::AudioFormatReader> SampleView::readerFor(const juce::StringArray& files)
{
    // Only the first file counts, and a relative path is refused before anything is opened.
    if (files.isEmpty() || !juce::File::isAbsolutePath(files[0]))
        return nullptr;
    // Only a regular file is opened: a named pipe, a device or a socket could keep the editor
    // waiting. The readers see only what the samples need; a file refused there counts as no
    // audio file.
    auto opened = SampleFileStream::open(OutsideFile::open(juce::File(files[0])));
    if (opened.stream == nullptr)
        return nullptr;
    // createReaderFor takes the stream and returns null when no registered format recognises it.
    return std::unique_ptr<juce::AudioFormatReader>(formatManager.createReaderFor(std::move(opened.stream)));
}

bool SampleView::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (dropDelegate == nullptr)
        return false;
    // Every call builds a whole reader from the file's header for the delegate to judge. The
    // delegate receives null when no reader could be made.
    return dropDelegate->isInterestedInReader(readerFor(files));
}

void SampleView::fileDragEnter(const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void SampleView::fileDragExit(const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void SampleView::filesDropped(const juce::StringArray& files, int, int)
{
    // The file is opened again here; without a delegate or a reader, the drop does nothing beyond
    // clearing the tint.
    if (dropDelegate != nullptr)
        if (auto reader = readerFor(files))
            dropDelegate->readerDropped(std::move(reader));
    dragOver = false;
    repaint();
}
