#include "engine/processor/HostStateBlob.h"

#include "presets/OutsideXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr juce::uint32 magic = 0x21324356;
}

static_assert(HostStateBlob::maxTextBytes <= static_cast<int>(OutsideXml::maxBytes));

std::unique_ptr<juce::XmlElement> HostStateBlob::read(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt(data) != magic)
        return nullptr;

    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (length <= 0)
        return nullptr;

    // A text that ends before its declared length is a truncated state: what is left may
    // still parse and would silently set the missing parameters to their defaults.
    if (length > sizeInBytes - 8)
        return nullptr;

    const auto byteCount = length;
    if (byteCount > maxTextBytes)
        return nullptr;

    return OutsideXml::parse(static_cast<const char*>(data) + 8, static_cast<size_t>(byteCount));
}

void HostStateBlob::write(const juce::XmlElement& root, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(root, destination);
}

bool HostStateBlob::readFlag(const juce::String& text)
{
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

