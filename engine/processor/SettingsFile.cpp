#include "engine/processor/SettingsFile.h"

#include "engine/files/FileReplacement.h"
#include "engine/text/Utf8Lines.h"
#include "engine/text/Utf8Text.h"
#include "presets/OutsideFile.h"
#include "presets/OutsideXml.h"

#include <cstring>

namespace
{
const char* const productName = "Vantor Multiband Compressor";

// The forms of JUCE's PropertiesFile.
constexpr int magicCompressed = static_cast<int>(juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));
constexpr int magicPlain = static_cast<int>(juce::ByteOrder::makeInt('P', 'R', 'O', 'P'));

// A count, then each key and value as zero-terminated UTF-8, and nothing after them. Another
// program may have left bytes of another encoding in a string: a key that is not UTF-8 costs
// its own pair, a value keeps those of its lines that are, and the rest of the file is read.
std::optional<juce::StringPairArray> parseBinary(const char* data, std::size_t size)
{
    if (size < 4)
        return std::nullopt;
    const auto count = static_cast<int>(juce::ByteOrder::littleEndianInt(data));
    if (count < 0 || count > SettingsFile::maxValues)
        return std::nullopt;

    std::size_t position = 4;
    struct Bytes
    {
        const char* start;
        std::size_t length;
    };
    const auto nextString = [&]() -> std::optional<Bytes> {
        const auto* start = data + position;
        const auto* zero = static_cast<const char*>(std::memchr(start, 0, size - position));
        if (zero == nullptr)
            return std::nullopt;
        const auto length = static_cast<std::size_t>(zero - start);
        position += length + 1;
        return Bytes { start, length };
    };

    juce::StringPairArray values(settingsFileOptions().ignoreCaseOfKeyNames);
    for (int i = 0; i < count; ++i)
    {
        const auto key = nextString();
        const auto value = key.has_value() ? nextString() : std::nullopt;
        if (! value.has_value())
            return std::nullopt;
        // Empty keys are skipped, as PropertiesFile does.
        if (const auto keyText = Utf8Text::toText(key->start, key->length); keyText.has_value() && keyText->isNotEmpty())
            values.set(*keyText, Utf8Lines::keepTextLines(value->start, value->length));
    }
    if (position != size)
        return std::nullopt;
    return values;
}

std::optional<juce::StringPairArray> parseCompressed(const char* data, std::size_t size)
{
    juce::MemoryInputStream compressed(data, size, false);
    juce::GZIPDecompressorInputStream expanding(compressed);
    juce::MemoryBlock expanded;
    // One byte more than allowed tells a stream at the limit from a larger one.
    expanding.readIntoMemoryBlock(expanded, static_cast<juce::int64>(SettingsFile::maxExpandedBytes + 1));
    if (expanded.getSize() > SettingsFile::maxExpandedBytes)
        return std::nullopt;
    return parseBinary(static_cast<const char*>(expanded.getData()), expanded.getSize());
}

// The bytes of PropertiesFile's compressed binary form: the magic number, then the count and
// each key and value, gzipped. False when any of it could not be written.
bool compressedForm(juce::MemoryOutputStream& out, const juce::StringPairArray& values)
{
    if (! out.writeInt(magicCompressed))
        return false;
    juce::GZIPCompressorOutputStream zipped(out, 9);
    if (! zipped.writeInt(values.size()))
        return false;
    for (int i = 0; i < values.size(); ++i)
        if (! zipped.writeString(values.getAllKeys()[i]) || ! zipped.writeString(values.getAllValues()[i]))
            return false;
    // Ends the compressed stream. In memory nothing fails here but memory itself.
    zipped.flush();
    return true;
}

// JUCE's single-line writer passes a null line end to strlen for an element that follows
// text and has children of its own; only such a value is written in the indented form.
bool singleLineWriterFails(const juce::XmlElement& element)
{
    bool afterText = false;
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
            afterText = true;
        else if ((afterText && child->getFirstChildElement() != nullptr) || singleLineWriterFails(*child))
            return true;
    }
    return false;
}

juce::XmlElement::TextFormat storedValueFormat(const juce::XmlElement& stored)
{
    return singleLineWriterFails(stored) ? juce::XmlElement::TextFormat().withoutHeader()
                                         : juce::XmlElement::TextFormat().singleLine().withoutHeader();
}

std::optional<juce::StringPairArray> parseXml(const char* data, std::size_t size)
{
    const auto root = OutsideXml::parse(data, size);
    if (root == nullptr || root->getTagName() != "PROPERTIES")
        return std::nullopt;

    juce::StringPairArray values(settingsFileOptions().ignoreCaseOfKeyNames);
    for (const auto* entry : root->getChildWithTagNameIterator("VALUE"))
    {
        const auto name = entry->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        if (const auto* stored = entry->getFirstChildElement(); stored != nullptr && ! stored->isTextElement())
            values.set(name, stored->toString(storedValueFormat(*stored)));
        else
            values.set(name, entry->getStringAttribute("val"));
    }
    if (values.size() > SettingsFile::maxValues)
        return std::nullopt;
    return values;
}
} // namespace

juce::String settingsFolderName()
{
    return juce::String("Van") + "tor";
}

juce::String settingsFileSuffix()
{
    return juce::String("sett") + "ings";
}

juce::String settingsLibrarySubFolder()
{
    return juce::String("Application ") + "Support";
}

juce::String settingsProductKey()
{
    return juce::String("prod") + "uct";
}

juce::String favouritesKey()
{
    return juce::String("favour") + "ites";
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = settingsFileSuffix();
    options.folderName = settingsFolderName() + "/" + productName;
    options.osxLibrarySubFolder = settingsLibrarySubFolder();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFileLocation()
{
    const auto options = settingsFileOptions();
   #if JUCE_LINUX || JUCE_BSD
    // JUCE would put the folder straight into the home folder; the XDG configuration
    // folder is where such files belong.
    // A value that is not UTF-8 is ignored, as a relative one is; a home folder whose name
    // is not gives no settings file (nothing is read or written).
    juce::File configHome;
    if (const auto xdg = Utf8Text::environmentValue("XDG_CONFIG_HOME"); xdg.has_value() && juce::File::isAbsolutePath(*xdg))
        configHome = juce::File(*xdg);
    else if (Utf8Text::homeIsText())
        configHome = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
    else
        return {};
    return configHome.getChildFile(options.folderName)
        .getChildFile(options.applicationName)
        .withFileExtension(options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

std::optional<juce::StringPairArray> SettingsFile::parse(const void* data, std::size_t size)
{
    if (size == 0)
        return juce::StringPairArray(settingsFileOptions().ignoreCaseOfKeyNames);
    if (data == nullptr || size > maxFileBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const char*>(data);
    if (size >= 4)
    {
        const auto leadingWord = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes));
        if (leadingWord == magicCompressed)
            return parseCompressed(bytes + 4, size - 4);
        if (leadingWord == magicPlain)
            return parseBinary(bytes + 4, size - 4);
    }
    return parseXml(bytes, size);
}

SettingsFile::SettingsFile(juce::File fileToUse)
    : juce::PropertySet(settingsFileOptions().ignoreCaseOfKeyNames), file(std::move(fileToUse))
{
    reload();
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

bool SettingsFile::reload()
{
    const juce::ScopedLock guard(getLock());
    const auto contents = OutsideFile::read(file, maxFileBytes);
    if (contents.status == OutsideFile::Status::missing)
    {
        leftAlone = false;
        return true;
    }

    const auto values = contents.status == OutsideFile::Status::ok
                            ? parse(contents.data.getData(), contents.data.getSize())
                            : std::nullopt;
    leftAlone = ! values.has_value();
    if (leftAlone)
        return false;
    for (int i = 0; i < values->size(); ++i)
        getAllProperties().set(values->getAllKeys()[i], values->getAllValues()[i]);
    return true;
}

bool SettingsFile::save()
{
    const juce::ScopedLock guard(getLock());
    if (leftAlone || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    // What PropertiesFile writes in its compressed binary form, built whole before the file
    // is touched, then put in place with the care presets get.
    juce::MemoryOutputStream bytes;
    if (! compressedForm(bytes, getAllProperties()))
        return false;
    const auto result = FileReplacement::replace(file.getFullPathName(), bytes.getData(), bytes.getDataSize(),
                                                 FileReplacement::hiddenTemporaryName(settingsFileSuffix()));
    if (result.status != FileReplacement::Result::Status::replaced)
        return false;
    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock guard(getLock());
    return ! needsWriting || save();
}

bool SettingsFile::storeValue(const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock guard(getLock());
    auto& values = getAllProperties();
    const bool had = values.containsKey(key);
    const auto before = values[key];
    const bool pendingBefore = needsWriting;

    setValue(key, value);
    // A file that went since it was read is written anew.
    if ((needsWriting || ! file.existsAsFile()) ? save() : ! leftAlone)
        return true;

    if (had)
        values.set(key, before);
    else
        values.remove(juce::StringRef(key));
    needsWriting = pendingBefore;
    return false;
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock guard(getLock());
    return needsWriting;
}

void SettingsFile::propertyChanged()
{
    // Written by saveIfNeeded, which every writer calls, or on destruction.
    const juce::ScopedLock guard(getLock());
    needsWriting = true;
}

std::unique_ptr<SettingsFile> openSettingsFile()
{
    return openSettingsFile(settingsFileLocation());
}

std::unique_ptr<SettingsFile> openSettingsFile(const juce::File& file)
{
    auto settings = std::make_unique<SettingsFile>(file);
    settings->setValue(settingsProductKey(), juce::String(productName));
    settings->saveIfNeeded();
    return settings;
}
