#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The document element of a preset or pack info file from outside bytes, through the
// product's outside-XML reader (see OutsideXml for what it refuses). Every function gives
// null for bytes that are refused, for a file that is not a regular file or larger than
// maxBytes, and for an archive entry that cannot be read; every reader of documents
// treats null as an unreadable file.
class PresetDocument
{
public:
    static constexpr int maxBytes = 1 << 20;

    static std::unique_ptr<juce::XmlElement> fromBytes(const void* data, size_t size);
    static std::unique_ptr<juce::XmlElement> fromText(const juce::String& text);
    static std::unique_ptr<juce::XmlElement> fromFile(const juce::File& file);
    static std::unique_ptr<juce::XmlElement> fromZipEntry(juce::ZipFile& archive, int entryIndex);
};
