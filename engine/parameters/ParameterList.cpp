#include "engine/parameters/ParameterList.h"

#include "engine/dsp/ParameterBufferList.h"
#include "engine/parameters/IndexErrors.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
// Throws unless index names an empty slot of slots.
std::size_t emptySlotIndex(const std::vector<ParameterBase*>& slots, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
        throwInvalidSubscript();
    if (slots[static_cast<std::size_t>(index)] != nullptr)
        throw std::invalid_argument("parameter slot is already filled");
    return static_cast<std::size_t>(index);
}
}  // namespace

ParameterList::~ParameterList()
{
    for (ParameterBase* slot : slots)
        delete slot;
}

Parameter& ParameterList::addParameter(std::int32_t index, const std::string& name, const ParameterSettings& settings,
                                       float defaultValue, std::int32_t uiValueCount)
{
    // ':' separates ids in the state and preset formats.
    if (name.find(':') != std::string::npos)
        throw std::invalid_argument("parameter name must not contain ':'");
    const std::size_t slot = emptySlotIndex(slots, index);
    auto parameter = std::make_unique<Parameter>(index, name, settings, defaultValue, uiValueCount);
    parameters.reserve(parameters.size() + 1);
    Parameter* added = parameter.release();
    slots[slot] = added;
    parameters.push_back(added);
    return *added;
}

ParameterUI& ParameterList::addParameterUI(std::int32_t index, const std::string& name, std::int32_t uiValueCount)
{
    const std::size_t slot = emptySlotIndex(slots, index);
    auto* added = new ParameterUI(index, name, uiValueCount);
    slots[slot] = added;
    return *added;
}

ParameterBase* ParameterList::slotAt(std::size_t index) const
{
    if (index >= slots.size())
        throwInvalidSubscript();
    return slots[index];
}

Parameter* ParameterList::parameterAt(std::size_t index) const
{
    return dynamic_cast<Parameter*>(slotAt(index));
}

void ParameterList::renderParameterBuffers(std::uint64_t numSamples, ParameterBufferList& rows) const noexcept
{
    const std::size_t n = numSamples < kMaxRowLength ? static_cast<std::size_t>(numSamples) : kMaxRowLength;
    rows.numSamples = n;
    for (Parameter* parameter : parameters)
    {
        Ramp* ramp = parameter->rampState.ramp.get();
        if (ramp == nullptr)
            continue;
        ramp->applyPending(parameter->rampState.roundToInteger);
        const bool changed = ramp->render(n);
        const auto index = static_cast<std::size_t>(parameter->id);
        if (changed)
        {
            rows.ensureRow(index);
            ParameterRow& row = *rows.rows[index];
            row.data = ramp->buffer.data();
            row.changed = true;
        }
        if (index < rows.rows.size())
        {
            ParameterRow& row = *rows.rows[index];
            row.constant = ramp->lastRowConstant;
            if (row.hasPrivateCopies)
                std::fill(row.privateCopyValid.begin(), row.privateCopyValid.end(), false);
        }
    }
}
