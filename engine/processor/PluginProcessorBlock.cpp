#include "engine/processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isNoteEvent(const juce::MidiMessage& message)
{
    // Note-on with velocity 0 counts as a note-off, and both open a sub-block.
    return message.isNoteOn(true) || message.isNoteOff(true);
}
} // namespace

void PluginProcessor::prepareToPlay(double sampleRate, int)
{
    auto* outputBus = getBus(false, 0);
    const int channels = outputBus != nullptr ? outputBus->getNumberOfChannels() : 0;

    // The vector routines pick their implementation when the module loads: nothing to
    // initialise here. The kernel's randomisation is seeded from the clock.
    kernel->seedRandomFromTime();

    kernel->channelCount = channels;

    // A rate that is not a positive finite number would make every ramp and filter
    // meaningless: keep the rate the kernel had.
    if (std::isfinite(sampleRate) && sampleRate > 0.0)
    {
        const auto rate = static_cast<float>(sampleRate);
        kernel->sampleRate = static_cast<double>(rate);

        const auto nyquist = static_cast<float>(static_cast<double>(rate) * 0.5);
        if (nyquist != kernel->nyquist)
        {
            kernel->nyquist = nyquist;
            kernel->inverseNyquist = 1.0f / nyquist;
        }

        // 0.02 s in single precision, taken in double: 881 samples at 44100 Hz.
        const auto rampLength = static_cast<std::uint64_t>(
            std::floor(static_cast<double>(rate) * static_cast<double>(0.02f)));
        kernel->minimumRampLength.store(rampLength);
        kernel->parameterList->rampLength = rampLength;
    }

    kernel->prepare();

    // Hosts learn the latency before the first block: a host reading it when this returns
    // reads this preparation's.
    latency.want(kernel->getLatencySamples());
    reportLatency();

    // Room for a typical block's output MIDI, so that collecting it does not allocate.
    midiOutput.ensureSize(2048);
}

void PluginProcessor::processingSetUp(double sampleRate)
{
    // As prepareToPlay will take it: a rate that is no positive finite number keeps the
    // kernel's, and the kernel works at the rate's single-precision value.
    if (! (std::isfinite(sampleRate) && sampleRate > 0.0))
        return;
    latency.want(kernel->latencySamplesAt(static_cast<double>(static_cast<float>(sampleRate))));
    reportLatency();
}

void PluginProcessor::reportLatency()
{
    latency.handOver([this](int samples) { setLatencySamples(samples); });
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    processBlockInCallersDenormalMode(buffer, midi);
}

void PluginProcessor::processBlockInCallersDenormalMode(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Values the processor changed by itself, while the timer cannot hand them to the host.
    if (correctionsTravelWithBlocks.load(std::memory_order_relaxed) && pendingParameterChanges.mayHavePending())
        applyQueuedChangesInBlock();

    updateKernelTransport();

    // The audio thread only records the latency; the timer reports it. Where blocks run on
    // the message thread itself (offline hosts, tests), it is reported at once. The thread
    // check compares ids: the message manager's own check takes a lock the message thread
    // also takes.
    latency.want(kernel->getLatencySamples());
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::Thread::getCurrentThreadId() == messageThreadId.load(std::memory_order_relaxed))
        reportLatency();

    const std::int64_t numSamples = buffer.getNumSamples();

    // Sub-blocks start at note events; other events ride in the sub-block they fall in.
    // Positions outside the block are clamped so that the sub-blocks always tile it.
    MidiEventGroup group;
    group.start = 0;
    group.end = numSamples;
    group.eventsBegin = midi.cbegin();

    for (auto it = midi.cbegin(); it != midi.cend(); ++it)
    {
        const auto metadata = *it;
        const auto position = std::clamp<std::int64_t>(metadata.samplePosition, group.start, numSamples);

        if (position == group.start || ! isNoteEvent(metadata.getMessage()))
            continue;

        group.end = position;
        group.eventsEnd = it;
        runGroup(buffer, group);

        group.start = position;
        group.end = numSamples;
        group.eventsBegin = it;
    }

    group.eventsEnd = midi.cend();
    runGroup(buffer, group);

    // Only what the kernel produced leaves the block.
    midiOutput.clear();
    collectMidiOutput(midiOutput);
    if (! midi.isEmpty() || ! midiOutput.isEmpty())
        midi.swapWith(midiOutput);
}

void PluginProcessor::runGroup(juce::AudioBuffer<float>& buffer, const MidiEventGroup& group)
{
    if (group.eventsBegin != group.eventsEnd)
        handleMidiEvents(group);

    // Every sample reaches the kernel, in pieces no longer than its rows.
    auto start = group.start;
    auto remaining = group.end - group.start;

    do
    {
        const auto length = std::min<std::int64_t>(remaining, kMaxSubBlockSamples);
        processSubBlock(buffer, static_cast<int>(length), static_cast<int>(start));
        start += length;
        remaining -= length;
    } while (remaining > 0);
}

void PluginProcessor::handleMidiEvents(const MidiEventGroup& events)
{
    if (events.eventsBegin == events.eventsEnd)
        return;  // most blocks carry no events: spare the clock read
    const auto age = juce::Time::getMillisecondCounterHiRes() * 10.0 - startTime;

    for (auto it = events.eventsBegin; it != events.eventsEnd; ++it)
    {
        const auto metadata = *it;
        const auto position = std::clamp<std::int64_t>(metadata.samplePosition, events.start, events.end);
        kernel->handleMidiMessage(metadata.data, metadata.numBytes,
                                  static_cast<std::int64_t>(static_cast<double>(position) + age), position);
    }
}

void PluginProcessor::resetNotes()
{
    kernel->resetNotes();
}

void PluginProcessor::collectMidiOutput(juce::MidiBuffer&) {}

void PluginProcessor::updateKernelTransport()
{
    auto* host = getPlayHead();

    if (host == nullptr)
        return;

    const auto position = host->getPosition();

    if (! position.hasValue())
        return;

    if (const auto bpm = position->getBpm())
        kernel->tempo = *bpm;

    if (const auto ppq = position->getPpqPosition())
        kernel->positionInQuarterNotes = *ppq;

    if (const auto signature = position->getTimeSignature())
    {
        kernel->timeSignatureDenominator = signature->denominator;
        kernel->timeSignatureNumerator = static_cast<double>(signature->numerator);
    }

    kernel->isPlaying = position->getIsPlaying();

    if (const auto samples = position->getTimeInSamples())
        kernel->positionInSamples = static_cast<double>(*samples);

    if (const auto loop = position->getLoopPoints())
    {
        kernel->loopStart = loop->ppqStart;
        kernel->loopEnd = loop->ppqEnd;
    }
}
