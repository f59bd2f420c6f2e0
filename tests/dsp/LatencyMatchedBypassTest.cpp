#include "engine/dsp/LatencyMatchedBypass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// Runs `blocks` blocks of a ramp signal through capture/mix with a "processed" output of
// zeros; returns the left output.
std::vector<float> run(LatencyMatchedBypass& bypass, int blockSize, int blocks, int latency,
                       const std::vector<bool>& bypassedPerBlock)
{
    std::vector<float> out;
    float next = 1.0f;
    std::vector<float> left(static_cast<std::size_t>(blockSize)), right(left.size());
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = next++;
        const float* in[] = { left.data(), right.data() };
        bypass.capture(in, 2, blockSize);
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* outputs[] = { left.data(), right.data() };
        bypass.mix(outputs, 2, blockSize, latency, bypassedPerBlock[static_cast<std::size_t>(b)]);
        EXPECT_EQ(left, right);
        out.insert(out.end(), left.begin(), left.end());
    }
    return out;
}
} // namespace

struct BypassDelayRow
{
    int blockSize;
    int latency;
};

class LatencyMatchedBypassDelay : public ::testing::TestWithParam<BypassDelayRow>
{
};

TEST_P(LatencyMatchedBypassDelay, DryPathIsTheInputDelayedByTheLatency)
{
    const auto row = GetParam();
    LatencyMatchedBypass bypass;
    bypass.prepare(48000.0, row.blockSize);
    bypass.reset(true);
    const int blocks = 3 * 240 / row.blockSize + 4;
    const auto out = run(bypass, row.blockSize, blocks, row.latency, std::vector<bool>(static_cast<std::size_t>(blocks), true));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float expected = static_cast<int>(i) < row.latency ? 0.0f : static_cast<float>(static_cast<int>(i) - row.latency + 1);
        ASSERT_EQ(out[i], expected) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LatencyMatchedBypassDelay,
                         ::testing::Values(BypassDelayRow { 512, 0 }, BypassDelayRow { 512, 240 }, BypassDelayRow { 1, 96 },
                                           BypassDelayRow { 64, 240 }, BypassDelayRow { 37, 5 }));

TEST(LatencyMatchedBypass, TogglesCrossfadeWithoutJumps)
{
    LatencyMatchedBypass bypass;
    bypass.prepare(48000.0, 64);
    std::vector<bool> pattern;
    for (int b = 0; b < 40; ++b)
        pattern.push_back((b / 10) % 2 == 1);
    const auto out = run(bypass, 64, 40, 0, pattern);
    // Dry is a ramp rising by 1 per sample, processed is 0: the blend moves by at most one
    // fade step of the dry level per sample, never all at once.
    const float fadeStep = 1.0f / 240.0f;
    for (std::size_t i = 1; i < out.size(); ++i)
    {
        const float dry = static_cast<float>(i + 1);
        EXPECT_LE(std::abs(out[i] / dry - out[i - 1] / (dry - 1.0f)), fadeStep * 1.01f) << "sample " << i;
    }
    EXPECT_EQ(out[639], 0.0f) << "processed only after the first fade out";
    EXPECT_EQ(out[1279], 1280.0f) << "dry only at the end of a bypassed stretch";
}

TEST(LatencyMatchedBypass, LatencyBeyondTheLineIsClamped)
{
    LatencyMatchedBypass bypass;
    bypass.prepare(48000.0, 16);
    EXPECT_EQ(bypass.maxLatency(), 240);
    const auto out = run(bypass, 16, 40, 100000, std::vector<bool>(40, true));
    for (const float x : out)
        EXPECT_TRUE(std::isfinite(x));
}

// The history a switch to bypass reads is kept while the processed sound plays, through
// host blocks of changing length that wrap around the line at different points.
TEST(LatencyMatchedBypass, HistoryKeptThroughBlocksOfChangingLength)
{
    LatencyMatchedBypass bypass;
    bypass.prepare(48000.0, 64);
    bypass.reset(false);
    const int latency = 96;
    const int lengths[] = { 37, 1, 64, 5, 0, 64, 13, 64, 64, 2 };
    std::vector<float> left(64), right(64);
    float next = 1.0f;
    for (int round = 0; round < 40; ++round)
    {
        const int n = lengths[static_cast<std::size_t>(round) % std::size(lengths)];
        const float first = next;
        for (int i = 0; i < n; ++i)
        {
            left[static_cast<std::size_t>(i)] = next;
            right[static_cast<std::size_t>(i)] = -next;
            next += 1.0f;
        }
        const float* in[] = { left.data(), right.data() };
        bypass.capture(in, 2, n);
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* out[] = { left.data(), right.data() };
        // Bypassed from the 20th block on; the fade (240 samples) is over by the 30th.
        bypass.mix(out, 2, n, latency, round >= 20);
        if (round >= 30)
            for (int i = 0; i < n; ++i)
            {
                const float expected = first + static_cast<float>(i - latency);
                ASSERT_EQ(left[static_cast<std::size_t>(i)], expected) << "block " << round << ", sample " << i;
                ASSERT_EQ(right[static_cast<std::size_t>(i)], -expected) << "block " << round << ", sample " << i;
            }
    }
}
