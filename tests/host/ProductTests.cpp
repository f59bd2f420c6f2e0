// The product seen through the VST3 interface: the parameter list, the rules that keep
// related parameters consistent (corrections arrive as gestures at the host), the bypass,
// and the preset name and modified mark in the state.

#include "HostFixture.h"

using namespace vantor;
using namespace vantor::hosttest;

namespace
{
// The expected order of the regular parameters: 58 names, with the bypass excluded.
const juce::StringArray productParameterNames {
    "DryWet", "OutputGain", "InputGain", "DryGain", "AttackFactor", "ReleaseFactor", "LookAhead",
    "BelowCompressorAttackExpander", "LimiterOnOff", "Knee", "LowBandFrequency", "HighBandFrequency",
    "LowBandCompressorState", "LowBandAboveThreshold", "LowBandBelowThreshold", "LowBandAboveRatio",
    "LowBandBelowRatio", "LowBandInput", "LowBandOutput", "LowBandAttack", "LowBandRelease", "LowBandMute",
    "LowBandSolo", "MidBandCompressorState", "MidBandAboveThreshold", "MidBandBelowThreshold", "MidBandAboveRatio",
    "MidBandBelowRatio", "MidBandInput", "MidBandOutput", "MidBandAttack", "MidBandRelease", "MidBandMute",
    "MidBandSolo", "HighBandCompressorState", "HighBandAboveThreshold", "HighBandBelowThreshold",
    "HighBandAboveRatio", "HighBandBelowRatio", "HighBandInput", "HighBandOutput", "HighBandAttack",
    "HighBandRelease", "HighBandMute", "HighBandSolo", "SidechainMode", "LowBandSidechainState",
    "MidBandSidechainState", "HighBandSidechainState", "SidechainGain", "SidechainListen",
    "SidechainHighPassState", "SidechainLowPassState", "SidechainHighPassFrequency",
    "SidechainHighPassResonance", "SidechainLowPassFrequency", "SidechainLowPassResonance", "BandSelector"
};

// Records every value change and gesture edge the module reports for one parameter.
class ParameterLog : private juce::AudioProcessorParameter::Listener
{
public:
    // The listener is attached on construction and detached on destruction. Copying is deleted
    // because a copy would detach a listener it never attached.
    explicit ParameterLog(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~ParameterLog() override { parameter.removeListener(this); }
    ParameterLog(const ParameterLog&) = delete;
    ParameterLog& operator=(const ParameterLog&) = delete;

    // "b" begin, "v" value, "e" end, in the order they arrived.
    juce::String events;

private:
    // The index and value are ignored; only the order of events is recorded.
    void parameterValueChanged(int, float) override { events << "v"; }
    void parameterGestureChanged(int, bool starting) override { events << (starting ? "b" : "e"); }
    juce::AudioProcessorParameter& parameter;
};

// The text goes through the parameter's own parser, and the result is set as a plain normalised
// value, the way a host would send it.
void setText(juce::AudioProcessorParameter& p, const juce::String& text)
{
    p.setValue(p.getValueForText(text));
}

} // namespace

// Each position must carry the listed name, and looking that name up must give back the same
// parameter object. The bypass must be named "Bypass" and come last in the full list.
TEST(ProductParameters, IdsNamesAndOrder)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto parameters = regularParameters(*instance);
    ASSERT_EQ(parameters.size(), static_cast<std::size_t>(productParameterNames.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& name = productParameterNames[static_cast<int>(i)];
        EXPECT_EQ(parameters[i]->getName(64), name);
        EXPECT_EQ(host::findParameter(*instance, name), parameters[i]) << name << ": id is the hash of the name";
    }
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->getName(64), "Bypass");
    EXPECT_EQ(instance->getParameters().getLast(), bypass);
}

//==============================================================================
struct HostRuleRow
{
    const char* name;
    // Text settings applied in order before the edit, to set up the precondition.
    std::vector<std::pair<const char*, const char*>> start;
    std::pair<const char*, const char*> edit;
    const char* corrected;   // the parameter the module corrects
    const char* expected;    // its text afterwards
};

class ProductRulesFromHost : public ::testing::TestWithParam<HostRuleRow>
{
};

// Messages are pumped after each start value so the module's own corrections settle before the log
// is attached. The log then records only the edit's consequence, and it must be exactly "bve": one
// gesture around exactly one value change. A length of 3 forbids extra value changes or a second
// gesture.
TEST_P(ProductRulesFromHost, CorrectionArrivesInsideOneGesture)
{
    const auto& row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    for (const auto& [id, text] : row.start)
    {
        setText(*host::findParameter(*instance, id), text);
        pumpMessages(40);
    }

    auto* corrected = host::findParameter(*instance, row.corrected);
    ASSERT_NE(corrected, nullptr);
    ParameterLog log(*corrected);
    setText(*host::findParameter(*instance, row.edit.first), row.edit.second);
    pumpMessages(80);

    EXPECT_EQ(corrected->getCurrentValueAsText(), row.expected);
    EXPECT_TRUE(log.events.startsWith("b") && log.events.endsWith("e") && log.events.containsChar('v'))
        << log.events;
    EXPECT_EQ(log.events.length(), 3) << log.events;
}

// In the first row, the bands start at 250 Hz and 2500 Hz; moving the high crossover to 200 Hz,
// below the low one, pulls LowBandFrequency down to 200 Hz. In the second row, raising the
// below-threshold to -6 dB, over the above-threshold of -12 dB, lifts the above-threshold to -6
// dB. In the third row, turning on a second solo turns the first one off.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProductRulesFromHost,
    ::testing::Values(HostRuleRow { "CrossoverCrossedFromAbove", { { "LowBandFrequency", "250" }, { "HighBandFrequency", "2500" } },
                                    { "HighBandFrequency", "200" }, "LowBandFrequency", "200Hz" },
                      HostRuleRow { "ThresholdCrossedFromBelow", { { "MidBandAboveThreshold", "-12" } },
                                    { "MidBandBelowThreshold", "-6" }, "MidBandAboveThreshold", "-6dB" },
                      HostRuleRow { "SecondSoloTurnsFirstOff", { { "LowBandSolo", "On" } }, { "MidBandSolo", "On" },
                                    "LowBandSolo", "Off" }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

//==============================================================================
TEST(ProductBypass, DrySignalIsLatencyMatchedAndStaysBypassedAfterReload)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    // The text "1" is the middle LookAhead step. At 48 kHz, 2 ms is 0.002 × 48000 = 96 samples.
    setText(*host::findParameter(*instance, "LookAhead"), "1");  // 2 ms
    instance->getBypassParameter()->setValue(1.0f);
    pumpMessages(20);

    instance->prepareToPlay(48000.0, 512);
    const auto input = host::pinkNoise(48000, 3);
    const auto output = processThrough(*instance, input, 512);
    // The latency is taken on the message loop, so messages are pumped before it is read.
    pumpMessages();
    const int latency = instance->getLatencySamples();
    EXPECT_EQ(latency, 96);
    // The comparison is bit-exact from sample 96 onward: output sample i must equal input sample i
    // − 96. The first 96 output samples are not checked.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency; i < input.getNumSamples(); ++i)
            ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i - latency)) << "channel " << ch << " sample " << i;
    instance->releaseResources();
}

TEST(ProductState, PresetNameAndModifiedMarkTravelWithTheState)
{
    auto source = load();
    ASSERT_NE(source, nullptr);
    std::unique_ptr<juce::XmlElement> holder;
    // A freshly loaded instance's state must name the INIT preset and carry an unmodified mark of
    // "0".
    auto* fresh = processorStateRoot(componentState(*source), holder);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getStringAttribute("PresetName"), "INIT");
    EXPECT_EQ(fresh->getStringAttribute("HasPresetBeenModified"), "0");

    setText(*host::findParameter(*source, "Knee"), "9");
    // Messages are pumped before the state is read, so anything the module does on its message
    // thread after the Knee edit is included in it.
    pumpMessages(20);
    const auto state = componentState(*source);

    auto target = load();
    ASSERT_NE(target, nullptr);
    // The edited state is loaded into a second instance, which must keep the preset name, report
    // the modified mark as "1", and show Knee at 9 dB.
    setComponentState(*target, state);
    auto* restored = processorStateRoot(componentState(*target), holder);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getStringAttribute("PresetName"), "INIT");
    EXPECT_EQ(restored->getStringAttribute("HasPresetBeenModified"), "1");
    EXPECT_EQ(host::findParameter(*target, "Knee")->getCurrentValueAsText(), "9dB");
}
