#include "engine/processor/HostStateBlob.h"

#include "presets/PresetDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace
{
constexpr juce::uint32 magic = 0x21324356;
}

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

    // JUCE's XML reader steps back over malformed UTF-8 and then reads past the text's end:
    // only well-formed text reaches it. The text ends at its first zero byte.
    const auto* bytes = static_cast<const char*>(data) + 8;
    auto textBytes = byteCount;
    if (const auto* zero = static_cast<const char*>(std::memchr(bytes, 0, static_cast<size_t>(byteCount))))
        textBytes = static_cast<int>(zero - bytes);
    if (! juce::CharPointer_UTF8::isValidString(bytes, textBytes))
        return nullptr;

    const auto text = juce::String::fromUTF8(bytes, textBytes);
    if (! PresetDocument::isAcceptableMarkup(text))
        return nullptr;

    return juce::parseXML(text);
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

