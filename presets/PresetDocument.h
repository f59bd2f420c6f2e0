#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Builds the XML documents that the preset parser reads from outside bytes (preset files,
// pack info files, archive entries). Texts that no preset or pack info file needs are
// refused before the XML reader sees them, because the reader recurses per nesting level
// and expands entities from an inline DTD: oversized texts, a DOCTYPE or ENTITY
// declaration, or deeper nesting than maxDepth give a document without a root element,
// which every reader treats as an unreadable file. Bytes must be valid UTF-8: the
// framework's UTF-8 decoder trusts lead bytes and would read past the end of a malformed
// sequence at the end of a text.
class PresetDocument
{
public:
    static constexpr int maxBytes = 1 << 20;
    static constexpr int maxDepth = 64;

    static std::unique_ptr<juce::XmlDocument> fromBytes(const void* data, size_t size);
    static std::unique_ptr<juce::XmlDocument> fromText(const juce::String& text);
    static std::unique_ptr<juce::XmlDocument> fromFile(const juce::File& file);
    static std::unique_ptr<juce::XmlDocument> fromZipEntry(juce::ZipFile& archive, int entryIndex);

    static bool isAcceptable(const juce::String& text);

    // The markup rules alone (no DTD or entity declarations, nesting at most maxDepth),
    // for other readers of outside XML text such as the host state.
    static bool isAcceptableMarkup(const juce::String& text);
    static bool hasAcceptableNesting(const juce::String& text);
};
