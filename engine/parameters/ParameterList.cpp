/*
 * Owns the parameter slots, filled once on the message thread, and on the audio thread renders
 * each ramped parameter's values into a ParameterBufferList. addParameter stores each Parameter in
 * its slot and in creation order. While the packed `ramped` records still cover every earlier
 * parameter, it adds a record for the new ramp and points that ramp's touched flag at
 * rampsTouched. renderRows uses that flag and restingRows to report an unchanged block without a
 * walk, walks the packed records otherwise, or walks every parameter once the records fall behind.
 */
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
    // A negative index, an index past the end or a slot already filled, as with a duplicate index,
    // throws before anything changes.
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
        throwInvalidSubscript();
    if (slots[static_cast<std::size_t>(index)] != nullptr)
        throw std::invalid_argument("parameter slot is already filled");
    return static_cast<std::size_t>(index);
}
}  // namespace

ParameterList::~ParameterList()
{
    // Every slot is owned here, ParameterUI included; `parameters` holds the same pointers without
    // owning them, so each object is deleted once.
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
    // Both vectors grow while the unique_ptr still owns the parameter: a failed allocation frees
    // it and leaves the list untouched, and the push_backs below cannot reallocate, so they cannot
    // throw.
    parameters.reserve(parameters.size() + 1);
    ramped.reserve(ramped.size() + 1);
    Parameter* added = parameter.release();
    slots[slot] = added;
    // Read before the push: true only while `ramped` describes every earlier parameter. Once
    // parameters grows by another route, rampedFor lags for good and renderRows walks all
    // parameters.
    const bool packed = rampedFor == parameters.size();
    parameters.push_back(added);
    if (packed)
    {
        if (Ramp* ramp = added->rampState.ramp.get())
        {
            ramp->touched = &rampsTouched;
            ramped.push_back({ ramp, static_cast<std::size_t>(added->id), added->rampState.roundToInteger });
        }
        // Advanced for parameters without a ramp too.
        rampedFor = parameters.size();
    }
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

void ParameterList::renderRows(std::size_t n, ParameterBufferList& rows) const noexcept
{
    rows.numSamples = n;
    if (rampedFor == parameters.size())
    {
        // Taken before the walk: a target published during it raises the flag again. A
        // plain load first, as the exchange is a locked instruction and most calls find
        // nothing touched.
        const bool touched = rampsTouched.load(std::memory_order_relaxed)
                             && rampsTouched.exchange(false, std::memory_order_acq_rel);
        // Skipped only when nothing was touched and the last walk rendered this same rows object,
        // for the same length, with every ramp resting.
        rows.unchanged = ! touched && restingRows == &rows && restingLength == n;
        if (rows.unchanged)
        {
            if (! rows.keepCopiesWhileUnchanged)
                rows.invalidatePrivateCopies();
            return;
        }
        bool resting = true;
        for (const RampedParameter& p : ramped)
        {
            renderRamp(*p.ramp, p.index, p.roundToInteger, n, rows);
            resting = resting && p.ramp->lastRowConstant;
        }
        restingRows = resting ? &rows : nullptr;
        restingLength = n;
        return;
    }
    // Parameters were added past addParameter: walk them all.
    restingRows = nullptr;
    rows.unchanged = false;
    for (Parameter* parameter : parameters)
        if (Ramp* ramp = parameter->rampState.ramp.get())
            renderRamp(*ramp, static_cast<std::size_t>(parameter->id), parameter->rampState.roundToInteger, n, rows);
}

void ParameterList::renderRamp(Ramp& ramp, std::size_t index, bool roundToInteger, std::size_t n,
                               ParameterBufferList& rows) const noexcept
{
    // Applying before rendering lets a target published since the last block shape this block.
    ramp.applyPending(roundToInteger);
    const bool changed = ramp.render(n);
    // render returns false when the buffer already holds the resting target for this length, so
    // the row's data pointer and changed flag are left as they are.
    if (changed)
    {
        rows.ensureRow(index);
        ParameterRow& row = *rows.rows[index];
        row.data = ramp.buffer.data();
        row.changed = true;
    }
    // A row that has never changed may not exist yet, so it is updated only when rows already
    // reaches index.
    if (index < rows.rows.size())
    {
        ParameterRow& row = *rows.rows[index];
        row.constant = ramp.lastRowConstant;
        // Private copies are marked stale on every walk of the row, since the ramp's buffer may
        // have been rewritten.
        if (row.hasPrivateCopies)
            std::fill(row.privateCopyValid.begin(), row.privateCopyValid.end(), false);
    }
}
