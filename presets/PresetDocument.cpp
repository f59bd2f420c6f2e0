/*
 * Every reader passes its bytes to fromBytes, which refuses anything over maxBytes (1 MiB) before
 * OutsideXml::parse sees it. fromText, fromFile and fromZipEntry only gather the bytes, each with
 * its own bound. The static_assert keeps this limit within the parser's own.
 */
#include "presets/PresetDocument.h"

#include "presets/OutsideFile.h"
#include "presets/OutsideXml.h"

static_assert(PresetDocument::maxBytes <= static_cast<int>(OutsideXml::maxBytes));

std::unique_ptr<juce::XmlElement> PresetDocument::fromBytes(const void* data, size_t size)
{
    // Exactly 1048576 bytes pass; 1048577 are refused.
    if (size > static_cast<size_t>(maxBytes))
        return nullptr;
    return OutsideXml::parse(data, size);
}

std::unique_ptr<juce::XmlElement> PresetDocument::fromText(const juce::String& text)
{
    // The UTF-8 byte count is checked, not the character count.
    return fromBytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> PresetDocument::fromFile(const juce::File& file)
{
    const auto contents = OutsideFile::read(file, static_cast<size_t>(maxBytes));
    if (contents.status != OutsideFile::Status::ok)
        return nullptr;
    return fromBytes(contents.data.getData(), contents.data.getSize());
}

std::unique_ptr<juce::XmlElement> PresetDocument::fromZipEntry(juce::ZipFile& archive, int entryIndex)
{
    const auto* entry = archive.getEntry(entryIndex);
    // Refuses on the entry's stated size first, before any stream is opened.
    if (entry == nullptr || entry->uncompressedSize > maxBytes)
        return nullptr;
    std::unique_ptr<juce::InputStream> stream(archive.createStreamForEntry(entryIndex));
    if (stream == nullptr)
        return nullptr;
    // Bounded by what is read: the entry's stated size is outside bytes too.
    juce::MemoryBlock data;
    // An entry stated as 100 bytes that holds 2 MiB yields 1048577 bytes here, which fromBytes
    // refuses.
    stream->readIntoMemoryBlock(data, maxBytes + 1);
    return fromBytes(data.getData(), data.getSize());
}
