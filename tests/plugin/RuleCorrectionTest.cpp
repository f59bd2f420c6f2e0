// A host writing both members of a pair (a band's thresholds, the crossovers) or the solos
// keeps its last writes when those are in order: a correction the rules queued for an
// earlier write never lands on a later explicit write, nor on values that are in order by
// the time it would be sent. Writes arrive as JUCE's VST3 wrapper hands them over (the
// parameter's value, then its listeners), in blocks; corrections leave through the timer on
// the host's thread or with the next block, as the processor's threads allow.

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;
using Writes = std::vector<std::pair<int, float>>;

constexpr int above(int band) { return Index::bandBase(band) + Index::aboveThresholdOffset; }
constexpr int below(int band) { return Index::bandBase(band) + Index::belowThresholdOffset; }
constexpr int solo(int band) { return Index::bandBase(band) + Index::soloOffset; }

// Where the processor's timer runs: on the host's thread (it sends the corrections), or on
// another one (the next block applies them).
enum class Route
{
    timer,
    blocks
};

struct RuleCase
{
    std::string name;
    Writes start;                 // settled before the host's writes
    std::vector<Writes> blocks;   // the host's writes, block by block
    std::map<int, float> expected;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

// Two writes in one block and in two blocks.
void addBothSchedules(std::vector<RuleCase>& cases, const std::string& name, const Writes& start,
                      std::pair<int, float> first, std::pair<int, float> second, std::map<int, float> expected)
{
    cases.push_back({ name + "_OneBlock", start, { { first, second } }, expected });
    cases.push_back({ name + "_TwoBlocks", start, { { first }, { second } }, std::move(expected) });
}

// Both members pulled the same way block by block, close together, the leading one written
// first so that each of its writes crosses the other's value of the block before.
RuleCase ramp(const std::string& name, int leading, float leadingStart, int trailing, float trailingStart,
              float step, int blockCount)
{
    RuleCase c { name, { { leading, leadingStart }, { trailing, trailingStart } }, {}, {} };
    for (int k = 1; k <= blockCount; ++k)
    {
        const float lead = leadingStart + step * static_cast<float>(k);
        const float trail = trailingStart + step * static_cast<float>(k);
        c.blocks.push_back({ { leading, lead }, { trailing, trail } });
        c.expected = { { leading, lead }, { trailing, trail } };
    }
    return c;
}

std::vector<RuleCase> ruleCases()
{
    std::vector<RuleCase> cases;
    for (int band = 0; band < 3; ++band)
    {
        const auto b = std::to_string(band);
        const Writes start { { below(band), -30.0f }, { above(band), -20.0f } };
        addBothSchedules(cases, "Band" + b + "ThresholdsDown", start, { above(band), -40.0f }, { below(band), -45.0f },
                         { { above(band), -40.0f }, { below(band), -45.0f } });
        addBothSchedules(cases, "Band" + b + "ThresholdsUp", start, { below(band), -10.0f }, { above(band), -5.0f },
                         { { above(band), -5.0f }, { below(band), -10.0f } });
        // Back in order before anything was sent (with a block between, the correction has
        // left with that block, rightly).
        cases.push_back({ "Band" + b + "AboveCrossesAndReturns", start, { { { above(band), -40.0f }, { above(band), -25.0f } } },
                          { { above(band), -25.0f }, { below(band), -30.0f } } });
        cases.push_back(ramp("Band" + b + "ThresholdsRampDown", above(band), -10.0f, below(band), -12.0f, -3.0f, 12));
        cases.push_back(ramp("Band" + b + "ThresholdsRampUp", below(band), -50.0f, above(band), -48.0f, 3.0f, 12));
    }

    const Writes crossovers { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } };
    addBothSchedules(cases, "CrossoversDown", crossovers, { Index::highBandFrequency, 200.0f },
                     { Index::lowBandFrequency, 150.0f },
                     { { Index::lowBandFrequency, 150.0f }, { Index::highBandFrequency, 200.0f } });
    addBothSchedules(cases, "CrossoversUp", crossovers, { Index::lowBandFrequency, 3000.0f },
                     { Index::highBandFrequency, 4000.0f },
                     { { Index::lowBandFrequency, 3000.0f }, { Index::highBandFrequency, 4000.0f } });
    cases.push_back(ramp("CrossoversRampDown", Index::highBandFrequency, 1000.0f, Index::lowBandFrequency, 950.0f,
                         -60.0f, 12));

    // The last solo switched on wins; one switched on and off again before anything was sent
    // leaves the earlier one soloed.
    const Writes lowSoloed { { solo(0), 1.0f } };
    addBothSchedules(cases, "SoloMidThenHigh", lowSoloed, { solo(1), 1.0f }, { solo(2), 1.0f },
                     { { solo(0), 0.0f }, { solo(1), 0.0f }, { solo(2), 1.0f } });
    cases.push_back({ "SoloMidOnAndOff", lowSoloed, { { { solo(1), 1.0f }, { solo(1), 0.0f } } },
                      { { solo(0), 1.0f }, { solo(1), 0.0f }, { solo(2), 0.0f } } });
    return cases;
}

class RuleCorrections : public ::testing::TestWithParam<std::tuple<RuleCase, Route>>
{
protected:
    void SetUp() override
    {
        if (std::get<1>(GetParam()) == Route::timer)
        {
            processor = std::make_unique<MultibandCompressorProcessor>();
        }
        else
        {
            std::thread host([this] { processor = std::make_unique<MultibandCompressorProcessor>(); });
            host.join();
        }
        processor->prepareToPlay(48000.0, 256);
    }

    juce::RangedAudioParameter& parameter(int index)
    {
        return *processor->valueTreeState.getParameter(
            processor->kernel->parameterList->slots[static_cast<std::size_t>(index)]->name);
    }

    // As JUCE's VST3 wrapper applies a host's value: the parameter, then its listeners.
    void hostWrite(int index, float plain)
    {
        auto& p = parameter(index);
        const auto normalised = p.convertTo0to1(plain);
        p.setValue(normalised);
        p.sendValueChangedMessageToListeners(normalised);
    }

    void runBlock()
    {
        juce::AudioBuffer<float> buffer(4, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    }

    // A block, then the processor's timer tick.
    void blockAndTick()
    {
        runBlock();
        processor->timerCallback();
    }

    // What the parameter holds after a host wrote plain to it.
    float held(int index, float plain)
    {
        auto& p = parameter(index);
        return p.convertFrom0to1(p.convertTo0to1(plain));
    }

    TemporaryRoots roots;
    std::unique_ptr<MultibandCompressorProcessor> processor;
};
} // namespace

TEST_P(RuleCorrections, TheHostsLastWritesInOrderStay)
{
    const auto& c = std::get<0>(GetParam());
    for (const auto& [index, value] : c.start)
        hostWrite(index, value);
    blockAndTick();
    blockAndTick();
    for (const auto& [index, value] : c.start)
        ASSERT_FLOAT_EQ(processor->getParameterValue(index), held(index, value)) << "start, index " << index;

    for (std::size_t block = 0; block < c.blocks.size(); ++block)
    {
        for (const auto& [index, value] : c.blocks[block])
            hostWrite(index, value);
        runBlock();
        if (c.blocks.size() > 2)
        {
            // A ramp: the timer ticks between its blocks, and each block's writes are in order.
            processor->timerCallback();
            for (const auto& [index, value] : c.blocks[block])
                EXPECT_FLOAT_EQ(processor->getParameterValue(index), held(index, value))
                    << "block " << block << ", index " << index;
        }
    }
    for (int settle = 0; settle < 3; ++settle)
        blockAndTick();

    for (const auto& [index, value] : c.expected)
        EXPECT_FLOAT_EQ(processor->getParameterValue(index), held(index, value)) << "index " << index;
}

INSTANTIATE_TEST_SUITE_P(PairsAndSolos, RuleCorrections,
                         ::testing::Combine(::testing::ValuesIn(ruleCases()),
                                            ::testing::Values(Route::timer, Route::blocks)),
                         [](const auto& testInfo) {
                             return std::get<0>(testInfo.param).name
                                 + (std::get<1>(testInfo.param) == Route::timer ? "_Timer" : "_Blocks");
                         });
