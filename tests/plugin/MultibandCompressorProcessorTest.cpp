#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;

// The product processor in a temporary home; the host parameters by slot index.
class ProductProcessor : public ::testing::Test
{
protected:
    TemporaryRoots roots;
    MultibandCompressorProcessor processor;

    juce::RangedAudioParameter& parameter(int index)
    {
        return *processor.valueTreeState.getParameter(
            processor.kernel->parameterList->slots[static_cast<std::size_t>(index)]->name);
    }

    void setPlain(int index, float value)
    {
        auto& p = parameter(index);
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }

    float plain(int index) { return processor.getParameterValue(index); }

    // What the next timer tick would send, by index; the tick runs (the values reach the
    // parameters) only when `send` is set.
    std::map<int, float> drainQueue(bool send = true)
    {
        std::map<int, float> sent;
        std::vector<std::unique_ptr<Recorder>> recorders;
        for (int i = 0; i < Index::slotCount; ++i)
            if (auto* slot = processor.kernel->parameterList->slots[static_cast<std::size_t>(i)];
                slot != nullptr && processor.valueTreeState.getParameter(slot->name) != nullptr)
                recorders.push_back(std::make_unique<Recorder>(parameter(i), i, sent));
        if (send)
            processor.timerCallback();
        return sent;
    }

private:
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        Recorder(juce::RangedAudioParameter& p, int i, std::map<int, float>& log) : parameter(p), index(i), sent(log)
        {
            parameter.addListener(this);
        }
        ~Recorder() override { parameter.removeListener(this); }
        void parameterValueChanged(int, float value) override { sent[index] = parameter.convertFrom0to1(value); }
        void parameterGestureChanged(int, bool) override {}
        juce::RangedAudioParameter& parameter;
        int index;
        std::map<int, float>& sent;
    };
};
} // namespace

namespace
{
std::vector<float> render(MultibandCompressorProcessor& p, int seconds = 1)
{
    p.setRateAndBufferSizeDetails(48000.0, 512);
    p.prepareToPlay(48000.0, 512);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(4, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < seconds * 48000 / 512; ++block)
    {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, noise(random));
        p.processBlock(buffer, midi);
        for (int i = 0; i < 512; ++i)
            out.push_back(buffer.getSample(0, i));
    }
    return out;
}
} // namespace

TEST_F(ProductProcessor, StateRestoredIntoFreshInstanceGivesSameOutput)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    for (auto* p : processor.getParameters())
        if (p != processor.getBypassParameter())
            p->setValueNotifyingHost(unit(random));
    drainQueue();
    drainQueue();

    juce::MemoryBlock state;
    processor.getStateInformation(state);

    MultibandCompressorProcessor target;
    target.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    target.timerCallback();

    for (int i = 0; i < Index::slotCount; ++i)
        EXPECT_EQ(target.getParameterValue(i), processor.getParameterValue(i)) << "slot " << i;
    EXPECT_EQ(target.presetManager->getCurrentPresetName(), "INIT");
    EXPECT_TRUE(target.presetManager->modified.load());

    const auto a = render(processor);
    const auto b = render(target);
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
    EXPECT_EQ(worst, 0.0);
}

//==============================================================================
// The product rules: starting values, one edit, and what the next timer tick sends.
// `edited` stands for the edited parameter's value after it snapped to its steps.
constexpr float edited = 1.0e9f;

struct RuleRow
{
    const char* name;
    std::vector<std::pair<int, float>> start;
    std::pair<int, float> edit;
    std::map<int, float> sent;
    std::array<bool, 3> soloFlags;
    int equalTo = -1;  // the edit hands the rules exactly this parameter's live value
};

class ProductRules : public ProductProcessor, public ::testing::WithParamInterface<RuleRow>
{
};

TEST_P(ProductRules, EditQueuesExactlyTheCorrections)
{
    const auto& row = GetParam();
    for (const auto& [index, value] : row.start)
    {
        setPlain(index, value);
        drainQueue();
    }
    for (const auto& [index, value] : row.start)
        ASSERT_NEAR(plain(index), value, std::abs(value) * 0.01f) << "index " << index;

    if (row.equalTo >= 0)
        processor.parameterChanged(parameter(row.edit.first).paramID, plain(row.equalTo));
    else
        setPlain(row.edit.first, row.edit.second);
    auto expected = row.sent;
    for (auto& [index, value] : expected)
        if (value == edited)
            value = plain(row.edit.first);
    EXPECT_EQ(drainQueue(), expected);
    for (const auto& [index, value] : expected)
        EXPECT_EQ(plain(index), value) << "index " << index;
    EXPECT_EQ(drainQueue(), (std::map<int, float> {})) << "a correction queues nothing further";
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_EQ(processor.soloFlags[b].load(), row.soloFlags[b]) << "band " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ProductRules,
    ::testing::Values(
        RuleRow { "HighCrossoverBelowLow",
                  { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } },
                  { Index::highBandFrequency, 200.0f }, { { Index::lowBandFrequency, edited } }, {} },
        RuleRow { "LowCrossoverAboveHigh",
                  { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } },
                  { Index::lowBandFrequency, 3000.0f }, { { Index::highBandFrequency, edited } }, {} },
        RuleRow { "MidBelowThresholdAboveAbove",
                  { { Index::midBandBase + Index::aboveThresholdOffset, -12.0f } },
                  { Index::midBandBase + Index::belowThresholdOffset, -5.0f },
                  { { Index::bandSelector, 1.0f }, { Index::midBandBase + Index::aboveThresholdOffset, edited } }, {} },
        RuleRow { "MidBelowThresholdStaysBelow",
                  { { Index::midBandBase + Index::aboveThresholdOffset, -12.0f } },
                  { Index::midBandBase + Index::belowThresholdOffset, -20.0f }, { { Index::bandSelector, 1.0f } }, {} },
        RuleRow { "HighAboveThresholdBelowBelow",
                  { { Index::highBandBase + Index::belowThresholdOffset, -30.0f }, { Index::highBandBase + Index::aboveThresholdOffset, -10.0f } },
                  { Index::highBandBase + Index::aboveThresholdOffset, -40.0f },
                  { { Index::bandSelector, 2.0f }, { Index::highBandBase + Index::belowThresholdOffset, edited } }, {} },
        RuleRow { "LowThresholdsEqual",
                  { { Index::lowBandBase + Index::belowThresholdOffset, -30.0f }, { Index::lowBandBase + Index::aboveThresholdOffset, -10.0f } },
                  { Index::lowBandBase + Index::aboveThresholdOffset, 0.0f }, { { Index::bandSelector, 0.0f } }, {},
                  Index::lowBandBase + Index::belowThresholdOffset },
        RuleRow { "SecondSoloTurnsFirstOff",
                  { { Index::lowBandBase + Index::soloOffset, 1.0f } },
                  { Index::midBandBase + Index::soloOffset, 1.0f },
                  { { Index::lowBandBase + Index::soloOffset, 0.0f }, { Index::highBandBase + Index::soloOffset, 0.0f } },
                  { false, true, false } },
        RuleRow { "SoloOffQueuesNothing",
                  { { Index::lowBandBase + Index::soloOffset, 1.0f } },
                  { Index::lowBandBase + Index::soloOffset, 0.0f }, {}, { false, false, false } }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ProductProcessor, FirstTickSendsBandSelector)
{
    MultibandCompressorProcessor fresh;
    auto* selector = fresh.valueTreeState.getParameter("BandSelector");
    ASSERT_NE(selector, nullptr);
    struct Log : juce::AudioProcessorParameter::Listener
    {
        int changes = 0, gestures = 0;
        void parameterValueChanged(int, float) override { ++changes; }
        void parameterGestureChanged(int, bool) override { ++gestures; }
    } log;
    selector->addListener(&log);
    fresh.timerCallback();
    selector->removeListener(&log);
    EXPECT_EQ(log.changes, 1);
    EXPECT_EQ(log.gestures, 2) << "inside one begin/end gesture";
}

TEST_F(ProductProcessor, RestoredStateKeepsWhatRulesWouldCorrect)
{
    // Two solos and crossed crossovers, as a stored state may hold them.
    setPlain(Index::lowBandFrequency, 250.0f);
    setPlain(Index::highBandFrequency, 2500.0f);
    drainQueue();
    auto tree = processor.copyState();
    for (auto child : tree)
    {
        const auto id = child.getProperty("id").toString();
        if (id == "LowBandSolo" || id == "HighBandSolo")
            child.setProperty("value", 1.0, nullptr);
        if (id == "LowBandFrequency")
            child.setProperty("value", 3000.0, nullptr);
    }
    processor.replaceState(tree);
    EXPECT_EQ(drainQueue(false), (std::map<int, float> {}));
    processor.timerCallback();
    EXPECT_NEAR(plain(Index::lowBandFrequency), 3000.0f, 10.0f);
    EXPECT_GT(plain(Index::lowBandFrequency), plain(Index::highBandFrequency));
    EXPECT_EQ(plain(Index::lowBandBase + Index::soloOffset), 1.0f);
    EXPECT_EQ(plain(Index::highBandBase + Index::soloOffset), 1.0f);
}

//==============================================================================
// Host parameters may hold any normalised value, in-between positions of switches too.
void scatterHostValues(juce::AudioProcessor& processor, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost(unit(random));
}

// Every host parameter reads back exactly the normalised form of its plain value.
void expectSettled(MultibandCompressorProcessor& processor)
{
    for (int i = 0; i < Index::slotCount; ++i)
    {
        const auto* slot = processor.kernel->parameterList->slots[static_cast<std::size_t>(i)];
        auto* p = slot != nullptr ? processor.valueTreeState.getParameter(slot->name) : nullptr;
        if (p != nullptr)
        {
            EXPECT_EQ(p->getValue(), p->convertTo0to1(processor.getParameterValue(i))) << slot->name;
        }
    }
    const auto bypass = processor.getBypassParameter()->getValue();
    EXPECT_TRUE(bypass == 0.0f || bypass == 1.0f) << bypass;
}

juce::MemoryBlock stateOf(juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

TEST_F(ProductProcessor, RestoreAndPresetLoadLeaveNoInBetweenHostValues)
{
    const auto saved = stateOf(processor);
    const auto savedTree = processor.copyState();
    for (const unsigned seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE(seed);
        scatterHostValues(processor, seed);
        processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        expectSettled(processor);
        for (const auto& child : savedTree)
        {
            if (auto* p = processor.valueTreeState.getParameter(child.getProperty("id").toString()))
            {
                EXPECT_EQ(p->getValue(), p->convertTo0to1(static_cast<float>(child.getProperty("value"))));
            }
        }
        EXPECT_EQ(processor.getBypassParameter()->getValue(), 0.0f);

        scatterHostValues(processor, seed + 10);
        ASSERT_TRUE(processor.presetManager->selectPresetByName(seed % 2 ? "GENTLE GLUE" : "PIANO EVEN", true));
        expectSettled(processor);
    }
}

// Timer ticks before, between and after a damaged state (crossed thresholds, two solos)
// and a good one: afterwards the parameters are the good state's, whatever ran when.
class RestoreAgainstTimer : public ProductProcessor, public ::testing::WithParamInterface<int>
{
};

TEST_P(RestoreAgainstTimer, GoodStateWins)
{
    const int ticks = GetParam();
    setPlain(Index::bandSelector, 1.0f);
    setPlain(Index::lowBandBase + Index::aboveThresholdOffset, -20.0f);
    drainQueue();
    drainQueue();
    const auto good = stateOf(processor);
    std::map<int, float> goodValues;
    for (int i = 0; i < Index::slotCount; ++i)
        goodValues[i] = plain(i);

    setPlain(Index::highBandBase + Index::belowThresholdOffset, -8.0f);
    setPlain(Index::highBandBase + Index::aboveThresholdOffset, -40.0f);
    setPlain(Index::lowBandBase + Index::soloOffset, 1.0f);
    setPlain(Index::midBandBase + Index::soloOffset, 1.0f);
    processor.getBypassParameter()->setValueNotifyingHost(1.0f);
    const auto damaged = stateOf(processor);

    // Corrections for the edits above are pending now.
    for (int step = 0; step < 3; ++step)
    {
        if ((ticks & (1 << step)) != 0)
            processor.timerCallback();
        if (step == 0)
            processor.setStateInformation(damaged.getData(), static_cast<int>(damaged.getSize()));
        if (step == 0)
            setPlain(Index::midBandBase + Index::belowThresholdOffset, -6.0f);  // queues more
        if (step == 1)
            processor.setStateInformation(good.getData(), static_cast<int>(good.getSize()));
    }
    for (const auto& [index, value] : goodValues)
        EXPECT_EQ(plain(index), value) << "slot " << index << " right after the restore";
    processor.timerCallback();
    processor.timerCallback();
    for (const auto& [index, value] : goodValues)
        EXPECT_EQ(plain(index), value) << "slot " << index << " after the timer";
    EXPECT_EQ(processor.getBypassParameter()->getValue(), 0.0f);
    expectSettled(processor);
}

INSTANTIATE_TEST_SUITE_P(TickSchedules, RestoreAgainstTimer, ::testing::Range(0, 8));

TEST(ProductParameterSteps, WholeNumberParametersAreDiscreteWithTheirSteps)
{
    TemporaryRoots roots;
    MultibandCompressorProcessor processor;
    const struct
    {
        const char* id;
        bool discrete;
        int steps;
    } rows[] = { { "LookAhead", true, 3 },    { "SidechainMode", true, 3 }, { "BandSelector", true, 3 },
                 { "LowBandSolo", true, 2 },  { "LimiterOnOff", true, 2 },  { "Knee", false, 0x7fffffff },
                 { "LowBandAboveThreshold", false, 0x7fffffff } };
    for (const auto& row : rows)
    {
        auto* p = processor.valueTreeState.getParameter(row.id);
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_EQ(p->isDiscrete(), row.discrete) << row.id;
        EXPECT_EQ(p->getNumSteps(), row.steps) << row.id;
    }
    // Ranges, texts and stored values stay those of a whole-number parameter.
    auto* mode = processor.valueTreeState.getParameter("SidechainMode");
    EXPECT_EQ(mode->getText(1.0f, 64), "External");
    EXPECT_EQ(mode->convertFrom0to1(0.5f), 1.0f);
    EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(mode), nullptr);
}

// Hosts hand the parameters the texts of their own value fields: each parameter's own texts
// read back to themselves, a number followed by k is thousands, and text that names no value
// leaves the parameter as it is (a parameter cannot refuse a text otherwise).
TEST_F(ProductProcessor, HostTextsReadBackAndTextNamingNoValueKeepsIt)
{
    for (int i = 0; i < Index::slotCount; ++i)
    {
        auto* p = processor.valueTreeState.getParameter(processor.kernel->parameterList->slots[static_cast<std::size_t>(i)]->name);
        if (p == nullptr)
            continue;
        SCOPED_TRACE(p->getParameterID().toStdString());
        for (const float v : { 0.0f, 0.37f, 1.0f, p->getDefaultValue() })
        {
            const auto text = p->getText(v, 64);
            EXPECT_EQ(p->getText(p->getValueForText(text), 64), text) << v;
        }
        for (const float held : { 1.0f, 0.63f })
        {
            p->setValueNotifyingHost(held);
            const float plainHeld = p->convertFrom0to1(p->getValue());
            for (const char* text : { "abc", "", " dB ", "k" })
                EXPECT_NEAR(p->convertFrom0to1(p->getValueForText(text)), plainHeld, 1e-4f * std::abs(plainHeld) + 1e-6f)
                    << "'" << text << "' at " << held;
        }
    }
    const struct
    {
        const char* id;
        const char* text;
        float plain;
    } rows[] = { { "HighBandFrequency", "20k", 20000.0f }, { "HighBandFrequency", "1.5 kHz", 1500.0f },
                 { "LowBandRelease", "0.1k", 100.0f },     { "LimiterOnOff", "yes", 1.0f },
                 { "LimiterOnOff", "0", 0.0f },             { "LowBandRelease", "1.0s", 1000.0f },
                 { "LookAhead", "2", 2.0f },
                 { "SidechainMode", "internal", 1.0f } };
    for (const auto& row : rows)
    {
        auto* p = processor.valueTreeState.getParameter(row.id);
        EXPECT_NEAR(p->convertFrom0to1(p->getValueForText(row.text)), row.plain, 0.002f * row.plain + 1e-4f)
            << row.id << " '" << row.text << "'";
    }
}

//==============================================================================
TEST_F(ProductProcessor, BypassTravelsInHostStateButNotInPresets)
{
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->getName(64), "Bypass");
    EXPECT_EQ(processor.getParameters().size(), 59);
    bypass->setValueNotifyingHost(1.0f);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 59);
    EXPECT_EQ(processor.copyState().getChildWithProperty("id", "Bypass").isValid(), false);

    MultibandCompressorProcessor target;
    target.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(target.getBypassParameter()->getValue(), 1.0f);

    // A preset load (a state without a bypass entry) leaves it on.
    target.replaceState(target.copyState());
    EXPECT_EQ(target.getBypassParameter()->getValue(), 1.0f);
}

TEST_F(ProductProcessor, TruncatedStateChangesNothing)
{
    setPlain(Index::knee, 9.0f);
    juce::MemoryBlock state;
    processor.getStateInformation(state);

    MultibandCompressorProcessor target;
    const auto before = target.getParameterValue(Index::knee);
    // Cut right after a complete PARAM element, where the rest could still parse.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8,
                                             static_cast<int>(state.getSize()) - 9);
    const auto cut = text.indexOf(text.indexOf("Knee") + 1, "/>") + 2;
    target.setStateInformation(state.getData(), 8 + cut);
    EXPECT_EQ(target.getParameterValue(Index::knee), before);
    EXPECT_FALSE(target.presetManager->modified.load());
}

TEST_F(ProductProcessor, UpdateAnswersReachTheProcessor)
{
    LocalHttpServer server;
    server.setRoute("/latest-version", { 200, "1.2.0\n" });
    server.setRoute("/help-address", { 200, "https://www.vantor-audio.com/help\n" });
    setenv("VANTOR_UPDATE_BASE_URL", server.baseUrl().c_str(), 1);
    MultibandCompressorProcessor asking;
    setenv("VANTOR_UPDATE_BASE_URL", "", 1);

    for (int i = 0; i < 500 && asking.helpAddress().isEmpty(); ++i)
        juce::Thread::sleep(10);
    EXPECT_EQ(asking.latestVersionText(), "1.2.0");
    EXPECT_EQ(asking.helpAddress(), "https://www.vantor-audio.com/help");
    EXPECT_EQ(server.requests(),
              (std::vector<std::string> { "/latest-version?product=qtzwplug", "/help-address?product=qtzwplug" }));
}

TEST_F(ProductProcessor, RatesNoDeviceProducesAreClampedAndStillProcess)
{
    const struct
    {
        double requested, engine;
    } cases[] = { { 1.0, MultibandCompressorProcessor::lowestSampleRate },
                  { 96000.0, 96000.0 },
                  { 1.0e9, MultibandCompressorProcessor::highestSampleRate } };
    for (const auto& c : cases)
    {
        processor.prepareToPlay(c.requested, 256);
        EXPECT_EQ(processor.kernel->sampleRate, c.engine) << c.requested;
        juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), 256);
        buffer.clear();
        buffer.setSample(0, 0, 1.0f);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        EXPECT_TRUE(std::isfinite(buffer.getSample(0, 0)));
    }
}
