#include "host/VantorHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace vantor::host
{
juce::File defaultBundle()
{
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
    for (auto* type : types)
        if (!type->isInstrument)
        {
            chosen = type;
            break;
        }
    if (chosen == nullptr && !types.isEmpty())
        chosen = types.getFirst();
    if (chosen == nullptr)
    {
        error = "no VST3 class found in " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String message;
    auto instance = format.createInstanceFromDescription(*chosen, sampleRate, blockSize, message);
    if (instance == nullptr)
        error = "could not instantiate " + chosen->name + ": " + message;
    return instance;
}

juce::String vst3IdFor(const juce::String& parameterId)
{
    // Mirrors the plug-in wrapper's default (Studio One compatible) id scheme.
    auto id = static_cast<std::uint32_t>(parameterId.hashCode());
    id &= 0x7fffffffu;
    return juce::String(id);
}

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& key)
{
    const auto hashed = vst3IdFor(key);
    auto idOf = [](juce::AudioProcessorParameter* p) -> juce::String
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            return hosted->getParameterID();
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
            return withId->getParameterID();
        return {};
    };

    for (auto* p : processor.getParameters())
        if (idOf(p) == hashed)
            return p;
    for (auto* p : processor.getParameters())
        if (idOf(p) == key)
            return p;
    for (auto* p : processor.getParameters())
        if (p->getName(1024).equalsIgnoreCase(key))
            return p;
    return nullptr;
}

juce::String applyAssignment(juce::AudioProcessor& processor, const juce::String& assignment)
{
    const auto eq = assignment.indexOfChar('=');
    if (eq <= 0)
        return "expected Id=value, got '" + assignment + "'";

    const auto key = assignment.substring(0, eq).trim();
    const auto text = assignment.substring(eq + 1).trim();
    if (key.isEmpty() || text.isEmpty())
        return "expected Id=value, got '" + assignment + "'";

    auto* parameter = findParameter(processor, key);
    if (parameter == nullptr)
        return "the plug-in has no parameter '" + key + "'";

    float normalised = 0.0f;
    if (text.startsWithChar('@'))
    {
        const auto number = text.substring(1).trim();
        if (!number.containsOnly("0123456789.-+eE") || number.isEmpty())
            return "'" + text + "' is not a normalised value for " + key;
        normalised = number.getFloatValue();
    }
    else
    {
        normalised = parameter->getValueForText(text);
    }

    if (!std::isfinite(normalised) || normalised < 0.0f || normalised > 1.0f)
        return "'" + text + "' gives no valid value for " + key;

    parameter->setValue(normalised);
    return {};
}

int sidechainBusIndex(const juce::AudioProcessor& processor)
{
    return processor.getBusCount(true) > 1 ? 1 : -1;
}

bool setSidechainEnabled(juce::AudioProcessor& processor, bool enabled)
{
    const auto index = sidechainBusIndex(processor);
    if (index < 0)
        return false;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference(index) =
        enabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    return processor.setBusesLayout(layout);
}

//==============================================================================
PinkNoise::PinkNoise(std::uint64_t seed) noexcept
    : state(seed == 0 ? 0x9e3779b97f4a7c15ULL : seed)
{
}

float PinkNoise::white() noexcept
{
    // splitmix64: cheap, deterministic, good enough for test material
    state += 0x9e3779b97f4a7c15ULL;
    auto z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<float>(static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

float PinkNoise::next() noexcept
{
    const auto w = white();
    b0 = 0.99886f * b0 + w * 0.0555179f;
    b1 = 0.99332f * b1 + w * 0.0750759f;
    b2 = 0.96900f * b2 + w * 0.1538520f;
    b3 = 0.86650f * b3 + w * 0.3104856f;
    b4 = 0.55000f * b4 + w * 0.5329522f;
    b5 = -0.7616f * b5 - w * 0.0168980f;
    const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
    b6 = w * 0.115926f;
    return pink;
}

juce::AudioBuffer<float> pinkNoise(int numSamples, std::uint64_t seed)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
    {
        PinkNoise noise(seed + static_cast<std::uint64_t>(ch) * 0x1000193ULL);
        auto* data = buffer.getWritePointer(ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = noise.next();
    }

    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            sum += static_cast<double>(buffer.getSample(ch, i)) * buffer.getSample(ch, i);
    const auto rms = std::sqrt(sum / std::max(1, 2 * numSamples));
    if (rms > 0.0)
        buffer.applyGain(static_cast<float>(std::pow(10.0, -18.0 / 20.0) / rms));
    return buffer;
}

juce::AudioBuffer<float> testSignal(double sampleRate, double seconds)
{
    const auto length = static_cast<int>(sampleRate * seconds);
    auto buffer = pinkNoise(length);
    const auto start = static_cast<int>(sampleRate);
    const auto end = std::min(length, start + static_cast<int>(sampleRate * 0.5));
    const auto amplitude = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    for (int i = start; i < end; ++i)
    {
        const auto s = amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * (i - start) / sampleRate));
        for (int ch = 0; ch < 2; ++ch)
            buffer.addSample(ch, i, s);
    }
    return buffer;
}

static double toDb(double gain)
{
    return gain > 1.0e-10 ? 20.0 * std::log10(gain) : -200.0;
}

Levels measure(const juce::AudioBuffer<float>& buffer)
{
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

//==============================================================================
namespace
{
void copyIntoBus(juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, int bus,
                 const juce::AudioBuffer<float>* source, int sourceStart, int numSamples)
{
    const auto* b = processor.getBus(true, bus);
    if (b == nullptr || !b->isEnabled())
        return;
    for (int ch = 0; ch < b->getNumberOfChannels(); ++ch)
    {
        const auto index = processor.getChannelIndexInProcessBlockBuffer(true, bus, ch);
        if (index >= block.getNumChannels())
            continue;
        block.clear(index, 0, numSamples);
        if (source == nullptr || source->getNumChannels() == 0)
            continue;
        const auto srcChannel = std::min(ch, source->getNumChannels() - 1);
        const auto available = std::clamp(source->getNumSamples() - sourceStart, 0, numSamples);
        if (available > 0)
            block.copyFrom(index, 0, *source, srcChannel, sourceStart, available);
    }
}
} // namespace

juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance,
                                const juce::AudioBuffer<float>& main,
                                const juce::AudioBuffer<float>* sidechain,
                                int blockSize,
                                bool compensateLatency)
{
    const auto latency = compensateLatency ? std::max(0, instance.getLatencySamples()) : 0;
    const auto length = main.getNumSamples();
    const auto total = length + latency;
    const auto outChannels = std::max(1, instance.getMainBusNumOutputChannels());
    const auto blockChannels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());

    juce::AudioBuffer<float> block(blockChannels, blockSize);
    juce::AudioBuffer<float> out(outChannels, length);
    out.clear();
    juce::MidiBuffer midi;

    for (int pos = 0; pos < total; pos += blockSize)
    {
        const auto n = std::min(blockSize, total - pos);
        block.setSize(blockChannels, n, false, false, true);
        block.clear();
        copyIntoBus(instance, block, 0, &main, pos, n);
        if (sidechain != nullptr && sidechainBusIndex(instance) > 0)
            copyIntoBus(instance, block, sidechainBusIndex(instance), sidechain, pos, n);

        midi.clear();
        instance.processBlock(block, midi);

        for (int ch = 0; ch < outChannels; ++ch)
        {
            const auto index = instance.getChannelIndexInProcessBlockBuffer(false, 0, ch);
            for (int i = 0; i < n; ++i)
            {
                const auto dest = pos + i - latency;
                if (dest >= 0 && dest < length)
                    out.setSample(ch, dest, block.getSample(index, i));
            }
        }
    }
    return out;
}

std::vector<double> benchmark(juce::AudioPluginInstance& instance,
                              const juce::AudioBuffer<float>& signal,
                              int blockSize,
                              double seconds,
                              int runs)
{
    juce::ScopedNoDenormals noDenormals;
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();

    const auto blockChannels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const auto sidechain = sidechainBusIndex(instance);
    juce::AudioBuffer<float> block(blockChannels, blockSize);
    juce::MidiBuffer midi;
    const auto signalLength = signal.getNumSamples() - signal.getNumSamples() % blockSize;

    auto pass = [&](std::int64_t frames) -> double
    {
        std::chrono::nanoseconds spent { 0 };
        int pos = 0;
        for (std::int64_t done = 0; done < frames; done += blockSize)
        {
            copyIntoBus(instance, block, 0, &signal, pos, blockSize);
            if (sidechain > 0)
                copyIntoBus(instance, block, sidechain, &signal, pos, blockSize);
            midi.clear();
            const auto t0 = std::chrono::steady_clock::now();
            instance.processBlock(block, midi);
            spent += std::chrono::steady_clock::now() - t0;
            pos += blockSize;
            if (pos >= signalLength)
                pos = 0;
        }
        return static_cast<double>(spent.count()) / static_cast<double>(frames);
    };

    const auto sampleRate = instance.getSampleRate();
    const auto frames = static_cast<std::int64_t>(seconds * sampleRate) / blockSize * blockSize;
    pass(static_cast<std::int64_t>(sampleRate) / blockSize * blockSize); // warm caches and ramps

    std::vector<double> results;
    for (int r = 0; r < runs; ++r)
        results.push_back(pass(frames));
    return results;
}

juce::AudioBuffer<float> readAudio(const juce::File& file, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
    {
        error = "cannot read audio from " + file.getFullPathName();
        return {};
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = file.getFileName() + " has " + juce::String(reader->numChannels) + " channels; mono or stereo expected";
        return {};
    }
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
    {
        error = file.getFileName() + " has an unusable length";
        return {};
    }

    const auto length = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> buffer(2, length);
    if (!reader->read(&buffer, 0, length, 0, true, true))
    {
        error = "read error in " + file.getFullPathName();
        return {};
    }
    if (reader->numChannels == 1)
        buffer.copyFrom(1, 0, buffer, 0, 0, length);
    sampleRate = reader->sampleRate;
    return buffer;
}

juce::String writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // Written next to the target and moved over it only when complete.
    juce::TemporaryFile temp(file);
    {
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
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
            return "write error in " + temp.getFile().getFullPathName();
    }
    if (!temp.overwriteTargetFileWithTemporary())
        return "cannot replace " + file.getFullPathName();
    return {};
}
} // namespace vantor::host
