#pragma once

#include <cstddef>
#include <vector>

// An owning array of equally long rows, with a T** view for code that takes row arrays.
template <typename T>
class BufferArray
{
public:
    BufferArray() = default;
    BufferArray(std::size_t rowCount, std::size_t rowLength) { resize(rowCount, rowLength); }
    virtual ~BufferArray() = default;

    BufferArray(const BufferArray&) = delete;
    BufferArray& operator=(const BufferArray&) = delete;

    // Keeps the first rows' contents; new rows are zero-filled. Allocates: not for the audio thread.
    void resize(std::size_t rowCount, std::size_t rowLength)
    {
        rows.resize(rowCount);
        for (auto& row : rows)
            row.resize(rowLength, T {});
        pointers.resize(rowCount);
        for (std::size_t i = 0; i < rowCount; ++i)
            pointers[i] = rows[i].data();
    }

    T** buffers() noexcept { return pointers.data(); }
    T* operator[](std::size_t index) noexcept { return pointers[index]; }
    const T* operator[](std::size_t index) const noexcept { return pointers[index]; }
    std::size_t count() const noexcept { return rows.size(); }
    std::size_t rowLength() const noexcept { return rows.empty() ? 0 : rows.front().size(); }

private:
    std::vector<std::vector<T>> rows;
    std::vector<T*> pointers;
};
