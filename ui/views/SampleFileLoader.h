#pragma once

#include "ui/views/SampleView.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Takes audio files dropped on a sample view: reads up to two channels of a file the view
// can show into a buffer of its own and shows it there. Files that are empty or longer than
// maxFrames are refused (the drag is not accepted). Message thread.
class SampleFileLoader : public SampleDropDelegate
{
public:
    // About three minutes at 44.1 kHz; 64 MB for two channels.
    static constexpr juce::int64 maxFrames = juce::int64 { 1 } << 23;

    explicit SampleFileLoader(SampleView& target) : view(target) {}
    ~SampleFileLoader() override;

    bool isInterestedInReader(std::unique_ptr<juce::AudioFormatReader> reader) override;
    void readerDropped(std::unique_ptr<juce::AudioFormatReader> reader) override;

    // Whether a reader holds something the view can show.
    static bool accepts(const juce::AudioFormatReader* reader) noexcept;

    juce::AudioBuffer<float> sample;

private:
    SampleView& view;
};
