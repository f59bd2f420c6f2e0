/*
 * Stress test with four setter threads and one renderer thread sharing the kernel. The setters
 * call setParameter and getParameterValue on 32 parameters of five kinds, using random, infinite,
 * NaN and zero values with random ramp lengths. The renderer renders random-length blocks and
 * counts any row sample outside its parameter's row bounds. Each setter owns eight parameters, so
 * once all setters have joined, the last accepted value of each parameter is known. After extra
 * renders let the ramps finish, every parameter must report that value clamped to range, and
 * ramped parameters must rest on it in their rows.
 */
#include <gtest/gtest.h>

#include "KernelTestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kSetterThreads = 4;
constexpr int kParametersPerThread = 8;
constexpr int kParameterCount = kSetterThreads * kParametersPerThread;

// Parameter kinds cycled over the slots, with the range their rows must stay in.
ParameterSettings settingsForSlot(int index)
{
    // Slots cycle through five kinds by index % 5, so each setter's eight consecutive slots cover
    // all five.
    switch (index % 5)
    {
        case 0: return rangeSettings(-24, 24, kUnitDecibels);
        case 1: return rangeSettings(20, 20000, kUnitFrequency);   // rows hold pitch
        case 2: return rangeSettings(0, 10, kUnitWhole);
        case 3: return rangeSettings(-100, 100, kUnitPercent, 0, 0.01f);
        default: return rangeSettings(0, 2, kUnitWhole, kFlagSwitchLike);
    }
}

float rowMinimum(const Parameter& p)
{
    // Pitch-ramping rows hold pitch, so their bounds are the pitch of the range ends. Other rows
    // hold value × scale, so −100..100 % with scale 0.01 gives −1..1.
    return p.rampsInPitch() ? frequencyToPitch(p.minValue) : p.minValue * p.scale;
}

float rowMaximum(const Parameter& p)
{
    return p.rampsInPitch() ? frequencyToPitch(p.maxValue) : p.maxValue * p.scale;
}
}  // namespace

TEST(ParameterThreaded, SettersRaceTheRendererWithoutLeavingTheRanges)
{
    RecordingKernel kernel;
    auto* list = new ConfigurableParameterList(kParameterCount);
    for (int i = 0; i < kParameterCount; ++i)
    {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'P');
        // Each parameter starts at the bottom of its range.
        list->addParameter(i, name, settingsForSlot(i), settingsForSlot(i).minValue, 0);
    }
    kernel.bindParameterList(list);
    for (const Parameter* p : list->parameters)
        kernel.setParameter(p->id, p->defaultValue, 0);
    kernel.settleParameterRamps();
    kernel.minimumRampLength = DSPKernel::minimumRampLengthFor(48000.0);
    ParameterBufferList rows(kParameterCount);

    std::atomic<bool> stop { false };
    std::atomic<int> outOfRange { 0 };
    std::thread renderer([&] {
        std::minstd_rand sizes(3);
        while (!stop.load())
        {
            // Blocks of 1..kMaxRowLength samples, from a fixed seed so the sizes repeat between
            // runs.
            const std::size_t n = 1 + sizes() % kMaxRowLength;
            kernel.renderParameterBuffers(n, rows);
            for (const Parameter* p : list->parameters)
            {
                const float* row = rows.row(0, static_cast<std::size_t>(p->id));
                if (row == nullptr)
                    continue;
                for (std::size_t i = 0; i < n; ++i)
                    if (!(row[i] >= rowMinimum(*p) && row[i] <= rowMaximum(*p)))
                        ++outOfRange;
            }
        }
    });

    // Each setter owns its own parameters, so the last value each one set is known.
    std::vector<std::vector<float>> lastSet(kSetterThreads, std::vector<float>(kParametersPerThread));
    std::vector<std::thread> setters;
    for (int t = 0; t < kSetterThreads; ++t)
    {
        // Thread t writes only slots t × 8 .. t × 8 + 7 and its own lastSet row, so no two setters
        // touch the same parameter or entry.
        setters.emplace_back([&, t] {
            std::mt19937 random(static_cast<std::uint32_t>(t));
            std::uniform_real_distribution<float> wide(-30000.0f, 30000.0f);
            const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), 0.0f };
            for (int round = 0; round < 20000; ++round)
            {
                const int local = round % kParametersPerThread;
                const int index = t * kParametersPerThread + local;
                // Every seventh round uses a special value, chosen by round % 4 from NaN,
                // +infinity, −infinity and 0. Other rounds draw from ±30000, wider than every
                // range. Ramp lengths run from 0 to 2999 samples.
                const float value = round % 7 == 0 ? specials[round % 4] : wide(random);
                // Only accepted values are recorded, so a refused NaN never becomes the expected
                // last value.
                if (kernel.setParameter(index, value, static_cast<std::uint64_t>(round % 3000)))
                    lastSet[static_cast<std::size_t>(t)][static_cast<std::size_t>(local)] = value;
                (void) kernel.getParameterValue(index);
            }
        });
    }
    for (auto& setter : setters)
        setter.join();
    // stop is raised only after every setter has joined, so rendering overlapped all the sets.
    stop = true;
    renderer.join();
    EXPECT_EQ(outOfRange.load(), 0);

    // Once the ramps have run out every parameter rests on its last value, clamped.
    for (int pass = 0; pass < 20; ++pass)
        kernel.renderParameterBuffers(kMaxRowLength, rows);
    // The 20 renders of kMaxRowLength samples each far outlast the longest ramp requested (2999
    // samples), so every ramp has landed. Values are read through the DSPKernel base.
    DSPKernel& base = kernel;
    for (const Parameter* p : list->parameters)
    {
        const float set = lastSet[static_cast<std::size_t>(p->id / kParametersPerThread)]
                                 [static_cast<std::size_t>(p->id % kParametersPerThread)];
        // fmax and fmin clamp the last value to the range, sending ±infinity to the range ends.
        const float clamped = std::fmin(std::fmax(set, p->minValue), p->maxValue);
        EXPECT_NEAR(base.getParameterValue(p->id), clamped, std::fabs(clamped) * 1e-5f + 1e-5f) << p->name;
        if (p->rampState.ramp)
        {
            // In row units the expected value is the pitch of the clamped value, or the clamped
            // value × scale, rounded for parameters that round their targets.
            float expected = p->rampsInPitch() ? frequencyToPitch(clamped) : clamped * p->scale;
            if (p->rampState.roundToInteger)
                expected = std::round(expected);
            EXPECT_NEAR(rows.row(0, static_cast<std::size_t>(p->id))[kMaxRowLength - 1], expected,
                        std::fabs(expected) * 1e-5f + 1e-5f)
                << p->name;
        }
    }
}
