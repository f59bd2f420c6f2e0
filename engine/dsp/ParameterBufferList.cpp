/*
 * Holds one row per parameter index and gives kernels per-row private copies that they may
 * overwrite. A row without copies hands out its data pointer. A row with copies refreshes a copy
 * from data the first time it is read after invalidatePrivateCopies, so each copy is filled at
 * most once per invalidation. rowsWithCopies lists the rows to invalidate, so the other rows are
 * never visited.
 */
#include "engine/dsp/ParameterBufferList.h"

#include "engine/dsp/vector/VectorOps.h"
#include "engine/parameters/IndexErrors.h"

#include <algorithm>

void ParameterRow::createPrivateCopies(std::int32_t count)
{
    // A count below one leaves any existing copies in place.
    if (count < 1)
        return;
    // Existing copies are replaced; this allocates, so it belongs outside the audio thread.
    privateCopies.clear();
    for (std::int32_t i = 0; i < count; ++i)
        privateCopies.push_back(std::make_unique<Storage>());  // value-initialised: zeros
    privateCopyValid.assign(static_cast<std::size_t>(count), false);
    privateCopyCount = count;
    hasPrivateCopies = true;
}

ParameterBufferList::ParameterBufferList(std::size_t rowCount)
{
    // Creates rows 0 through rowCount - 1 up front.
    if (rowCount > 0)
        ensureRow(rowCount - 1);
}

void ParameterBufferList::ensureRow(std::size_t index)
{
    while (rows.size() <= index)
        rows.push_back(std::make_unique<ParameterRow>());
}

void ParameterBufferList::createPrivateCopies(std::size_t index, std::int32_t count)
{
    ensureRow(index);
    rows[index]->createPrivateCopies(count);
    // The index is recorded once, however many times copies are created for it.
    if (rows[index]->hasPrivateCopies
        && std::find(rowsWithCopies.begin(), rowsWithCopies.end(), index) == rowsWithCopies.end())
        rowsWithCopies.push_back(index);
}

void ParameterBufferList::invalidatePrivateCopies() noexcept
{
    for (const std::size_t index : rowsWithCopies)
    {
        auto& valid = rows[index]->privateCopyValid;
        std::fill(valid.begin(), valid.end(), false);
    }
}

float* ParameterBufferList::rowWithCopies(std::size_t copy, std::size_t index)
{
    // An index past the end appends rows here, which allocates.
    ensureRow(index);
    if (index >= rows.size())
        throwInvalidSubscript();
    ParameterRow& r = *rows[index];
    if (!r.hasPrivateCopies)
        return r.data;
    // A copy number beyond the row's copies falls back to copy 0.
    const std::size_t k = copy < static_cast<std::size_t>(r.privateCopyCount) && copy < r.privateCopies.size() ? copy : 0;
    if (k >= r.privateCopies.size() || !r.privateCopies[k])
        return r.data;
    float* privateRow = r.privateCopies[k]->data();
    if (!r.privateCopyValid[k])
    {
        // With no rendered data, the copy keeps its old contents but still counts as refreshed.
        if (r.data != nullptr)
            VectorOps::copy(r.data, privateRow, static_cast<std::size_t>(numSamples));
        r.privateCopyValid[k] = true;
    }
    return privateRow;
}
