#include "presets/PresetDocument.h"

#include <cstring>

namespace
{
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
    return isAcceptableMarkup(text);
}

bool PresetDocument::isAcceptableMarkup(const juce::String& text)
{
    return ! text.containsIgnoreCase("<!DOCTYPE") && ! text.containsIgnoreCase("<!ENTITY")
        && hasAcceptableNesting(text);
}

bool PresetDocument::hasAcceptableNesting(const juce::String& text)
{
    // Declarations, comments and processing instructions do not nest; markup inside a
    // comment counts as an open tag, which only errs towards refusing. Quoted attribute
    // values are skipped, so a "/>" inside one cannot hide an open element.
    int depth = 0;
    juce::juce_wchar previous = 0;
    juce::juce_wchar quote = 0;
    bool inTag = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (inTag)
        {
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                if (previous == '/')
                    depth = juce::jmax(0, depth - 1);
                inTag = false;
            }
        }
        else if (c == '<')
        {
            const auto next = *p;
            if (next == '/')
                depth = juce::jmax(0, depth - 1);
            else if (next != '?' && next != '!')
            {
                if (++depth > maxDepth)
                    return false;
                inTag = true;
            }
        }
        previous = c;
    }
    return true;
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
