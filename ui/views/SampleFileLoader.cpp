#include "ui/views/SampleFileLoader.h"

SampleFileLoader::~SampleFileLoader()
{
    view.setSample(nullptr);
}

bool SampleFileLoader::accepts(const juce::AudioFormatReader* reader) noexcept
{
    return reader != nullptr && reader->numChannels > 0 && reader->lengthInSamples > 0 && reader->lengthInSamples <= maxFrames;
}

bool SampleFileLoader::isInterestedInReader(std::unique_ptr<juce::AudioFormatReader> reader)
{
    return accepts(reader.get());
}

void SampleFileLoader::readerDropped(std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (!accepts(reader.get()))
        return;
    const int channels = static_cast<int>(std::min<unsigned int>(reader->numChannels, 2));
    const int frames = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> loaded { channels, frames };
    // A file that cannot be read to its end keeps the sample shown before.
    if (!reader->read(&loaded, 0, frames, 0, true, channels > 1))
        return;
    view.setSample(nullptr);
    sample = std::move(loaded);
    view.setSample(&sample);
}
