#pragma once

#include "ui/views/SampleView.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// Takes audio files dropped on a sample view and shows up to two of their channels there.
// A file is refused, before any of its samples is read, when the reader could not read it
// or the view could not show it; a refused drag is not accepted and a refused drop leaves the
// view as it was, with the reason in `refusal`. Accepted files are read on a background
// thread, so that a long one never stalls the editor: the owner's tick collects the result
// (showFinishedRead). A read still running when a new file is dropped or the loader goes is
// abandoned; it touches nothing of the loader or the view. Message thread, except read.
class SampleFileLoader : public SampleDropDelegate
{
public:
    // About three minutes at 44.1 kHz; 64 MB for two channels.
    static constexpr juce::int64 maxFrames = juce::int64 { 1 } << 23;
    // JUCE's WAV and AIFF readers pass the samples through a buffer of this many bytes, a
    // whole number of frames at a time; with a wider frame they never return (7.0.5).
    static constexpr juce::int64 maxFrameBytes = 480 * 3 * 4;
    // Frames read between two looks at whether the read was abandoned.
    static constexpr int framesPerStep = 1 << 16;

    explicit SampleFileLoader(SampleView& target) : view(target) {}
    ~SampleFileLoader() override;

    bool isInterestedInReader(std::unique_ptr<juce::AudioFormatReader> reader) override;
    void readerDropped(std::unique_ptr<juce::AudioFormatReader> reader) override;

    // The owner's tick: shows the sample of a read that finished, or records why it failed.
    void showFinishedRead();
    bool isReading() const noexcept { return pending != nullptr; }

    // Why a reader's file cannot be taken, from its header alone; empty when it can.
    static juce::String refusalFor(const juce::AudioFormatReader* reader);

    // Reads the first one or two channels of an accepted file, stopping early when stop says
    // so; a file whose data ends before its header says it does is refused. Any thread.
    struct Result
    {
        juce::AudioBuffer<float> sample;
        juce::String refusal;  // empty when sample holds the file
    };
    static Result read(juce::AudioFormatReader& reader, const std::function<bool()>& stop);

    juce::AudioBuffer<float> sample;  // what the view shows
    juce::String refusal;             // why the last file dropped is not shown; empty otherwise

private:
    // What the reading thread and the loader share: the loader only looks at `result` after
    // `finished`; the thread only looks at `abandoned`.
    struct PendingRead
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        Result result;
        std::atomic<bool> abandoned { false };
        std::atomic<bool> finished { false };
    };
    class ReadJob;

    void abandonPendingRead();

    SampleView& view;
    std::shared_ptr<PendingRead> pending;
};
