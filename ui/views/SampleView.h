#pragma once

#include "ui/views/SampleDisplayViews.h"
#include "ui/views/ZoomAndPanView.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// Decides about audio files dropped on a sample view; it owns the readers it is given.
class SampleDropDelegate
{
public:
    virtual ~SampleDropDelegate() = default;
    virtual bool isInterestedInReader(std::unique_ptr<juce::AudioFormatReader> reader) = 0;
    virtual void readerDropped(std::unique_ptr<juce::AudioFormatReader> reader) = 0;
};

// The zoomed content of a sample view: one waveform row per visible channel, the read-head
// marks and the cursor layer on top. It takes no clicks itself; the cursors do.
class SampleWindow : public UIView
{
public:
    explicit SampleWindow(SampleControlViewDelegate* delegate);
    ~SampleWindow() override;

    void resized() override;

    std::size_t channelCount = 2;
    std::size_t visibleChannelCount = 2;
    std::vector<std::unique_ptr<SampleWaveform>> waveforms;
    std::unique_ptr<SampleReadHeadsView> readHeads;
    std::unique_ptr<SampleControlView> controlView;
    bool relayoutPending = false;
};

// An audio sample as per-channel waveforms with three cursors and read-head marks, zoomed
// and panned with the mouse; audio files dropped on it go to its drop delegate, read with
// the audio formats registered here through a SampleFileStream; a drag or drop of anything
// but a regular file is refused without opening it. Its owner (the sample view
// container) drives the cursors, the read-head mode and the gains. Message thread.
class SampleView : public ZoomAndPanView, public juce::FileDragAndDropTarget
{
public:
    explicit SampleView(SampleControlViewDelegate* delegate);
    ~SampleView() override;

    void dragStarted() override;
    void dragEnded() override;
    void visibleRangeChanged(float start, float end, float anchor) override;
    void paint(juce::Graphics&) override;

    // Mode 1 reads the sample backwards (reversed envelopes), 0 forwards.
    void setReadHeadsMode(int mode);
    void setStartCursor(float position);
    void setEndCursor(float position);
    void setThirdCursor(float position);
    // Shows the owner's sample (null: none); the buffer must outlive the view or the next call.
    // One row per channel, at most two; the zoom is reset at the next refresh.
    void setSample(const juce::AudioBuffer<float>* sample);

    // "*.ext" for every extension of every registered format, in registration order,
    // joined by commas; empty when none is registered.
    juce::String getAudioFileWildcard() const { return wildcardFor(formatManager); }
    static juce::String wildcardFor(const juce::AudioFormatManager& formats);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray&, int, int) override;
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray&) override;
    void filesDropped(const juce::StringArray& files, int, int) override;

    SampleDropDelegate* dropDelegate = nullptr;
    std::unique_ptr<SampleWindow> window;
    juce::AudioFormatManager formatManager;
    bool dragOver = false;
    bool zoomResetRequested = false;

private:
    std::unique_ptr<juce::AudioFormatReader> readerFor(const juce::StringArray& files);
};
