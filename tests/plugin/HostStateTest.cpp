#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
juce::MemoryBlock blobOf(const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.getNumBytesAsUTF8()));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    out.flush();
    return block;
}

juce::String textOf(const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8, static_cast<int>(blob.getSize()) - 9);
}

class HostStateTest : public ::testing::Test
{
protected:
    TemporaryRoots roots;
    juce::MemoryBlock archive = buildArchive(smallFactorySet());
    PresetTestProcessor source { archive };
    PresetTestProcessor target { archive };

    void restore(const juce::MemoryBlock& blob)
    {
        target.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }
};

TEST_F(HostStateTest, BlobHasTheWrapperFormAndIsStable)
{
    const auto blob = source.state();
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(juce::String(reinterpret_cast<const char*>(bytes), 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    EXPECT_EQ(textOf(blob),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters PresetName=\"INIT\" HasPresetBeenModified=\"0\">"
              "<PARAM id=\"Delay\" value=\"0.0\"/><PARAM id=\"Gain\" value=\"-3.0\"/><PARAM id=\"Invert\" value=\"0.0\"/>"
              "</Parameters>");
    EXPECT_EQ(source.state(), blob);

    source.presetManager->currentPreset = nullptr;
    EXPECT_TRUE(textOf(source.state()).contains("PresetName=\"Default\""));
}

TEST_F(HostStateTest, RestoreTakesValuesNameAndMarkWithoutLoadingThePreset)
{
    ASSERT_TRUE(source.presetManager->selectPresetByName("HARD KNOCK", true));
    source.set("Gain", 5.0f);
    const auto blob = source.state();
    EXPECT_TRUE(textOf(blob).contains("PresetName=\"HARD KNOCK\" HasPresetBeenModified=\"1\""));

    restore(blob);
    EXPECT_FLOAT_EQ(target.value("Gain"), 5.0f);
    EXPECT_FLOAT_EQ(target.value("Invert"), 1.0f);
    EXPECT_EQ(target.presetManager->currentPreset, target.find("HARD KNOCK"));
    EXPECT_EQ(target.presetManager->requestedPreset, target.find("HARD KNOCK"));
    EXPECT_EQ(target.presetManager->presetName, "HARD KNOCK");
    EXPECT_TRUE(target.presetManager->modified.load());

    // Saved again, the restored state gives the same bytes.
    EXPECT_EQ(target.state(), blob);
}

TEST_F(HostStateTest, AcceptsLowerCaseRootAndStateWithoutAttributes)
{
    target.presetManager->modified = true;
    restore(blobOf("<parameters><PARAM id=\"Gain\" value=\"-9\"/></parameters>"));
    EXPECT_FLOAT_EQ(target.value("Gain"), -9.0f);
    EXPECT_TRUE(target.presetManager->presetName.isEmpty());
    EXPECT_FALSE(target.presetManager->modified.load());
    EXPECT_EQ(target.presetManager->currentPreset, target.find("INIT"));
    EXPECT_TRUE(textOf(target.state()).contains("<Parameters "));
}

TEST_F(HostStateTest, ValuesBecomeFiniteAndInRange)
{
    struct Case
    {
        const char* stored;
        float expected;
    };
    // Gain: -60..12 dB, default 0.
    const std::vector<Case> cases {
        { "nan", 0.0f }, { "inf", 0.0f },  { "-inf", 0.0f },   { "1e400", 0.0f },   { "abc", 0.0f },
        { "", 0.0f },    { "4.5", 4.5f },  { " -7 ", -7.0f },  { "1e39", 12.0f },   { "-1000", -60.0f },
    };
    for (const auto& c : cases)
    {
        target.set("Gain", -30.0f);
        restore(blobOf(juce::String("<Parameters><PARAM id=\"Gain\" value=\"") + c.stored + "\"/></Parameters>"));
        EXPECT_FLOAT_EQ(target.value("Gain"), c.expected) << c.stored;
    }
}

TEST_F(HostStateTest, PresetValuesBecomeFiniteAndInRange)
{
    const auto file = roots.presetsFolder().getChildFile("Wild.qpzset");
    file.replaceWithText(presetFileText({}, { { "Gain", "50" }, { "Delay", "nan" } }));
    ASSERT_TRUE(target.presetManager->savePresetAs("Other", {}));  // lists the new file
    target.set("Delay", 9.0f);

    ASSERT_TRUE(target.presetManager->selectPresetByName("WILD", true));
    EXPECT_FLOAT_EQ(target.value("Gain"), 12.0f);
    EXPECT_FLOAT_EQ(target.value("Delay"), 0.0f);
}

TEST_F(HostStateTest, BadBlobsChangeNothing)
{
    ASSERT_TRUE(target.presetManager->selectPresetByName("SOFT ", true));
    target.set("Gain", 7.0f);
    const auto before = target.state();

    source.set("Gain", -20.0f);
    const auto good = source.state();

    std::vector<juce::MemoryBlock> blobs {
        {},
        blobOf("<OtherPlugin><PARAM id=\"Gain\" value=\"1\"/></OtherPlugin>"),
        blobOf("not xml at all"),
        blobOf("<!DOCTYPE x [<!ENTITY a \"b\">]><Parameters/>"),
        blobOf(juce::String::repeatedString("<Parameters>", 100000)),
        blobOf(juce::String::repeatedString("<a x=\"/>\">", 100000)),
    };
    for (std::size_t length : { 1u, 8u, 9u, 20u, 60u })
        blobs.emplace_back(good.getData(), juce::jmin(length, good.getSize()));
    auto zeroLength = good;
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    blobs.push_back(zeroLength);
    auto negativeLength = good;
    negativeLength[7] = static_cast<char>(0x80);
    blobs.push_back(negativeLength);
    auto malformedText = blobOf("<Parameters PresetName=\"AB\"/>");
    malformedText[8 + 25] = static_cast<char>(0x80);  // a stray continuation byte inside the quotes
    blobs.push_back(malformedText);
    auto otherMagic = good;
    otherMagic[0] = 'X';
    blobs.push_back(otherMagic);

    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock noise(static_cast<size_t>(random() % 300));
        for (size_t b = 0; b < noise.getSize(); ++b)
            noise[b] = static_cast<char>(random());
        blobs.push_back(noise);
    }

    for (const auto& blob : blobs)
    {
        restore(blob);
        target.setStateInformation(nullptr, 100);
        ASSERT_EQ(target.state(), before) << blob.getSize();
    }
    EXPECT_EQ(target.presetManager->currentPreset, target.find("SOFT "));
    EXPECT_TRUE(target.presetManager->modified.load());
}
} // namespace
