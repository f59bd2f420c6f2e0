#pragma once

#include "host/VantorHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace vantor::hosttest
{
// The built bundle, or $VANTOR_TEST_BUNDLE when set (e.g. the installed copy).
inline juce::File bundle()
{
    const auto fromEnv = juce::SystemStats::getEnvironmentVariable("VANTOR_TEST_BUNDLE", {});
    if (fromEnv.isNotEmpty())
        return juce::File(fromEnv);
    return juce::File(VANTOR_TEST_BUNDLE_BINARY_DIR).getParentDirectory().getParentDirectory();
}

inline std::unique_ptr<juce::AudioPluginInstance> load(double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto instance = host::loadVst3(bundle(), sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

// Latency and parameter changes travel back to the host through the message queue.
inline void pumpMessages(int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

inline juce::AudioBuffer<float> processThrough(juce::AudioPluginInstance& instance,
                                               const juce::AudioBuffer<float>& input, int blockSize)
{
    return host::render(instance, input, nullptr, blockSize, false);
}

// The parameters the host sees other than the bypass, in order.
inline std::vector<juce::AudioProcessorParameter*> regularParameters(juce::AudioProcessor& processor)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* p : processor.getParameters())
        if (p != processor.getBypassParameter())
            result.push_back(p);
    return result;
}

inline std::vector<float> parameterValues(juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back(p->getValue());
    return values;
}

//==============================================================================
// The component state as the VST3 interface carries it (IComponent::getState/setState).
// JUCE's hosting wraps it in an XML document; these two unwrap and rewrap it, so that
// setComponentState hands exactly `bytes` to the module's IComponent::setState.
inline juce::MemoryBlock componentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    juce::MemoryBlock bytes;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize())))
        if (auto* component = xml->getChildByName("IComponent"))
            bytes.fromBase64Encoding(component->getAllSubText());
    return bytes;
}

inline void setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
{
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement("IComponent")->addTextElement(bytes.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary(xml, hostState);
    instance.setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
    pumpMessages(10);
}

// The plug-in wrapper appends [int64 0][private data][int64 private size]["JUCEPrivateData"]
// to the processor's own bytes.
struct WrapperTail
{
    static constexpr const char* magic = "JUCEPrivateData";
    static constexpr std::size_t magicLength = 15;

    bool present = false;
    std::size_t sizeFieldOffset = 0;
    std::uint64_t privateSize = 0;
    std::size_t processorBytes = 0;

    static WrapperTail of(const juce::MemoryBlock& bytes)
    {
        WrapperTail tail;
        const auto n = bytes.getSize();
        const auto* data = static_cast<const char*>(bytes.getData());
        if (n < magicLength + 2 * sizeof(std::uint64_t) || std::memcmp(data + n - magicLength, magic, magicLength) != 0)
            return tail;
        tail.sizeFieldOffset = n - magicLength - sizeof(std::uint64_t);
        std::memcpy(&tail.privateSize, data + tail.sizeFieldOffset, sizeof(std::uint64_t));
        const auto fixed = magicLength + 2 * sizeof(std::uint64_t);
        if (tail.privateSize > n - fixed)
            return tail;
        tail.present = true;
        tail.processorBytes = n - fixed - static_cast<std::size_t>(tail.privateSize);
        return tail;
    }
};

// The processor's own state document inside the component state (held by holder).
inline juce::XmlElement* processorStateRoot(const juce::MemoryBlock& componentBytes,
                                            std::unique_ptr<juce::XmlElement>& holder)
{
    const auto tail = WrapperTail::of(componentBytes);
    const auto size = tail.present ? tail.processorBytes : componentBytes.getSize();
    holder = juce::AudioProcessor::getXmlFromBinary(componentBytes.getData(), static_cast<int>(size));
    return holder.get();
}
} // namespace vantor::hosttest
