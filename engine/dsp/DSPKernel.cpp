/*
 * Keeps every kernel's parameter state in one place: bindParameterList takes the list once and
 * builds one flag per slot and display buffers by slot id, setParameter and getParameterValue turn
 * plain values into scaled, clamped ramp targets and back, and writeDisplayValues copies the first
 * sample of each display row into those buffers for readUiValue and readUiFlag.
 * randomiseParameters draws from one generator that starts at the default seed until seedRandom or
 * seedRandomFromTime reseeds it, and it raises resetPending, which runPendingReset consumes at the
 * start of the next process.
 */
#include "engine/dsp/DSPKernel.h"

#include "engine/dsp/ParameterBufferList.h"
#include "engine/parameters/IndexErrors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace
{
// Upper bound first, then lower; callers refuse NaN before this.
float clampValue(float v, float lo, float hi) noexcept
{
    // When lo is above hi the result is lo; an infinite v lands on hi or lo.
    v = std::min(v, hi);
    return std::max(v, lo);
}
}  // namespace

// A fixed default seed makes randomiseParameters repeat the same sequence on every instance until
// a seed is set.
DSPKernel::DSPKernel() : randomGenerator(std::mt19937::default_seed) {}

DSPKernel::~DSPKernel()
{
    // Slots without display values hold null here, and delete[] on null does nothing.
    for (float* values : uiValues)
        delete[] values;
    for (std::uint8_t* flag : uiFlags)
        delete flag;
    delete parameterList;
}

// The base leaves each drawn value as it is; chosen is a copy, so an override cannot change the
// values already recorded.
float DSPKernel::randomParameterValue(std::map<std::int32_t, float>, std::int32_t, float value) { return value; }

std::string DSPKernel::linkTargetName(std::string name) { return name; }

void DSPKernel::prepare() {}

void DSPKernel::resetNotes() {}

// The base's only work is the pending reset; overrides do their own processing after it.
void DSPKernel::process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex)
{
    runPendingReset(numSamples, startSample, busIndex);
}

void DSPKernel::handleMidiMessage(const std::uint8_t*, std::int32_t, std::int64_t, std::int64_t) {}

int DSPKernel::getLatencySamples() { return 0; }

int DSPKernel::latencySamplesAt(double) { return 0; }

void DSPKernel::silenceMeters() noexcept {}

std::uint64_t DSPKernel::minimumRampLengthFor(double sampleRate) noexcept
{
    const double samples = std::floor(static_cast<double>(static_cast<float>(sampleRate)) * static_cast<double>(0.02f));
    // The negated test also catches NaN, so zero, negative and NaN rates all give 0.
    if (!(samples > 0.0))
        return 0;
    // The cap keeps the conversion in range for huge or infinite rates.
    return static_cast<std::uint64_t>(std::min(samples, 1.0e12));
}

void DSPKernel::bindParameterList(ParameterList* list)
{
    // A second call, or a null list, leaves the first binding untouched, so a later list is
    // neither taken nor freed.
    if (listBound || list == nullptr)
        return;
    parameterList = list;
    const std::size_t count = list->slots.size();
    uiValues.assign(count, nullptr);
    // Flags exist for every slot, null slots included, so readUiFlag and writeDisplayValues can
    // index any id below the slot count.
    uiFlags.assign(count, nullptr);
    for (auto& flag : uiFlags)
        flag = new std::uint8_t(0);
    for (ParameterBase* slot : list->slots)
    {
        if (slot == nullptr)
            continue;
        // Buffers are indexed by slot->id, not by position in slots; an id out of range gets none,
        // and a duplicate id replaces the earlier buffer.
        if (slot->uiValueCount > 0 && slot->id >= 0 && static_cast<std::size_t>(slot->id) < count)
        {
            delete[] uiValues[static_cast<std::size_t>(slot->id)];
            uiValues[static_cast<std::size_t>(slot->id)] = new float[static_cast<std::size_t>(slot->uiValueCount)]();
        }
        auto* parameter = dynamic_cast<Parameter*>(slot);
        if (parameter == nullptr || parameter->links == nullptr)
            continue;
        for (ParameterLink& link : *parameter->links)
        {
            const std::string wanted = linkTargetName(link.targetName);
            // The first parameter with the wanted name wins; when none matches, link.target keeps
            // whatever it held.
            for (Parameter* candidate : list->parameters)
            {
                if (candidate->name == wanted)
                {
                    link.target = candidate;
                    break;
                }
            }
        }
    }
    listBound = true;
}

Parameter& DSPKernel::parameterForIndex(std::int32_t index) const
{
    // Checked before the NaN test in setParameter, so a bad index throws even when the value is
    // NaN.
    if (parameterList == nullptr || index < 0 || static_cast<std::size_t>(index) >= parameterList->slots.size())
        throwInvalidSubscript();
    auto* parameter = dynamic_cast<Parameter*>(parameterList->slots[static_cast<std::size_t>(index)]);
    if (parameter == nullptr)
        throw std::invalid_argument("slot holds no parameter");
    return *parameter;
}

bool DSPKernel::setParameter(std::int32_t index, float x, std::uint64_t rampSamples)
{
    Parameter& p = parameterForIndex(index);
    if (std::isnan(x))
        return false;

    if (p.isSwitchLike())
    {
        // Switch-like values take effect at once with no ramp; parameterChanged gets the raw x,
        // except that a SyncRateParameter gets the rate for the scaled, clamped value.
        const float v = clampValue(x * p.scale, p.minValue * p.scale, p.maxValue * p.scale);
        p.rampState.value.store(v, std::memory_order_relaxed);
        if (const auto* syncRate = dynamic_cast<const SyncRateParameter*>(&p))
            parameterChanged(index, syncRate->rateForValue(v));
        else
            parameterChanged(index, x);
        return true;
    }

    const std::uint64_t n = std::max(rampSamples, minimumRampLength.load(std::memory_order_relaxed));
    float v = 0.0f;
    if (p.discreteValues.empty())
    {
        // Pitch-ramped parameters are clamped in pitch, so the ramp glides evenly in pitch between
        // the converted bounds.
        if (p.rampsInPitch())
            v = clampValue(frequencyToPitch(x), frequencyToPitch(p.minValue), frequencyToPitch(p.maxValue));
        else
            v = clampValue(x * p.scale, p.minValue * p.scale, p.maxValue * p.scale);
    }
    else
    {
        const float top = std::max(p.maxValue, 0.0f);
        const float position = clampValue(x, 0.0f, top);
        // Rounded position capped at the floor of the top: with maxValue 3.7 and x 3.6, position
        // 3.6 rounds to 4, floor(3.7) is 3, so i is 3.
        const auto i = static_cast<std::size_t>(std::min(std::round(position), std::floor(top)));
        if (i >= p.discreteValues.size())
            throwInvalidSubscript();
        // The unrounded position is stored, and getParameterValue returns it for discrete
        // parameters.
        p.discretePosition.store(position, std::memory_order_relaxed);
        v = p.discreteValues[i];
    }
    p.rampState.rampTo(v, n);
    return true;
}

float DSPKernel::getParameterValue(std::int32_t index) const
{
    const Parameter& p = parameterForIndex(index);
    if (!p.discreteValues.empty())
        return p.discretePosition.load(std::memory_order_relaxed);
    // With a ramp the pending requested target is read, so a value set but not yet applied by the
    // audio thread is returned.
    const float engineValue = p.rampState.ramp ? p.rampState.ramp->requested.load(std::memory_order_relaxed)
                                               : p.rampState.value.load(std::memory_order_relaxed);
    if (p.rampsInPitch())
        return pitchToFrequency(engineValue);
    return engineValue / p.scale;
}

void DSPKernel::settleParameterRamps() noexcept
{
    if (parameterList == nullptr)
        return;
    for (Parameter* parameter : parameterList->parameters)
    {
        if (Ramp* ramp = parameter->rampState.ramp.get())
        {
            // Pending targets go first, so each ramp rests on the newest target rather than an
            // older one.
            ramp->applyPending(parameter->rampState.roundToInteger);
            ramp->restOnTarget();
        }
    }
}

void DSPKernel::writeDisplayValues(ParameterBufferList& rows, const std::vector<std::size_t>& displayParameters) noexcept
{
    // While no editor is open nothing is written, and the buffers keep their last values.
    if (!displayEnabled.load(std::memory_order_relaxed) || parameterList == nullptr)
        return;
    for (const std::size_t d : displayParameters)
    {
        if (d >= uiValues.size() || uiValues[d] == nullptr || d >= parameterList->slots.size())
            continue;
        const auto* p = dynamic_cast<const Parameter*>(parameterList->slots[d]);
        if (p == nullptr || d >= rows.rows.size())
            continue;
        // The flag is rewritten every call, cleared unless the parameter's flags ask for it, so a
        // flag set in an earlier block does not linger.
        std::atomic_ref<std::uint8_t>(*uiFlags[d]).store((p->flags & kFlagDisplaySetsUiFlag) != 0 ? 1 : 0,
                                                         std::memory_order_relaxed);
        const float* row = rows.row(0, d);
        if (row == nullptr)
            continue;
        // Only the first sample of the row is shown; discrete parameters show their nearest index,
        // others the plain value clamped to the range.
        float value = row[0];
        if (!p->discreteValues.empty())
            value = p->nearestDiscreteIndex(value, 0.0f);
        else
            value = clampValue(value / p->scale, p->minValue, p->maxValue);
        if ((p->flags & kFlagDisplayPlainValue) == 0)
        {
            if (p->toNormalised != nullptr)
                p->toNormalised(p->minValue, p->maxValue, &value, 1);
            else
                value = p->maxValue != p->minValue ? (value - p->minValue) / (p->maxValue - p->minValue) : 0.0f;
        }
        std::atomic_ref<float>(uiValues[d][0]).store(value, std::memory_order_relaxed);
    }
    // Runs after the display loop, so a flag set here for a link target overrides a 0 written
    // there in the same call.
    for (Parameter* p : parameterList->parameters)
    {
        if (p->links == nullptr || p->links->empty())
            continue;
        // A position outside the links selects none (the audio thread never throws).
        const float position = getParameterValue(p->id);
        // The position is truncated to a link: with three links, 1.7 selects link 1, while 3,
        // negatives and NaN select none.
        if (!(position >= 0.0f && position < static_cast<float>(p->links->size())))
            continue;
        const Parameter* target = (*p->links)[static_cast<std::size_t>(position)].target;
        // A negative id becomes a huge size_t and fails the bound check.
        if (target != nullptr && static_cast<std::size_t>(target->id) < uiFlags.size())
            std::atomic_ref<std::uint8_t>(*uiFlags[static_cast<std::size_t>(target->id)]).store(1, std::memory_order_relaxed);
    }
}

std::vector<std::pair<Parameter*, float>> DSPKernel::randomiseParameters()
{
    // Raised before the null-list check, so a reset runs at the next process even when no values
    // are drawn.
    resetPending.store(true, std::memory_order_release);
    std::vector<std::pair<Parameter*, float>> result;
    if (parameterList == nullptr)
        return result;
    const std::vector<std::size_t> skip = parameterList->randomiseSkipList();
    std::map<std::int32_t, float> chosen;
    // Inclusive 0..1 in 2^24 steps, the resolution of a float's mantissa.
    std::uniform_int_distribution<std::uint32_t> unitSteps(0, 1u << 24);
    std::uniform_int_distribution<int> coin(0, 999);
    for (Parameter* p : parameterList->parameters)
    {
        if (std::find(skip.begin(), skip.end(), static_cast<std::size_t>(p->id)) != skip.end())
            continue;
        float v = 0.0f;
        if (p->unitType == kUnitSwitch)
        {
            // Draws of 501 to 999 give 1, so a switch comes up 1 in 499 of 1000 draws.
            v = coin(randomGenerator) > 500 ? 1.0f : 0.0f;
        }
        else
        {
            // Dividing by 2^24 makes both 0 and 1 reachable; fromNormalised maps r into the range,
            // otherwise the map is linear.
            const float r = static_cast<float>(unitSteps(randomGenerator)) / static_cast<float>(1u << 24);
            if (p->fromNormalised != nullptr)
            {
                v = r;
                p->fromNormalised(p->minValue, p->maxValue, &v, 1);
            }
            else
            {
                v = p->minValue + (p->maxValue - p->minValue) * r;
            }
        }
        // Whole-unit parameters are rounded after the mapping, before the kernel's own bending.
        if (p->unitType == kUnitWhole)
            v = std::round(v);
        v = randomParameterValue(chosen, p->id, v);
        // The final value is recorded, so later draws see what was kept, keyed by parameter id.
        chosen[p->id] = v;
        result.emplace_back(p, v);
    }
    return result;
}

void DSPKernel::seedRandom(std::uint32_t seed) { randomGenerator.seed(seed); }

void DSPKernel::seedRandomFromTime()
{
    // Nanoseconds, so instances prepared within the same second still differ.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // XOR folds the high 32 bits into the low ones before the cast, so seconds as well as
    // nanoseconds affect the seed.
    seedRandom(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

float DSPKernel::readUiValue(std::size_t index, std::size_t offset) const noexcept
{
    // Any index or offset outside the bound slot's uiValueCount, or an unbound list, reads as 0
    // instead of failing.
    if (index >= uiValues.size() || uiValues[index] == nullptr || parameterList == nullptr
        || index >= parameterList->slots.size() || parameterList->slots[index] == nullptr
        || offset >= static_cast<std::size_t>(parameterList->slots[index]->uiValueCount))
        return 0.0f;
    return std::atomic_ref<float>(uiValues[index][offset]).load(std::memory_order_relaxed);
}

std::uint8_t DSPKernel::readUiFlag(std::size_t index) const noexcept
{
    // Out-of-range or missing flags read as 0.
    if (index >= uiFlags.size() || uiFlags[index] == nullptr)
        return 0;
    return std::atomic_ref<std::uint8_t>(*uiFlags[index]).load(std::memory_order_relaxed);
}
