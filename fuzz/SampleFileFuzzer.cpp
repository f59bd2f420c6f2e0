// Outside bytes dropped on the sample view as an audio file, along the view's path: the stream
// that gives the readers only the format and the sound, the formats the view registers (WAV and
// AIFF) reading its header, the loader refusing what it cannot read or show and reading the
// rest. Nothing may hang or touch memory it does not own, and what is shown is what the header
// promised and the bytes hold.
#include "ui/views/SampleFileLoader.h"
#include "ui/views/SampleFileStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    auto opened = SampleFileStream::open(std::make_unique<juce::MemoryInputStream>(data, size, false));
    if (opened.stream == nullptr)
        return 0;
    std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor(std::move(opened.stream)) };
    if (reader == nullptr)
        return 0;
    const bool refused = SampleFileLoader::refusalFor(reader.get()).isNotEmpty();
    const auto result = SampleFileLoader::read(*reader, [] { return false; });
    if (result.refusal.isNotEmpty())
        return 0;
    // Taken: the header's frames, one or two channels, every byte of them in the input.
    const auto frames = reader->lengthInSamples;
    const auto frameBytes = static_cast<std::int64_t>(reader->numChannels) * reader->bitsPerSample / 8;
    const auto& sample = result.sample;
    if (refused || sample.getNumSamples() != frames || sample.getNumChannels() < 1 || sample.getNumChannels() > 2
        || frames * frameBytes > static_cast<std::int64_t>(size))
        __builtin_trap();
    return 0;
}
