#pragma once

#include "engine/dsp/ParameterBufferList.h"
#include "engine/parameters/Parameter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One slot per parameter index. Built on the message thread before audio runs; its
// structure is read-only afterwards.
class ParameterList
{
public:
    ParameterList() = default;
    virtual ~ParameterList();
    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;

    virtual std::vector<std::size_t> outputGainIndices() const = 0;
    // Indices that randomisation leaves alone.
    virtual std::vector<std::size_t> randomiseSkipList() const { return {}; }
    // Whether the list is usable; both the base and the product list answer true.
    virtual bool isValid() const { return true; }

    // Throws std::out_of_range("invalid vector subscript") for an index outside slots,
    // std::invalid_argument for a name with ':' or a slot that is already filled.
    Parameter& addParameter(std::int32_t index, const std::string& name, const ParameterSettings& settings,
                            float defaultValue, std::int32_t uiValueCount);
    ParameterUI& addParameterUI(std::int32_t index, const std::string& name, std::int32_t uiValueCount);

    // Slot lookups; out of range throws std::out_of_range("invalid vector subscript").
    ParameterBase* slotAt(std::size_t index) const;
    // Null when the slot is empty or holds a ParameterUI.
    Parameter* parameterAt(std::size_t index) const;

    // Audio thread: takes each ramp's newest target, renders numSamples (at most
    // kMaxRowLength; more is cut) into its buffer and points the rows at the buffers.
    void renderParameterBuffers(std::uint64_t numSamples, ParameterBufferList& rows) const noexcept
    {
        const std::size_t n = numSamples < kMaxRowLength ? static_cast<std::size_t>(numSamples) : kMaxRowLength;
        // Most calls find every ramp resting and none touched: nothing to walk.
        if (rampedFor == parameters.size() && restingRows == &rows && restingLength == n
            && ! rampsTouched.load(std::memory_order_relaxed))
        {
            rows.numSamples = n;
            rows.unchanged = true;
            if (! rows.keepCopiesWhileUnchanged)
                rows.invalidatePrivateCopies();
            return;
        }
        renderRows(n, rows);
    }

    std::uint64_t rampLength = 0;             // copy of the kernel's minimumRampLength
    std::vector<ParameterBase*> slots;        // owning, indexed by parameter index
    std::vector<Parameter*> parameters;       // not owning, in creation order

private:
    // The ramped parameters added through addParameter, packed so the audio thread's walk
    // reads one small record per ramp instead of each parameter object.
    struct RampedParameter
    {
        Ramp* ramp;
        std::size_t index;
        bool roundToInteger;
    };
    std::vector<RampedParameter> ramped;
    std::size_t rampedFor = 0;  // parameters.size() that `ramped` describes

    // While every ramp rests and none was touched, a render of the same length into the
    // same rows would change nothing, so the walk is skipped. Audio thread, except
    // rampsTouched, which any thread raises through the ramps.
    mutable std::atomic<bool> rampsTouched { true };
    mutable const ParameterBufferList* restingRows = nullptr;  // rows of the last walk if all rested
    mutable std::size_t restingLength = 0;

    // renderParameterBuffers' work when a ramp moved, was touched or the rows differ.
    void renderRows(std::size_t n, ParameterBufferList& rows) const noexcept;
    void renderRamp(Ramp& ramp, std::size_t index, bool roundToInteger, std::size_t n,
                    ParameterBufferList& rows) const noexcept;
};
