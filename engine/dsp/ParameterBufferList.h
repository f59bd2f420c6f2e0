#pragma once

#include "engine/dsp/DspConstants.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The rendered values of one parameter for the current sub-block.
class ParameterRow
{
public:
    using Storage = std::array<float, kMaxRowLength>;

    // Gives the row `count` private copies (zero-filled) that a kernel may change for
    // one sub-block without touching the ramp. Message thread, before audio runs.
    void createPrivateCopies(std::int32_t count);

    float* data = nullptr;   // not owned: the ramp's buffer; null until first rendered
    bool changed = false;    // a render wrote new values into data (never cleared here)
    bool constant = false;   // the last render gave every sample the same value
    bool hasPrivateCopies = false;
    std::vector<std::unique_ptr<Storage>> privateCopies;
    std::vector<bool> privateCopyValid;
    std::int32_t privateCopyCount = 1;
};

// Rows through which blocks read parameter values, indexed by parameter index.
// Construct it with the slot count of the parameter list so that rendering never
// allocates on the audio thread.
class ParameterBufferList
{
public:
    explicit ParameterBufferList(std::size_t rowCount = 0);

    // Appends empty rows until one exists at index.
    void ensureRow(std::size_t index);

    // The row of parameter `index`: private copy `copy` (copy 0 when copy is beyond the
    // row's copies) refreshed from data once per render, or data itself for a row
    // without copies. Null for a parameter that has never been rendered.
    float* row(std::size_t copy, std::size_t index)
    {
        // Rows without copies are the common case, read many times per sub-block.
        if (index < rows.size() && ! rows[index]->hasPrivateCopies)
            return rows[index]->data;
        return rowWithCopies(copy, index);
    }

    void createPrivateCopies(std::size_t index, std::int32_t count = 1);
    // Audio thread: the private copies are refreshed from data on their next read.
    void invalidatePrivateCopies() noexcept;

    std::vector<std::unique_ptr<ParameterRow>> rows;
    std::uint64_t numSamples = 0;   // length of the last rendered sub-block
    std::vector<std::size_t> rowsWithCopies;
    // Set by each render: every row holds what the last render of the same length left in
    // it. Private copies are then refreshed as after any render, unless their owner keeps
    // them (and refreshes them itself when it needs to).
    bool unchanged = false;
    bool keepCopiesWhileUnchanged = false;

private:
    float* rowWithCopies(std::size_t copy, std::size_t index);
};
