/*
 * Test doubles for DSPKernel tests: a parameter list whose slots and randomise skip list the tests
 * fill in, a kernel that counts resets and records every parameterChanged call, and rangeSettings,
 * which builds ParameterSettings from a range with optional unit, flags and scale.
 */
#pragma once

#include "engine/dsp/DSPKernel.h"
#include "engine/dsp/ParameterBufferList.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

// A parameter list with slots for tests to fill and a chosen randomise skip list.
class ConfigurableParameterList : public ParameterList
{
public:
    // Every slot starts null; tests fill the ones they use.
    explicit ConfigurableParameterList(std::size_t slotCount) { slots.resize(slotCount, nullptr); }
    // No slot is reported as an output gain.
    std::vector<std::size_t> outputGainIndices() const override { return {}; }
    std::vector<std::size_t> randomiseSkipList() const override { return skip; }

    std::vector<std::size_t> skip;
};

// Records resets and switch changes; parameterChanged may run on any thread.
class RecordingKernel : public DSPKernel
{
public:
    void reset(std::uint64_t, std::uint64_t, std::int32_t) override { ++resets; }

    void parameterChanged(std::int32_t index, float value) override
    {
        // The counter is atomic and bumped outside the lock; only the list of changes needs the
        // mutex.
        ++switchChanges;
        const std::lock_guard<std::mutex> lock(changesMutex);  // test bookkeeping only
        changes.emplace_back(index, value);
    }

    std::vector<std::pair<std::int32_t, float>> recordedChanges()
    {
        // Returns a copy taken under the lock, so callers can read it while parameterChanged keeps
        // appending.
        const std::lock_guard<std::mutex> lock(changesMutex);
        return changes;
    }

    std::atomic<int> resets { 0 };
    std::atomic<int> switchChanges { 0 };

private:
    std::mutex changesMutex;
    std::vector<std::pair<std::int32_t, float>> changes;
};

inline ParameterSettings rangeSettings(float minValue, float maxValue, std::int32_t unitType = 0,
                                       std::uint32_t flags = 0, float scale = 1.0f)
{
    ParameterSettings settings;
    settings.minValue = minValue;
    settings.maxValue = maxValue;
    settings.unitType = unitType;
    settings.flags = flags;
    settings.scale = scale;
    return settings;
}
