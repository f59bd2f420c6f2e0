/*
 * Helpers that let a command-line host drive a plug-in processor. They cover finding a parameter
 * by hashed id, raw id or name, and checking and applying "Id=value" text. They also switch the
 * optional second input bus, make level-normalised stereo pink noise, copy it into bus channels,
 * flush a processor before timing and time processBlock. applyAssignment uses findParameter and
 * the text checks in the anonymous namespace, and returns an empty string on success or an error
 * message otherwise. benchmark relies on copyIntoBus and sidechainBusIndex to feed each block.
 */
#include "host/ProcessorDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vantor::host
{
juce::String vst3IdFor(const juce::String& parameterId)
{
    // Mirrors the plug-in wrapper's default (Studio One compatible) id scheme.
    auto id = static_cast<std::uint32_t>(parameterId.hashCode());
    // Clearing the top bit keeps the id non-negative; a hash of -1 becomes 0xffffffff and then
    // 2147483647.
    id &= 0x7fffffffu;
    return juce::String(id);
}

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& key)
{
    // The key is hashed once so the first pass can compare it with each parameter's id without
    // rehashing.
    const auto hashed = vst3IdFor(key);
    auto idOf = [](juce::AudioProcessorParameter* p) -> juce::String
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            return hosted->getParameterID();
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
            return withId->getParameterID();
        return {};
    };

    // Three passes, in priority order: the hashed form, then the raw id, then the display name
    // ignoring case. A hashed match therefore wins even when another parameter has the key itself
    // as its id or name.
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

namespace
{
// Length of a plain decimal number at the start of `text` ([+-]digits[.digits][e[+-]digits],
// at least one digit), or -1 when the text does not start with one or its exponent is cut
// short ("0.5e").
int decimalPrefix(const std::string& text)
{
    std::size_t i = 0;
    auto digits = [&]
    {
        const auto start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits before and after the point are counted together, so ".5" gives 2 but "." or "-" alone
    // give -1.
    auto count = digits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        count += digits();
    }
    if (count == 0)
        return -1;
    // The exponent is read only after the mantissa has digits. "1e5x" gives 3, while "0.5e" gives
    // -1 instead of stopping at 3.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return -1;
    }
    return static_cast<int>(i);
}

// A finite number, alone or followed by a unit word ("50", "-12 dB", "1.5kHz", "30%").
bool isNumberInUnits(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const auto end = decimalPrefix(utf8);
    // strtod sees only the prefix, so trailing units never reach it. The finiteness check rejects
    // prefixes such as a long run of digits that overflows to infinity.
    if (end < 0 || !std::isfinite(std::strtod(utf8.substr(0, static_cast<std::size_t>(end)).c_str(), nullptr)))
        return false;
    // The rest after trimming may hold letters and % only. "1.5kHz" passes with "kHz", but "1.5 k
    // Hz" fails on its inner space and "1 2" fails on the digit.
    return text.substring(end).trim().containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ%");
}

// A normalised value: a plain number, nothing else.
bool isPlainNumber(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    // The prefix has to span the whole text, so "0.25" passes and "0.25x" or "@0.25" do not.
    return decimalPrefix(utf8) == static_cast<int>(utf8.size())
           && std::isfinite(std::strtod(utf8.c_str(), nullptr));
}

bool hasControlCharacters(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Characters below space and DEL count as control characters.
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// The texts of a parameter with a few steps (a hosted parameter does not list them itself).
juce::StringArray stepTexts(juce::AudioProcessorParameter& parameter)
{
    auto texts = parameter.getAllValueStrings();
    const auto steps = parameter.getNumSteps();
    // Only a parameter that lists no texts and has 2 to 32 steps is sampled. With 3 steps the
    // values are 0, 0.5 and 1, and duplicate texts are dropped.
    if (texts.isEmpty() && steps >= 2 && steps <= 32)
        for (int i = 0; i < steps; ++i)
            texts.addIfNotAlreadyThere(parameter.getText(static_cast<float>(i) / static_cast<float>(steps - 1), 1024).trim());
    return texts;
}

juce::String acceptedForms(juce::AudioProcessorParameter& parameter, const juce::String& key)
{
    juce::String forms = "give a number in its units (e.g. " + key + "=" + parameter.getCurrentValueAsText() + ")";
    const auto texts = stepTexts(parameter);
    if (!texts.isEmpty())
        forms << ", one of " << texts.joinIntoString(", ");
    forms << " or @ and a normalised number from 0 to 1 (e.g. " << key << "=@0.25)";
    return forms;
}
} // namespace

juce::String applyAssignment(juce::AudioProcessor& processor, const juce::String& assignment)
{
    const auto eq = assignment.indexOfChar('=');
    // Catches both a missing '=' (index -1) and a leading '=' (index 0).
    if (eq <= 0)
        return "expected Id=value, got '" + assignment + "'";

    const auto key = assignment.substring(0, eq).trim();
    const auto text = assignment.substring(eq + 1).trim();
    // A key made only of spaces is empty after trimming, which the index check alone does not
    // catch.
    if (key.isEmpty())
        return "expected Id=value, got '" + assignment + "'";

    auto* parameter = findParameter(processor, key);
    if (parameter == nullptr)
        return "the plug-in has no parameter '" + key + "'";

    const auto refuse = [&] { return "'" + text + "' is not a value for " + key + ": " + acceptedForms(*parameter, key); };
    if (text.isEmpty() || hasControlCharacters(text))
        return refuse();

    float normalised = 0.0f;
    if (text.startsWithChar('@'))
    {
        const auto number = text.substring(1).trim();
        if (!isPlainNumber(number))
            return refuse();
        normalised = number.getFloatValue();
    }
    else
    {
        // A number with its unit, or a text the parameter itself shows for the value the
        // plug-in's parser gives it; anything else would come back as some default.
        normalised = parameter->getValueForText(text);
        // A text counts as the parameter's own only if formatting the parsed value gives the same
        // text back, ignoring case.
        const auto isOwnText = std::isfinite(normalised) && parameter->getText(normalised, 1024).trim().equalsIgnoreCase(text);
        if (!isOwnText && !isNumberInUnits(text))
            return refuse();
    }

    // This also covers '@' values such as "@1.5" or "@-0.1", and a parser result outside 0 to 1.
    if (!std::isfinite(normalised) || normalised < 0.0f || normalised > 1.0f)
        return "'" + text + "' gives no valid value for " + key + ": " + acceptedForms(*parameter, key);

    // An in-process parameter tells its listeners itself, as the VST3 wrapper does for the module's.
    if (dynamic_cast<juce::AudioPluginInstance*>(&processor) != nullptr)
        parameter->setValue(normalised);
    else
        parameter->setValueNotifyingHost(normalised);
    return {};
}

int sidechainBusIndex(const juce::AudioProcessor& processor)
{
    // The second input bus is taken as the sidechain whenever there is more than one input bus; -1
    // means none.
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
    // The result is whatever the processor reports for the new layout, so a refused layout gives
    // false.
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
    // Each call advances the state by a fixed step and mixes a copy of it, so the sequence depends
    // only on the seed.
    auto z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 53 bits are scaled and shifted down by one to give a float centred on zero.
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
    // b6 is added before it is updated, so it carries the previous sample's white value into this
    // output.
    const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
    b6 = w * 0.115926f;
    return pink;
}

juce::AudioBuffer<float> pinkNoise(int numSamples, std::uint64_t seed)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Each channel gets its own seed, so the two channels differ but repeat for the same seed.
        PinkNoise noise(seed + static_cast<std::uint64_t>(ch) * 0x1000193ULL);
        auto* data = buffer.getWritePointer(ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = noise.next();
    }

    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            sum += static_cast<double>(buffer.getSample(ch, i)) * buffer.getSample(ch, i);
    // The RMS covers both channels together; the max keeps a zero-length buffer from dividing by
    // zero.
    const auto rms = std::sqrt(sum / std::max(1, 2 * numSamples));
    // The gain sets the overall RMS to 10^(-18/20), about 0.126; a silent buffer is left as it is.
    if (rms > 0.0)
        buffer.applyGain(static_cast<float>(std::pow(10.0, -18.0 / 20.0) / rms));
    return buffer;
}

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
        // Each channel is cleared first, so any samples the source cannot fill stay silent. With
        // 1000 source samples, sourceStart 900 and numSamples 256, 100 are copied and 156 stay
        // zero.
        block.clear(index, 0, numSamples);
        if (source == nullptr || source->getNumChannels() == 0)
            continue;
        // A source with fewer channels repeats its last channel, so a mono source feeds every
        // channel of the bus.
        const auto srcChannel = std::min(ch, source->getNumChannels() - 1);
        const auto available = std::clamp(source->getNumSamples() - sourceStart, 0, numSamples);
        if (available > 0)
            block.copyFrom(index, 0, *source, srcChannel, sourceStart, available);
    }
}

void settleLatency(juce::AudioProcessor& processor, int blockSize)
{
    juce::AudioBuffer<float> silence(std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock(silence, midi);
#if JUCE_MODAL_LOOPS_PERMITTED
    // A hosted module reports its latency through the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
#endif
    // The reset discards whatever state the silent block left, so timed blocks start from a fresh
    // processor.
    processor.reset();
}

namespace
{
// Every timed interval also holds part of the two clock reads around it, about one read's
// worth (tens of ns on a virtual machine), which is not the processor's cost and would
// weigh on small blocks only. Back-to-back reads measure that share; the median is taken.
std::chrono::nanoseconds clockReadCost()
{
    // An odd count of 1001 makes the middle element an exact median.
    std::vector<std::chrono::nanoseconds> gaps(1001);
    for (auto& gap : gaps)
    {
        const auto a = std::chrono::steady_clock::now();
        const auto b = std::chrono::steady_clock::now();
        gap = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a);
    }
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}
} // namespace

std::vector<double> benchmark(juce::AudioProcessor& instance,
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
    // The loop point is rounded down to whole blocks so no block runs past the signal. For
    // example, 48000 samples with 512-sample blocks wrap at 47616.
    const auto signalLength = signal.getNumSamples() - signal.getNumSamples() % blockSize;
    const auto clockCost = clockReadCost();

    // Each pass restarts at the signal's start and returns nanoseconds of processing per sample
    // frame.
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
            // One clock-read cost is subtracted per block so that small blocks are not charged for
            // timing overhead.
            spent += std::chrono::steady_clock::now() - t0 - clockCost;
            pos += blockSize;
            if (pos >= signalLength)
                pos = 0;
        }
        return static_cast<double>(spent.count()) / static_cast<double>(frames);
    };

    const auto sampleRate = instance.getSampleRate();
    // Rounded down to whole blocks; 2 s at 48000 Hz with 512-sample blocks gives 187 blocks, or
    // 95744 frames.
    const auto frames = static_cast<std::int64_t>(seconds * sampleRate) / blockSize * blockSize;
    // The warm-up pass covers about one second, also rounded down to whole blocks, and its result
    // is dropped.
    pass(static_cast<std::int64_t>(sampleRate) / blockSize * blockSize); // warm caches and ramps

    std::vector<double> results;
    for (int r = 0; r < runs; ++r)
        results.push_back(pass(frames));
    return results;
}

} // namespace vantor::host
