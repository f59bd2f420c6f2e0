/*
 * Loads a VST3 module through JUCE's hosting, makes and measures test material, runs a prepared
 * instance over whole buffers block by block, and reads and writes WAV files for the render tool.
 * Audio comes from readAudio or testSignal as a stereo buffer. render pushes it through
 * copyIntoBus and processBlock and gathers the main output bus. measure, inspect and writeWav then
 * take the result. loadVst3 must run first, on the message thread, and render needs an instance
 * that is already prepared; apart from the instance passed in, the functions share no state.
 */
#include "host/VantorHost.h"

#include "render/WavFile.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vantor::host
{
juce::File defaultBundle()
{
    // The path is built without checking that it exists; loadVst3 reports a missing bundle.
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile(".vst3")
        .getChildFile("Vantor Multiband Compressor.vst3");
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::File& bundle,
                                                    double sampleRate,
                                                    int blockSize,
                                                    juce::String& error)
{
    if (!bundle.exists())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());

    const juce::PluginDescription* chosen = nullptr;
    // Prefers the first class that is not an instrument, so an effect wins when a bundle declares
    // both kinds.
    for (auto* type : types)
        if (!type->isInstrument)
        {
            chosen = type;
            break;
        }
    // Falls back to the first listed class, so a bundle with only instruments still loads.
    if (chosen == nullptr && !types.isEmpty())
        chosen = types.getFirst();
    if (chosen == nullptr)
    {
        error = "no VST3 class found in " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String message;
    auto instance = format.createInstanceFromDescription(*chosen, sampleRate, blockSize, message);
    // `error` is only set when the instance is null, so callers must test the pointer rather than
    // the text.
    if (instance == nullptr)
        error = "could not instantiate " + chosen->name + ": " + message;
    return instance;
}


juce::AudioBuffer<float> testSignal(double sampleRate, double seconds)
{
    // Truncates the length: 48000 Hz for 5 s gives 240000 samples, and the burst then covers
    // samples 48000 to 71999.
    const auto length = static_cast<int>(sampleRate * seconds);
    auto buffer = pinkNoise(length);
    const auto start = static_cast<int>(sampleRate);
    // The min clamps the burst to the signal: anything shorter than 1.5 s gets a shortened burst,
    // and one of 1 s or less gets none.
    const auto end = std::min(length, start + static_cast<int>(sampleRate * 0.5));
    // -6 dB gives about 0.501 in linear gain.
    const auto amplitude = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    for (int i = start; i < end; ++i)
    {
        // The phase counts from the burst start, so the sine begins at zero. It is added to the
        // noise, so the combined peak can exceed -6 dBFS.
        const auto s = amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * (i - start) / sampleRate));
        for (int ch = 0; ch < 2; ++ch)
            buffer.addSample(ch, i, s);
    }
    return buffer;
}

static double toDb(double gain)
{
    // Gains at or below 1e-10 map to the -200 floor, so silence gives a finite number; dbText
    // prints that floor as "-inf".
    return gain > 1.0e-10 ? 20.0 * std::log10(gain) : -200.0;
}

Levels measure(const juce::AudioBuffer<float>& buffer)
{
    // Pools every channel into one peak and one RMS. For example, a full-scale sine on one channel
    // and silence on the other gives a pooled RMS of 0.5, about -6.02 dB. An empty buffer gives
    // -200 for both.
    double peak = 0.0, sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double s = buffer.getSample(ch, i);
            peak = std::max(peak, std::abs(s));
            sum += s * s;
        }
    const auto count = static_cast<double>(buffer.getNumChannels()) * buffer.getNumSamples();
    return { toDb(peak), toDb(count > 0 ? std::sqrt(sum / count) : 0.0) };
}

SampleHealth inspect(const juce::AudioBuffer<float>& buffer, int numSamples)
{
    SampleHealth health;
    // A negative count means the whole buffer; a larger count is clamped to the buffer's length.
    const auto n = numSamples < 0 ? buffer.getNumSamples() : std::min(numSamples, buffer.getNumSamples());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < n; ++i)
        {
            const auto s = buffer.getSample(ch, i);
            if (!std::isfinite(s))
                ++health.nonFinite;
            else if (s != 0.0f && std::abs(s) < std::numeric_limits<float>::min())
                ++health.denormal;
        }
    return health;
}

juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance,
                                const juce::AudioBuffer<float>& main,
                                const juce::AudioBuffer<float>* sidechain,
                                int blockSize,
                                bool compensateLatency)
{
    // A negative reported latency counts as none.
    const auto latency = compensateLatency ? std::max(0, instance.getLatencySamples()) : 0;
    const auto length = main.getNumSamples();
    // Runs `latency` samples past the input's end, so the delayed last samples still reach the
    // output.
    const auto total = length + latency;
    const auto outChannels = std::max(1, instance.getMainBusNumOutputChannels());
    // One buffer serves as both input and output of processBlock, so it needs as many rows as the
    // wider side.
    const auto blockChannels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());

    juce::AudioBuffer<float> block(blockChannels, blockSize);
    juce::AudioBuffer<float> out(outChannels, length);
    out.clear();
    juce::MidiBuffer midi;

    for (int pos = 0; pos < total; pos += blockSize)
    {
        const auto n = std::min(blockSize, total - pos);
        // Keeps the allocation when the final block is shorter.
        block.setSize(blockChannels, n, false, false, true);
        block.clear();
        copyIntoBus(instance, block, 0, &main, pos, n);
        // An index above 0 means an auxiliary bus exists beyond the main one; otherwise the
        // side-chain buffer is ignored.
        if (sidechain != nullptr && sidechainBusIndex(instance) > 0)
            copyIntoBus(instance, block, sidechainBusIndex(instance), sidechain, pos, n);

        midi.clear();
        instance.processBlock(block, midi);

        for (int ch = 0; ch < outChannels; ++ch)
        {
            // Maps channel ch of main output bus 0 to its row in the block.
            const auto index = instance.getChannelIndexInProcessBlockBuffer(false, 0, ch);
            for (int i = 0; i < n; ++i)
            {
                // Shifts the output back by the latency. With a latency of 64 and a block of 512,
                // the first 64 samples of block 0 are dropped, and block sample 64 lands at output
                // index 0.
                const auto dest = pos + i - latency;
                if (dest >= 0 && dest < length)
                    out.setSample(ch, dest, block.getSample(index, i));
            }
        }
    }
    return out;
}

juce::AudioBuffer<float> readAudio(const juce::File& file, double& sampleRate, juce::String& error)
{
    wav::Limits limits;
    // Caps the frame count so that the later cast of the length to int cannot overflow.
    limits.maxFrames = static_cast<std::uint64_t>(std::numeric_limits<int>::max() / 2);
    auto result = wav::readFile(file.getFullPathName().toStdString(), limits);
    if (!result.ok())
    {
        error = juce::String::fromUTF8(result.error.c_str());
        return {};
    }
    const auto channels = static_cast<int>(result.audio.channels.size());
    if (channels > 2)
    {
        error = file.getFileName() + " has " + juce::String(channels) + " channels; mono or stereo expected";
        return {};
    }

    const auto length = static_cast<int>(result.audio.numFrames());
    juce::AudioBuffer<float> buffer(2, length);
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom(ch, 0, result.audio.channels[static_cast<std::size_t>(std::min(ch, channels - 1))].data(), length);
    // Only set on success; on failure the caller's rate is left unchanged.
    sampleRate = result.audio.sampleRate;
    return buffer;
}

juce::String writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // Written next to the target and moved over it only when complete.
    juce::TemporaryFile temp(file);
    {
        // The stream stays owned here until the writer exists, so a refused writer does not leak
        // it.
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile());
        if (!stream->openedOk())
            return "cannot write " + temp.getFile().getFullPathName();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(buffer.getNumChannels()), 24, {}, 0));
        if (writer == nullptr)
            return "the WAV writer refused " + juce::String(sampleRate) + " Hz, "
                   + juce::String(buffer.getNumChannels()) + " channels";
        stream.release(); // the writer owns it now
        // The inner scope destroys the writer before the rename, so the temporary file is complete
        // when it is moved.
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
            return "write error in " + temp.getFile().getFullPathName();
    }
    // rename() replaces a file and nothing else: a folder that appeared at the path
    // meanwhile stays, and the temporary file goes with `temp`.
    if (file.isDirectory())
        return file.getFullPathName() + " is a folder; nothing written";
    // On failure, `temp` deletes the temporary file when it goes out of scope; on success the file
    // now lives at `file`.
    if (std::rename(temp.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return "cannot write " + file.getFullPathName() + ": " + juce::String(std::strerror(errno));
    return {};
}
} // namespace vantor::host
