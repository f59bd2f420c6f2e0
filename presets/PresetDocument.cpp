#include "presets/PresetDocument.h"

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
    if (text.getNumBytesAsUTF8() > static_cast<size_t>(maxBytes))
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

std::unique_ptr<juce::XmlDocument> PresetDocument::fromFile(const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return emptyDocument();
    return fromText(file.loadFileAsString());
}

std::unique_ptr<juce::XmlDocument> PresetDocument::fromZipEntry(juce::ZipFile& archive, int entryIndex)
{
    const auto* entry = archive.getEntry(entryIndex);
    if (entry == nullptr || entry->uncompressedSize > maxBytes)
        return emptyDocument();
    std::unique_ptr<juce::InputStream> stream(archive.createStreamForEntry(entryIndex));
    if (stream == nullptr)
        return emptyDocument();
    return fromText(stream->readEntireStreamAsString());
}
