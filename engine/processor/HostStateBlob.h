#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The host state blob: JUCE's binary XML wrapper ("VC2!", a 32-bit little-endian text
// length, the XML text on one line, a zero byte). The text is read by the product's
// outside-XML reader, which refuses what a state never holds (texts above maxTextBytes,
// malformed UTF-8, DTDs and entity declarations, deep nesting).
class HostStateBlob
{
public:
    static constexpr int maxTextBytes = 1 << 20;

    // The document element, or null when the blob is short, has another magic, a length
    // of 0 or below or beyond the data (a truncated state), or a text that is refused or
    // does not parse.
    static std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes);

    static void write(const juce::XmlElement& root, juce::MemoryBlock& destination);

    // A stored flag: true when its first character after leading blanks is 1, t, T, y or Y.
    static bool readFlag(const juce::String& text);
};
