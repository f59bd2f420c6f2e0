#include "presets/PresetDocument.h"

#include <cstring>

namespace
{
// Upper bound of the element nesting: every "<name" opens, every "</" or "/>" closes.
// Markup inside comments or CDATA counts too, which only errs towards refusing.
int estimatedDepth(const juce::String& text)
{
    int depth = 0, deepest = 0;
    auto p = text.getCharPointer();
    juce::juce_wchar previous = 0;
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        const auto next = *p;
        if (c == '<' && next != '/' && next != '?' && next != '!')
            deepest = std::max(deepest, ++depth);
        else if ((c == '<' && next == '/') || (c == '>' && previous == '/'))
            depth = std::max(0, depth - 1);
        previous = c;
    }
    return deepest;
}

std::unique_ptr<juce::XmlDocument> emptyDocument()
{
    return std::make_unique<juce::XmlDocument>(juce::String());
}
} // namespace

bool PresetDocument::isAcceptable(const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto length = std::strlen(raw);
    if (length > static_cast<size_t>(maxBytes) || ! juce::CharPointer_UTF8::isValidString(raw, static_cast<int>(length)))
        return false;
    if (text.containsIgnoreCase("<!DOCTYPE") || text.containsIgnoreCase("<!ENTITY"))
        return false;
    return estimatedDepth(text) <= maxDepth;
}

std::unique_ptr<juce::XmlDocument> PresetDocument::fromText(const juce::String& text)
{
    if (! isAcceptable(text))
        return emptyDocument();
    return std::make_unique<juce::XmlDocument>(text);
}

std::unique_ptr<juce::XmlDocument> PresetDocument::fromBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > static_cast<size_t>(maxBytes))
        return emptyDocument();

    auto* bytes = static_cast<const char*>(data);
    if (size >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    // A text ends at its first NUL, as the XML reader would see it.
    if (const auto* nul = static_cast<const char*>(std::memchr(bytes, 0, size)))
        size = static_cast<size_t>(nul - bytes);
    if (! juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)))
        return emptyDocument();
    return fromText(juce::String::fromUTF8(bytes, static_cast<int>(size)));
}

std::unique_ptr<juce::XmlDocument> PresetDocument::fromFile(const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return emptyDocument();
    juce::MemoryBlock data;
    if (! file.loadFileAsData(data))
        return emptyDocument();
    return fromBytes(data.getData(), data.getSize());
}

std::unique_ptr<juce::XmlDocument> PresetDocument::fromZipEntry(juce::ZipFile& archive, int entryIndex)
{
    const auto* entry = archive.getEntry(entryIndex);
    if (entry == nullptr || entry->uncompressedSize > maxBytes)
        return emptyDocument();
    std::unique_ptr<juce::InputStream> stream(archive.createStreamForEntry(entryIndex));
    if (stream == nullptr)
        return emptyDocument();
    juce::MemoryBlock data;
    stream->readIntoMemoryBlock(data, maxBytes + 1);
    return fromBytes(data.getData(), data.getSize());
}
