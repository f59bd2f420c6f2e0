#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/processor/ParameterStateIds.h"

#include "engine/dsp/multiband/MultibandCompressorDSPKernel.h"
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/HostStateBlob.h"
#include "engine/processor/ParameterStateSanitiser.h"
#include "engine/text/TextCase.h"
#include "presets/PresetParser.h"
#include "ui/editor/MultibandCompressorEditor.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace
{
using Index = MultibandCompressorParameterIndex;

using parameterstate::paramType;
using parameterstate::idProperty;
using parameterstate::valueProperty;

constexpr int soloIndex(int band) { return Index::bandBase(band) + Index::soloOffset; }
constexpr int aboveIndex(int band) { return Index::bandBase(band) + Index::aboveThresholdOffset; }
constexpr int belowIndex(int band) { return Index::bandBase(band) + Index::belowThresholdOffset; }
} // namespace

PresetManager* MultibandCompressorProcessor::createFactoryPresetManager()
{
    return new PresetManager("qpzset", BinaryData::FactoryPresets_zip,
                             static_cast<std::size_t>(BinaryData::FactoryPresets_zipSize), "INIT", new PresetParser());
}

juce::AudioProcessor::BusesProperties MultibandCompressorProcessor::productBuses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withInput("Sidechain", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

MultibandCompressorProcessor::MultibandCompressorProcessor()
    : EffectProcessor(new MultibandCompressorDSPKernel(), "qtzwplug", createFactoryPresetManager(), productBuses()),
      soloParameterIndices { soloIndex(0), soloIndex(1), soloIndex(2) },
      thresholdPairs { std::pair { belowIndex(0), aboveIndex(0) }, std::pair { belowIndex(1), aboveIndex(1) },
                       std::pair { belowIndex(2), aboveIndex(2) } }
{
    // A bypass of its own: without one, the VST3 wrapper keeps the bypass in a private
    // tail of the state whose size field it trusts on restore, and a damaged field crashes
    // it. Not part of the value tree state, so presets neither store nor change it.
    bypass = new juce::AudioParameterBool(juce::ParameterID { bypassParameterId, 1 }, "Bypass", false);
    addParameter(bypass);

    // Usable before the host prepares; prepareToPlay sizes it for the real rate and block.
    // Nothing is queued for the host: it reads every value, the band selector's too, once
    // the processor is built.
    dryPath.prepare(44100.0, kMaxSubBlockSamples);
    // The base loaded the default preset before this class's replaceState could see it.
    rememberHistoryStart();
    startTicking();
}

MultibandCompressorProcessor::~MultibandCompressorProcessor()
{
    stopTicking();
}

juce::AudioProcessorEditor* MultibandCompressorProcessor::createEditor()
{
    return new MultibandCompressorEditor(*this);
}

//==============================================================================
void MultibandCompressorProcessor::parameterChanged(const juce::String& parameterId, float newValue)
{
    EffectProcessor::parameterChanged(parameterId, newValue);
    applyRules(parameterId, newValue);
}

void MultibandCompressorProcessor::applyRules(const juce::String& id, float v)
{
    // Comparisons read the host parameters' live values: the value tree's copy lags behind
    // until its own timer runs, and automation on other threads would slip past it.
    for (int band = 0; band < 3; ++band)
    {
        const auto [below, above] = thresholdPairs[static_cast<std::size_t>(band)];
        if (isParameterId(id, below) || isParameterId(id, above))
        {
            queueHostChange(Index::bandSelector, static_cast<float>(band), -1);
            break;
        }
    }

    // The guards stop a correction that the timer is sending from bouncing back.
    if (isParameterId(id, Index::highBandFrequency))
    {
        if (v < getParameterValue(Index::lowBandFrequency))
            queueHostChange(Index::lowBandFrequency, v, Index::highBandFrequency);
    }
    else if (isParameterId(id, Index::lowBandFrequency))
    {
        if (v > getParameterValue(Index::highBandFrequency))
            queueHostChange(Index::highBandFrequency, v, Index::lowBandFrequency);
    }

    for (std::size_t band = 0; band < 3; ++band)
    {
        const auto [below, above] = thresholdPairs[band];
        const int solo = soloParameterIndices[band];

        if (isParameterId(id, above))
        {
            if (v < getParameterValue(below))
                queueHostChange(below, v, above);
            return;
        }
        if (isParameterId(id, below))
        {
            if (v > getParameterValue(above))
                queueHostChange(above, v, below);
            return;
        }
        if (isParameterId(id, solo))
        {
            if (std::round(v) != 0.0f)
            {
                for (std::size_t other = 0; other < 3; ++other)
                {
                    if (other == band)
                        continue;
                    soloFlags[other].store(false);
                    queueHostChange(soloParameterIndices[other], 0.0f, -1);
                }
                soloFlags[band].store(true);
            }
            else
            {
                soloFlags[band].store(false);
            }
            return;
        }
    }
}

std::optional<PluginProcessor::HostValue> MultibandCompressorProcessor::reviseQueuedChange(int index,
                                                                                         float queuedValue)
{
    using Landing = HostValue::Landing;
    // The member that follows lands on its partner's side of the value: the other
    // parameter's positions need not hold it exactly.
    const auto follow = [](float value, Landing side) { return std::optional(HostValue { value, side }); };

    const auto low = getParameterValue(Index::lowBandFrequency);
    const auto high = getParameterValue(Index::highBandFrequency);
    if (index == Index::lowBandFrequency)
        return low > high ? follow(high, Landing::atMost) : std::nullopt;
    if (index == Index::highBandFrequency)
        return high < low ? follow(low, Landing::atLeast) : std::nullopt;

    for (std::size_t band = 0; band < 3; ++band)
    {
        const auto [belowIndex, aboveIndex] = thresholdPairs[band];
        const auto below = getParameterValue(belowIndex);
        const auto above = getParameterValue(aboveIndex);
        if (index == belowIndex)
            return below > above ? follow(above, Landing::atMost) : std::nullopt;
        if (index == aboveIndex)
            return above < below ? follow(below, Landing::atLeast) : std::nullopt;

        if (index == soloParameterIndices[band])
        {
            if (std::round(getParameterValue(index)) == 0.0f)
                return std::nullopt;
            for (std::size_t other = 0; other < 3; ++other)
                if (other != band && std::round(getParameterValue(soloParameterIndices[other])) != 0.0f)
                    return HostValue { 0.0f };
            // The band that took the solo from this one let go of it again: this one is the
            // only band soloed now.
            soloFlags[band].store(true);
            return std::nullopt;
        }
    }
    return HostValue { queuedValue };
}

void MultibandCompressorProcessor::rememberHistoryStart()
{
    for (std::size_t i = 0; i < historyStart.size(); ++i)
        historyStart[i].store(getParameterValue(static_cast<int>(i)));
}

bool MultibandCompressorProcessor::answerHistoryValues(const std::vector<float>& before)
{
    const auto moved = [&](int index) { return getParameterValue(index) != before.at(static_cast<std::size_t>(index)); };
    // Values out of order that the history started from came from outside and were taken
    // as they are: a walk back to the start brings them back, it crosses nothing. The same
    // values further on are a step that closed before its correction, answered like any.
    // The values are compared too: the history drops its oldest steps once it grows large,
    // and then its start is no longer the restore.
    const bool backAtHistoryStart = ! undoManager.canUndo();
    const auto asAtHistoryStart = [this, backAtHistoryStart](std::initializer_list<int> indices)
    {
        return backAtHistoryStart
               && std::all_of(indices.begin(), indices.end(), [this](int index)
                              { return getParameterValue(index) == historyStart[static_cast<std::size_t>(index)].load(); });
    };
    bool queued = false;

    const auto keepInOrder = [&](int lower, int upper)
    {
        const auto low = getParameterValue(lower);
        const auto high = getParameterValue(upper);
        if (low <= high || asAtHistoryStart({ lower, upper }))
            return;
        if (moved(upper))
            queued = queueHostChange(lower, high, upper) || queued;
        else if (moved(lower))
            queued = queueHostChange(upper, low, lower) || queued;
    };
    keepInOrder(Index::lowBandFrequency, Index::highBandFrequency);
    for (const auto& [below, above] : thresholdPairs)
        keepInOrder(below, above);

    const auto on = [this](int index) { return std::round(getParameterValue(index)) != 0.0f; };
    std::optional<std::size_t> soloed;
    for (std::size_t band = 0; band < 3; ++band)
        if (moved(soloParameterIndices[band]) && on(soloParameterIndices[band]))
            soloed = band;
    if (soloed && ! asAtHistoryStart({ soloParameterIndices[0], soloParameterIndices[1], soloParameterIndices[2] }))
    {
        for (std::size_t band = 0; band < 3; ++band)
        {
            soloFlags[band].store(band == *soloed);
            if (band != *soloed && on(soloParameterIndices[band]))
                queued = queueHostChange(soloParameterIndices[band], 0.0f, -1) || queued;
        }
    }
    return queued;
}

//==============================================================================
void MultibandCompressorProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    // No audio device runs outside these rates; anything beyond is taken as the nearest
    // end so that delay lines and filters stay within their design.
    if (std::isfinite(sampleRate) && sampleRate > 0.0)
        sampleRate = std::clamp(sampleRate, lowestSampleRate, highestSampleRate);
    EffectProcessor::prepareToPlay(sampleRate, maximumBlockSize);
    dryPath.prepare(sampleRate, std::clamp(maximumBlockSize, 1, kMaxSubBlockSamples));
    // Playback starts in the state the bypass is in, without a fade.
    dryPath.reset(bypass->get());
}

void MultibandCompressorProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithBypass(buffer, midi, bypass->get());
}

void MultibandCompressorProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithBypass(buffer, midi, true);
}

void MultibandCompressorProcessor::processWithBypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                     bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const int total = buffer.getNumSamples();
    const int piece = dryPath.maxBlockSize();
    if (total <= piece)
    {
        processPiece(buffer, midi, bypassed);
        return;
    }

    // A host block beyond the prepared size goes through in pieces the dry path can hold;
    // the views refer to the host's channels without allocating.
    for (int start = 0; start < total; start += piece)
    {
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                      std::min(piece, total - start));
        processPiece(view, midi, bypassed);
    }
}

void MultibandCompressorProcessor::processPiece(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                                bool bypassed)
{
    const int n = buffer.getNumSamples();
    const auto inputs = static_cast<std::size_t>(std::clamp(std::min(mainBusChannels(true), buffer.getNumChannels()), 0, 2));
    const auto outputs = static_cast<std::size_t>(std::clamp(std::min(mainBusChannels(false), buffer.getNumChannels()), 0, 2));

    // The kernel keeps running while bypassed, so that switching back finds its filters,
    // envelopes and look-ahead line filled with the current signal.
    dryPath.capture(buffer.getArrayOfReadPointers(), inputs, n);
    processBlockInCallersDenormalMode(buffer, midi);  // processWithBypass flushes them
    dryPath.mix(buffer.getArrayOfWritePointers(), outputs, n, getKernelLatencySamples(), bypassed);
}

//==============================================================================
void MultibandCompressorProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    PluginProcessor::getStateInformation(destination);

    // Hosts expect their bypass back with the project: it rides along as one more entry.
    auto xml = HostStateBlob::read(destination.getData(), static_cast<int>(destination.getSize()));
    if (xml == nullptr)
        return;

    auto* entry = xml->createNewChildElement(paramType.toString());
    entry->setAttribute(idProperty, bypassParameterId);
    entry->setAttribute(valueProperty, bypass->get() ? 1.0 : 0.0);
    HostStateBlob::write(*xml, destination);
}

void MultibandCompressorProcessor::replaceState(const juce::ValueTree& newState)
{
    if (! newState.isValid()
        || ! TextCase::equalIgnoringCase(newState.getType().toString(), valueTreeState.state.getType().toString()))
        return;

    auto state = newState.createCopy();
    std::optional<double> storedBypass;
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild(i);
        if (child.getProperty(idProperty).toString() != bypassParameterId)
            continue;
        if (! storedBypass.has_value())
            storedBypass = ParameterStateSanitiser::finiteNumber(child.getProperty(valueProperty));
        // Kept out of the value tree state, which would otherwise write it into presets.
        state.removeChild(i, nullptr);
    }

    EffectProcessor::replaceState(state);
    // The history starts again here (the base cleared it).
    rememberHistoryStart();

    // A preset keeps the bypass as it is, but not a host's in-between position of it.
    const bool on = storedBypass.has_value() ? *storedBypass >= 0.5 : bypass->get();
    const float settled = on ? 1.0f : 0.0f;
    if (static_cast<juce::AudioProcessorParameter*>(bypass)->getValue() != settled)
        bypass->setValueNotifyingHost(settled);
}
