// Replaces the global allocation functions of this test program to count the allocations
// made by the current thread while a counter is armed. Nothing else changes: the memory
// still comes from malloc.
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/support/KernelTestProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

// The sanitizers bring their own allocation functions; this count runs in the plain build.
#if ! defined(VANTOR_SANITIZER_BUILD)
namespace
{
thread_local bool countingArmed = false;
thread_local long allocationCount = 0;

void* countedAllocation(std::size_t size, std::size_t alignment)
{
    if (countingArmed)
        ++allocationCount;
    if (size == 0)
        size = 1;
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    return p;
}

// Out of line: GCC inlines a replaced operator delete into its callers and then takes its
// free() of memory that operator new returned for a mismatch (-Wmismatched-new-delete),
// not knowing that the operator new above takes it from malloc.
[[gnu::noinline]] void countedRelease(void* p) noexcept { std::free(p); }
} // namespace

void* operator new(std::size_t size)
{
    if (void* p = countedAllocation(size, 0))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = countedAllocation(size, static_cast<std::size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* p) noexcept { countedRelease(p); }
void operator delete[](void* p) noexcept { countedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { countedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { countedRelease(p); }
void operator delete(void* p, std::align_val_t) noexcept { countedRelease(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedRelease(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedRelease(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedRelease(p); }
#else
namespace
{
thread_local bool countingArmed = false;
thread_local long allocationCount = 0;
} // namespace
#endif

namespace
{
using Index = MultibandCompressorParameterIndex;

TEST(KernelAllocation, ProcessingAllocatesNothingAfterWarmUp)
{
#if defined(VANTOR_SANITIZER_BUILD)
    GTEST_SKIP() << "allocation counting needs the plain build's allocation functions";
#endif
    // The counter itself works.
    countingArmed = true;
    allocationCount = 0;
    auto probe = std::make_unique<std::vector<float>>(16);
    countingArmed = false;
    ASSERT_EQ(allocationCount, 2);

    for (const int block : { 32, 512, 4096 })
    {
        KernelTestProcessor p;
        // Everything switched on, so every block of the kernel runs.
        p.set(Index::lookAhead, 2);
        p.set(Index::limiterOnOff, 1);
        p.set(Index::sidechainMode, 2);
        p.set(Index::sidechainHighPassState, 1);
        p.set(Index::sidechainLowPassState, 1);
        p.set(Index::dryWet, 60);
        p.set(Index::attackFactor, 20);
        p.set(Index::midBandBase + Index::aboveRatioOffset, 4);
        p.prepare(48000, block);

        juce::AudioBuffer<float> buffer(4, block);
        juce::MidiBuffer midi;
        const auto fill = [&buffer](int offset) {
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(c, i, 0.5f * std::sin(0.01f * static_cast<float>(i + offset + 7 * c)));
        };
        fill(0);
        p.processBlock(buffer, midi);  // warm-up

        countingArmed = true;
        allocationCount = 0;
        for (int round = 0; round < 50; ++round)
        {
            fill(round * block);
            if (round == 20)
            {
                // Switch and ramp changes arriving between blocks.
                p.set(Index::lookAhead, 1);
                p.set(Index::midBandBase + Index::soloOffset, 1);
                p.set(Index::inputGain, 3);
            }
            p.processBlock(buffer, midi);
        }
        countingArmed = false;
        EXPECT_EQ(allocationCount, 0) << "block " << block;
    }
}

TEST(KernelAllocation, ProductProcessorAllocatesNothingAfterWarmUpWithBypassToggles)
{
#if defined(VANTOR_SANITIZER_BUILD)
    GTEST_SKIP() << "allocation counting needs the plain build's allocation functions";
#endif
    MultibandCompressorProcessor product;
    constexpr int block = 512;
    product.prepareToPlay(48000.0, block);

    juce::AudioBuffer<float> buffer(4, block);
    juce::MidiBuffer midi;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < block; ++i)
            buffer.setSample(c, i, 0.25f * std::sin(0.02f * static_cast<float>(i + 5 * c)));
    juce::AudioBuffer<float> oversized(4, 3 * block);
    oversized.clear();
    product.processBlock(buffer, midi); // warm-up

    countingArmed = true;
    allocationCount = 0;
    for (int round = 0; round < 40; ++round)
    {
        if (round == 10 || round == 25)
            product.getBypassParameter()->setValue(round == 10 ? 1.0f : 0.0f);
        // A host block larger than prepared goes through in pieces.
        if (round == 30)
            product.processBlock(oversized, midi);
        product.processBlock(buffer, midi);
    }
    countingArmed = false;
    EXPECT_EQ(allocationCount, 0);
}

// Built on a host thread while its timer runs elsewhere, the processor applies the rules'
// corrections in the blocks: automation crossing the crossovers or a band's thresholds
// between blocks, as a host applies it on its audio thread, costs no allocation either, also
// where a correction searches the position on its partner's side.
TEST(KernelAllocation, CorrectionsAppliedInBlocksAllocateNothing)
{
#if defined(VANTOR_SANITIZER_BUILD)
    GTEST_SKIP() << "allocation counting needs the plain build's allocation functions";
#endif
    std::unique_ptr<MultibandCompressorProcessor> product;
    std::thread host([&] { product = std::make_unique<MultibandCompressorProcessor>(); });
    host.join();
    constexpr int block = 256;
    product->prepareToPlay(48000.0, block);
    auto* low = product->valueTreeState.getParameter("LowBandFrequency");
    auto* high = product->valueTreeState.getParameter("HighBandFrequency");
    auto* below = product->valueTreeState.getParameter("LowBandBelowThreshold");
    auto* above = product->valueTreeState.getParameter("LowBandAboveThreshold");
    // The below range's nearest positions to these lie above them.
    const float aboveValues[] = { -30.0f, -29.9f, -29.8f, -30.1f };
    const auto plain = [](juce::RangedAudioParameter* p) { return p->convertFrom0to1(p->getValue()); };

    juce::AudioBuffer<float> buffer(4, block);
    juce::MidiBuffer midi;
    buffer.clear();
    low->setValueNotifyingHost(low->convertTo0to1(3000.0f));
    product->processBlock(buffer, midi); // warm-up, with one correction

    int corrected = 0;
    int thresholdsInOrder = 0;
    countingArmed = true;
    allocationCount = 0;
    for (int round = 0; round < 30; ++round)
    {
        high->setValueNotifyingHost(high->convertTo0to1(1000.0f + 10.0f * static_cast<float>(round)));
        low->setValueNotifyingHost(low->convertTo0to1(4000.0f + 10.0f * static_cast<float>(round)));
        above->setValueNotifyingHost(above->convertTo0to1(-5.0f));
        below->setValueNotifyingHost(below->convertTo0to1(-10.0f));
        above->setValueNotifyingHost(above->convertTo0to1(aboveValues[round % 4]));
        product->processBlock(buffer, midi);
        if (product->getParameterValue(Index::highBandFrequency) == product->getParameterValue(Index::lowBandFrequency))
            ++corrected;
        if (plain(below) <= plain(above) && plain(below) < -29.0f)
            ++thresholdsInOrder;
    }
    countingArmed = false;
    EXPECT_EQ(allocationCount, 0);
    EXPECT_EQ(corrected, 30);
    EXPECT_EQ(thresholdsInOrder, 30);
}
} // namespace
