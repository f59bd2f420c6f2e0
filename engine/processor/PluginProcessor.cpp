#include "engine/processor/PluginProcessor.h"

#include "engine/parameters/IndexErrors.h"
#include "engine/parameters/TypedNumber.h"
#include "engine/processor/SettingsFile.h"
#include "engine/processor/UndoSteps.h"
#include "engine/text/TextCase.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace
{
DSPKernel* requireBoundKernel(DSPKernel* kernel, PresetManager* presetManager)
{
    if (kernel == nullptr || kernel->parameterList == nullptr)
    {
        // Both were handed over: a refused construction must not leak them.
        delete kernel;
        delete presetManager;
        throw std::invalid_argument("PluginProcessor needs a kernel with a bound parameter list");
    }
    return kernel;
}

juce::String toJuceString(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// A normalised position takes one of 1001 steps on a curved range.
float roundToThousandth(float x)
{
    return std::round(x / 0.001f) * 0.001f;
}

// Texts are shown to hosts: an index a text table does not cover must not throw into
// the wrapper.
juce::String safeText(const Parameter& parameter, float value)
{
    try
    {
        return toJuceString(parameter.getText(value));
    }
    catch (const std::out_of_range&)
    {
        return juce::String(value == 0.0f ? 0.0f : value);  // never "-0"
    }
}

// The host parameter a text parser belongs to, known once the parameter exists. A host
// hands text that names no value: the parser answers the current value, so nothing changes
// (JUCE's parameters cannot refuse a text).
class CurrentValue
{
public:
    void bind(const juce::RangedAudioParameter& p) noexcept { parameter.store(&p, std::memory_order_release); }

    float operator()(float fallback) const noexcept
    {
        const auto* p = parameter.load(std::memory_order_acquire);
        return p != nullptr ? p->convertFrom0to1(p->getValue()) : fallback;
    }

private:
    std::atomic<const juce::RangedAudioParameter*> parameter { nullptr };
};

// A number at the start of a host's text ("20k" is 20000); text after it is left to the
// caller, as hosts append units of their own.
std::optional<double> leadingNumber(const juce::String& text)
{
    const auto typed = readTypedNumber(text.toStdString());
    return typed ? std::optional<double>(typed->value) : std::nullopt;
}

// The normalised position for value. A parameter whose positions miss the value lands at
// the nearest one, which may lie on either side of it; where the side matters, the nearest
// position on that side is searched among the float positions, as plain values grow with
// the position. A few dozen conversions, without allocating: the audio thread sends too.
float positionFor(const juce::RangedAudioParameter& parameter, PluginProcessor::HostValue value)
{
    using Landing = PluginProcessor::HostValue::Landing;
    const auto nearest = parameter.convertTo0to1(value.plain);
    if (value.landing == Landing::nearest)
        return nearest;

    const bool atMost = value.landing == Landing::atMost;
    const auto fits = [&](std::uint32_t bits)
    {
        const auto plain = parameter.convertFrom0to1(std::bit_cast<float>(bits));
        return atMost ? plain <= value.plain : plain >= value.plain;
    };
    // Positions from 0 to 1 as bit patterns: their order is the order of the floats.
    const auto nearestBits = std::bit_cast<std::uint32_t>(nearest > 0.0f ? nearest : 0.0f);
    if (fits(nearestBits))
        return nearest;
    const auto endBits = std::bit_cast<std::uint32_t>(atMost ? 0.0f : 1.0f);
    // No position on that side: the range's end is the nearest there is.
    if (! fits(endBits))
        return std::bit_cast<float>(endBits);

    // Halves the positions between one on the wrong side and one on the right side.
    auto wrong = nearestBits;
    auto right = endBits;
    while (wrong + 1 != right && right + 1 != wrong)
    {
        const auto middle = std::min(wrong, right) + (std::max(wrong, right) - std::min(wrong, right)) / 2;
        (fits(middle) ? right : wrong) = middle;
    }
    return std::bit_cast<float>(right);
}

// JUCE's int parameter reports itself continuous, and the VST3 wrapper gives a continuous
// parameter step count 0: hosts would draw a three-position switch as a ramp.
class SteppedParameter final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const Parameter& parameter)
{
    const auto& p = parameter;
    const juce::ParameterID id { toJuceString(p.name), 1 };
    const auto name = toJuceString(p.name);

    if (p.unitType == kUnitWhole)
    {
        auto textOf = [&p](int value) -> juce::String
        {
            if (p.textFunction)
                return toJuceString(p.textFunction(value));
            return safeText(p, static_cast<float>(value));
        };
        // Hosts parse what they showed: a named step ("Mid") reads back as its own value.
        auto current = std::make_shared<CurrentValue>();
        auto attributes = juce::AudioParameterIntAttributes()
                              .withStringFromValueFunction([textOf](int value, int) { return textOf(value); })
                              .withValueFromStringFunction(
                                  [textOf, current, low = static_cast<int>(p.minValue), high = static_cast<int>(p.maxValue)](
                                      const juce::String& text)
                                  {
                                      const auto trimmed = text.trim();
                                      for (int v = low; v <= high; ++v)
                                          if (TextCase::equalIgnoringCase(textOf(v), trimmed))
                                              return v;
                                      const auto number = leadingNumber(trimmed);
                                      if (!number)
                                          return static_cast<int>((*current)(static_cast<float>(low)));
                                      // Whole steps, as the number's integer part; limited first, so that
                                      // no text overflows an int.
                                      return static_cast<int>(std::clamp(*number, static_cast<double>(low),
                                                                         static_cast<double>(high)));
                                  });
        auto stepped = std::make_unique<SteppedParameter>(id, name, static_cast<int>(p.minValue),
                                                          static_cast<int>(p.maxValue),
                                                          static_cast<int>(p.defaultValue), attributes);
        current->bind(*stepped);
        return stepped;
    }

    if (p.unitType == kUnitSwitch)
    {
        // JUCE's own words and numbers, but text that names neither keeps the switch as it is.
        auto current = std::make_shared<CurrentValue>();
        auto attributes = juce::AudioParameterBoolAttributes().withValueFromStringFunction(
            [current](const juce::String& text)
            {
                const auto word = TextCase::lower(text.trim());
                if (word == "on" || word == "yes" || word == "true")
                    return true;
                if (word == "off" || word == "no" || word == "false")
                    return false;
                if (const auto number = leadingNumber(word))
                    return std::trunc(*number) != 0.0;
                return (*current)(0.0f) >= 0.5f;
            });
        auto toggle = std::make_unique<juce::AudioParameterBool>(id, name, p.defaultValue != 0.0f, attributes);
        current->bind(*toggle);
        return toggle;
    }

    using Range = juce::NormalisableRange<float>;
    Range::ValueRemapFunction snap;

    if (p.snapFunction)
        snap = [fn = p.snapFunction](float, float, float v) { return fn(v); };

    Range range;

    if (p.hasCurves())
    {
        range = Range(
            p.minValue, p.maxValue,
            [from = p.fromNormalised](float start, float end, float x)
            {
                x = roundToThousandth(x);
                from(start, end, &x, 1);
                return x;
            },
            [to = p.toNormalised](float start, float end, float v)
            {
                to(start, end, &v, 1);
                return roundToThousandth(v);
            },
            snap);
    }
    else if (snap)
    {
        range = Range(
            p.minValue, p.maxValue,
            [](float start, float end, float x) { return start + (end - start) * x; },
            [](float start, float end, float v) { return (v - start) / (end - start); }, snap);
    }
    else
    {
        range = Range(p.minValue, p.maxValue, 0.0f, 1.0f, false);
    }

    // A text may carry a scaled unit ("1.0s" for a time in milliseconds): of the number
    // and its thousandfold and thousandth, the one whose own text matches is meant.
    auto current = std::make_shared<CurrentValue>();
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction([&p](float value, int) { return safeText(p, value); })
                          .withValueFromStringFunction(
                              [&p, current](const juce::String& text)
                              {
                                  const auto trimmed = text.trim();
                                  const auto typed = leadingNumber(trimmed);
                                  if (!typed)
                                  {
                                      // Named steps ("Sine") have no number in them.
                                      if (!p.choiceLabels.empty())
                                          for (std::size_t i = 0; i < p.choiceLabels.size(); ++i)
                                              if (TextCase::equalIgnoringCase(toJuceString(p.choiceLabels[i]), trimmed))
                                                  return static_cast<float>(i);
                                      return (*current)(p.defaultValue);
                                  }
                                  const auto number = static_cast<float>(
                                      std::clamp(*typed, -static_cast<double>(std::numeric_limits<float>::max()),
                                                 static_cast<double>(std::numeric_limits<float>::max())));
                                  for (const float candidate : { number, number * 1000.0f, number * 0.001f })
                                  {
                                      const auto inRange = juce::jlimit(p.minValue, p.maxValue, candidate);
                                      if (TextCase::equalIgnoringCase(safeText(p, inRange), trimmed))
                                          return inRange;
                                  }
                                  return number;
                              });
    auto continuous = std::make_unique<juce::AudioParameterFloat>(id, name, range, p.defaultValue, attributes);
    current->bind(*continuous);
    return continuous;
}
} // namespace

PluginProcessor::PluginProcessor(DSPKernel* kernelToOwn, std::string productIdentifier,
                                 PresetManager* presetManagerToOwn, const BusesProperties& buses)
    : juce::AudioProcessor(buses),
      kernel(requireBoundKernel(kernelToOwn, presetManagerToOwn)),
      presetManager(presetManagerToOwn),
      valueTreeState(*this, &undoManager, "Parameters", createParameterLayout()),
      productId(std::move(productIdentifier)),
      hostThreadId(juce::Thread::getCurrentThreadId()),
      pendingParameterChanges(kernel->parameterList->slots.size()),
      startTime(juce::Time::getMillisecondCounterHiRes() * 10.0)
{
    const auto& slots = kernel->parameterList->slots;
    slotNames.resize(slots.size());
    hostParameters.resize(slots.size(), nullptr);
    hostValues.resize(slots.size(), nullptr);

    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i] == nullptr)
            continue;

        slotNames[i] = toJuceString(slots[i]->name);

        if (kernel->parameterList->parameterAt(i) != nullptr)
        {
            hostParameters[i] = valueTreeState.getParameter(slotNames[i]);
            hostValues[i] = valueTreeState.getRawParameterValue(slotNames[i]);
        }
    }

    // Before anything can store favourites in it.
    settingsFile = openSettingsFile();

    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && messages->isThisTheMessageThread())
    {
        messageThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        correctionsTravelWithBlocks.store(false);
    }

    for (auto* parameter : kernel->parameterList->parameters)
    {
        valueTreeState.addParameterListener(slotNames[static_cast<std::size_t>(parameter->id)], this);
        kernel->setParameter(parameter->id, parameter->defaultValue, kernel->minimumRampLength.load());
    }

    // Every kernel parameter holds its default now: that state becomes the preset
    // manager's default state, and it loads its default preset through replaceState.
    initialisePresetManager();

    // productId is set: the update check can ask for this product.
    updateCheck = std::make_unique<UpdateCheck>(toJuceString(productId), UpdateCheck::defaultOptions(settingsFile.get()));
    updateCheck->start();
}

PluginProcessor::~PluginProcessor()
{
    // Already stopped by the most derived class; here for one that forgot.
    stopTicking();

    // Update-check tasks are waited for here, before anything they write to goes.
    updateCheck.reset();
    // Favourites are saved here, while the preset manager and the settings file exist.
    saveFavouritesOnClose();

    for (auto* parameter : kernel->parameterList->parameters)
        valueTreeState.removeParameterListener(slotNames[static_cast<std::size_t>(parameter->id)], this);

    // Writes what is still pending.
    settingsFile.reset();

    // The preset manager may still be reading the parameter list in the background:
    // it goes before the kernel (a member, deleted after the value tree state).
    presetManager.reset();
}

const juce::String PluginProcessor::getName() const
{
    return "Vantor Multiband Compressor";
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* parameter : kernel->parameterList->parameters)
        layout.add(makeHostParameter(*parameter));

    return layout;
}

void PluginProcessor::parameterChanged(const juce::String& parameterId, float newValue)
{
    bool changed = true;
    for (const auto* parameter : kernel->parameterList->parameters)
        if (slotNames[static_cast<std::size_t>(parameter->id)] == parameterId)
        {
            // JUCE calls the listener once even for a value that did not change (the first
            // notification of every parameter, e.g. the band selector's first report to the
            // host); that must not mark a freshly loaded preset as modified.
            changed = kernel->getParameterValue(parameter->id) != newValue;
            kernel->setParameter(parameter->id, newValue, kernel->minimumRampLength.load());
            // Written after its correction was queued: this write is the one that counts.
            if (! queuedChangeSends.isCurrentThread())
                pendingParameterChanges.drop(parameter->id);
        }

    if (changed)
        markPresetModified();
}

bool PluginProcessor::queueHostChange(int index, float value, int guardIndex)
{
    if (! hostChangesEnabled.load() || isSettledChange())
    {
        if (index < 0 || static_cast<std::size_t>(index) >= pendingParameterChanges.size())
            throwInvalidSubscript();
        return false;
    }

    return pendingParameterChanges.queue(index, value, guardIndex);
}

std::optional<PluginProcessor::HostValue> PluginProcessor::reviseQueuedChange(int, float queuedValue)
{
    return HostValue { queuedValue };
}

template <typename Stop, typename Send>
void PluginProcessor::sendQueuedChanges(Stop&& stop, Send&& send)
{
    const ThreadMark::Scope sending(queuedChangeSends);
    pendingParameterChanges.drain(
        [&](int index, float queuedValue)
        {
            using Sent = HostChangeQueue::Sent;
            if (stop())
                return Sent::stop;
            // A display-only slot has nothing to tell the host.
            auto* parameter = hostParameters[static_cast<std::size_t>(index)];
            if (parameter == nullptr)
                return Sent::otherwise;
            const auto value = reviseQueuedChange(index, queuedValue);
            if (! value)
                return Sent::otherwise;
            send(*parameter, positionFor(*parameter, *value));
            return value->plain == queuedValue ? Sent::asQueued : Sent::otherwise;
        });
}

void PluginProcessor::startTicking() { ticks.start(kTimerIntervalMs); }

void PluginProcessor::stopTicking() { ticks.stop(); }

void PluginProcessor::timerCallback()
{
    const auto thisThread = juce::Thread::getCurrentThreadId();
    messageThreadId.store(thisThread, std::memory_order_relaxed);
    reportLatency();

    // JUCE's wrapper calls the host's component handler for a value set on the message
    // thread. Anywhere but on the host's own thread that call would reach the host while
    // its thread may be inside a call into the module (a restore that reshapes its
    // parameter cache), so the values are left to the blocks there.
    const bool onHostThread = thisThread == hostThreadId;
    correctionsTravelWithBlocks.store(! onHostThread);

    const std::lock_guard<std::recursive_mutex> guard(hostChangeLock);
    handOverPresetList();

    if (! onHostThread)
        return;

    sendQueuedChanges(
        // A host call saving or restoring the state on another thread: the rest waits (a
        // restore waits for this lock, then clears it).
        [this] { return stateCallsInProgress.load() > 0; },
        [](juce::RangedAudioParameter& parameter, float position)
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost(position);
            parameter.endChangeGesture();
        });
}

void PluginProcessor::applyQueuedChangesInBlock()
{
    // Never waits: a timer tick or a restore holding the lock has the queue this time.
    const std::unique_lock<std::recursive_mutex> lock(hostChangeLock, std::try_to_lock);
    if (! lock.owns_lock() || ! hostChangesEnabled.load())
        return;

    // Gestures belong to the message thread; the wrapper ignores them here.
    sendQueuedChanges([] { return false; },
                      [](juce::RangedAudioParameter& parameter, float position)
                      { parameter.setValueNotifyingHost(position); });
}

bool PluginProcessor::isSettledChange() const noexcept { return settledChanges.isCurrentThread(); }

void PluginProcessor::randomiseParameters()
{
    UndoSteps::beginNew(valueTreeState);
    // Nothing is queued for the values: the kernel draws related values in order (a below
    // threshold never above its above one) but they are assigned one by one, and a rule
    // answering a half-assigned pair would queue a correction that overwrites a drawn value
    // later, outside this undo step; nor does randomising edit a band that a rule would show.
    const ThreadMark::Scope settled(settledChanges);

    for (const auto& [parameter, value] : kernel->randomiseParameters())
    {
        auto* hostParameter = hostParameters[static_cast<std::size_t>(parameter->id)];

        if (hostParameter == nullptr)
            continue;

        const auto current = hostParameter->convertFrom0to1(hostParameter->getValue());

        if (! juce::approximatelyEqual(current, value))
            hostParameter->setValueNotifyingHost(hostParameter->convertTo0to1(value));
    }

    // The tree takes parameter values over on its own timer; take them over now so that
    // they land in this transaction and not in whatever the user does next.
    UndoSteps::settle(valueTreeState);
}

bool PluginProcessor::undo() { return walkHistory(UndoSteps::undo); }

bool PluginProcessor::redo() { return walkHistory(UndoSteps::redo); }

bool PluginProcessor::walkHistory(bool (*walk)(juce::AudioProcessorValueTreeState&))
{
    UndoSteps::settle(valueTreeState);
    std::vector<float> before(hostValues.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = getParameterValue(static_cast<int>(i));

    {
        // The step holds the corrections its action set off; answering the values one by
        // one on their way back would queue corrections of half-walked pairs.
        const ThreadMark::Scope settled(settledChanges);
        if (! walk(valueTreeState))
            return false;
    }

    // A step that closed while a correction of its action was still queued lacks it (the
    // correction was then decided away on values the walk has replaced): the values left
    // are answered as a whole, in a step that goes with the one walked.
    if (answerHistoryValues(before))
        UndoSteps::beginCorrections(valueTreeState);
    return true;
}

bool PluginProcessor::answerHistoryValues(const std::vector<float>&) { return false; }

float PluginProcessor::getParameterValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= slotNames.size())
        throwInvalidSubscript();

    const auto* value = hostValues[static_cast<std::size_t>(index)];
    return value != nullptr ? value->load() : 0.0f;
}

juce::String PluginProcessor::latestVersionText() const
{
    return updateCheck != nullptr ? updateCheck->getLatestVersionText() : juce::String();
}

juce::String PluginProcessor::helpAddress() const
{
    return updateCheck != nullptr ? updateCheck->getHelpAddress() : juce::String();
}

bool PluginProcessor::isParameterId(const juce::String& parameterId, int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= slotNames.size())
        throwInvalidSubscript();

    return slotNames[static_cast<std::size_t>(index)] == parameterId;
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void PluginProcessor::editorOpened()
{
    // The meters held still while no editor was open: the first one shows silence rather
    // than the levels from before, until a block measures again.
    if (openEditors++ == 0)
        kernel->silenceMeters();
    kernel->displayEnabled.store(true);
}

void PluginProcessor::editorClosed()
{
    jassert(openEditors > 0);
    openEditors = std::max(0, openEditors - 1);
    kernel->displayEnabled.store(openEditors > 0);
}
