// Bytes from outside (preset files, host states, the settings file) against the readers and
// against the product processor: each hostile input ends in a refusal with nothing lost
// and nothing written.
#include "engine/processor/HostStateBlob.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "presets/OutsideFile.h"
#include "presets/OutsideXml.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// Ends the run with a message instead of hanging when what it guards never finishes
// (a reader blocked on a pipe, or reading a device to its end).
class Deadline
{
public:
    // Starts the watcher at once; it waits until the destructor sets finished or the limit passes,
    // whichever comes first. The watcher is declared after mutex, wake and finished, so those
    // members already exist when the thread first touches them through this.
    Deadline(std::chrono::seconds limit, std::string what)
        : watcher([this, limit, text = std::move(what)] {
              std::unique_lock<std::mutex> lock(mutex);
              // The predicate form returns false only when the limit elapsed with finished still
              // false. It also covers a destructor that ran before the watcher took the lock,
              // because finished is then already true and no wake-up is needed.
              if (! wake.wait_for(lock, limit, [this] { return finished; }))
              {
                  std::fprintf(stderr, "%s did not finish within %lld s\n", text.c_str(),
                               static_cast<long long>(limit.count()));
                  // Abort ends the whole test process, so a hang becomes a visible failure with
                  // the message above instead of a run that never ends.
                  std::abort();
              }
          })
    {
    }

    // Setting finished under the lock and then notifying lets the watcher return at once. Joining
    // before the members are destroyed keeps the thread from touching a mutex or condition
    // variable that no longer exists.
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> guard(mutex);
            finished = true;
        }
        wake.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread watcher;
};

// Shared by every Deadline in this file; it only has to be long enough that a reader working
// normally never reaches it.
constexpr std::chrono::seconds generousLimit { 120 };

// Builds depth levels of nesting, 7 * depth bytes in all; nested(2) gives <a><a></a></a>.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// Builds one empty element with count empty attributes named a0, a1 and so on; withAttributes(2)
// gives <a a0="" a1=""/>.
std::string withAttributes(int count)
{
    std::string text = "<a";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    return text + "/>";
}

// Tags, attributes and texts of a tree in one line: a x=1('text',b).
juce::String outline(const juce::XmlElement& element)
{
    // Text nodes are quoted so they can be told apart from tags. Elements give their tag, then
    // each attribute as " name=value", then their children in parentheses, joined by commas and
    // built recursively.
    if (element.isTextElement())
        return "'" + element.getText() + "'";
    auto text = element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        text << " " << element.getAttributeName(i) << "=" << element.getAttributeValue(i);
    juce::StringArray children;
    for (const auto* child : element.getChildIterator())
        children.add(outline(*child));
    if (! children.isEmpty())
        text << "(" << children.joinIntoString(",") << ")";
    return text;
}

// Frames text as the tests hand it to HostStateBlob::read and to restore: a fixed header int, the
// text length, the text bytes, then a trailing zero that is not counted in the length. For
// example, "<a/>" becomes 4 + 4 + 4 + 1 = 13 bytes.
juce::MemoryBlock blobOf(const std::string& text)
{
    juce::MemoryBlock block;
    // The false argument starts writing at the beginning of the block instead of appending. The
    // flush makes the block's size match the bytes written before it is returned.
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

// The hostile texts every reader of outside XML must refuse, each a few bytes.
const std::vector<std::pair<const char*, std::string>>& hostileDocuments()
{
    // Built once on first use. The size and depth entries are derived from OutsideXml's own
    // limits, so they stay one step past whatever the limits are. nesting past the limit uses
    // maxDepth + 1, while the accepting test below uses exactly maxDepth, so the two tests bracket
    // the limit from both sides.
    static const std::vector<std::pair<const char*, std::string>> documents {
        { "instruction after text", "<plist><dict><key>a<?x y?></key></dict></plist>" },
        { "instruction before the root", "<?x y?><plist><dict/></plist>" },
        { "character reference cut off at the end", "<plist><dict><key>&#12" },
        { "hex reference cut off at the end", "<plist><dict><key>x&#x" },
        { "undefined entity", "<plist><dict><key>&nbsp;</key></dict></plist>" },
        { "reference to a character XML forbids", "<plist><dict><key>&#1;</key></dict></plist>" },
        { "document type", "<!DOCTYPE plist><plist><dict/></plist>" },
        { "entity declaration", "<!DOCTYPE p [<!ENTITY e \"x\">]><plist><dict><key>&e;</key></dict></plist>" },
        { "external entity", "<!DOCTYPE p [<!ENTITY e SYSTEM \"/etc/passwd\">]><plist>&e;</plist>" },
        { "nesting past the limit", nested(OutsideXml::maxDepth + 1) },
        { "very deep nesting", nested(50000) },
        { "too many attributes", withAttributes(OutsideXml::maxAttributes + 1) },
        { "overlong form", "<plist><dict><key>\xc0\xaf</key></dict></plist>" },
        { "surrogate", "<plist><dict><key>\xed\xa0\x80</key></dict></plist>" },
        { "above U+10FFFF", "<plist><dict><key>\xf4\x90\x80\x80</key></dict></plist>" },
        { "invalid byte in an element name", "<plist><dict><key\xff/></dict></plist>" },
        { "sequence cut off at the end", "<plist><dict/></plist>\xe2\x82" },
        { "Latin-1 bytes under their declaration",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict><key>\xe9</key></dict></plist>" },
        { "second root", "<plist><dict/></plist><plist/>" },
        { "unclosed element", "<plist><dict></plist>" },
        { "empty", "" },
        { "byte order mark only", "\xef\xbb\xbf" },
        { "over the size limit", "<plist><dict><key>" + std::string(OutsideXml::maxBytes, 'x') + "</key></dict></plist>" },
    };
    return documents;
}

TEST(OutsideXmlReader, RefusesHostileText)
{
    for (const auto& [name, text] : hostileDocuments())
    {
        // Each text must be refused both by the parser directly and inside a host state blob, so
        // the blob reader cannot bypass the parser's checks.
        EXPECT_EQ(OutsideXml::parse(text.data(), text.size()), nullptr) << name;
        const auto blob = blobOf(text);
        EXPECT_EQ(HostStateBlob::read(blob.getData(), static_cast<int>(blob.getSize())), nullptr) << name;
    }
}

TEST(OutsideXmlReader, BuildsTheTreeOfWhatItAccepts)
{
    // A null expected means only acceptance is checked, for inputs whose outline would be too long
    // to write out.
    const struct
    {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        { "elements and attributes", "<a b=\"1\" c='&lt;2&gt;'><d>x</d><e/></a>", "a b=1 c=<2>(d('x'),e)" },
        { "text joined across references, CDATA and comments", "<a>x&amp;y<![CDATA[<z>]]><!--c-->&#x41;&#66;</a>",
          "a('x&y<z>AB')" },
        { "blank text dropped", "<a> <b/>\r\n\t</a>", "a(b)" },
        { "line ends of a preset file", "<a>\r\nx\r\n</a>", "a('\nx\n')" },
        { "byte order mark and declaration; the text ends at a zero byte",
          std::string("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9</a>") + '\0' + "<junk",
          "a('\xc3\xa9')" },
        { "non-ASCII element name", "<\xc3\xa9l\xc3\xa9ment/>", "\xc3\xa9l\xc3\xa9ment" },
        { "nesting at the limit", nested(OutsideXml::maxDepth), nullptr },
        { "attributes at the limit", withAttributes(OutsideXml::maxAttributes), nullptr },
    };
    // The case with a Latin-1 declaration over UTF-8 bytes is accepted, while the hostile list
    // refuses a lone Latin-1 byte under the same declaration. So the declaration does not change
    // decoding, and the bytes must be UTF-8 either way.
    for (const auto& c : cases)
    {
        const auto root = OutsideXml::parse(c.text.data(), c.text.size());
        ASSERT_NE(root, nullptr) << c.name;
        if (c.expected != nullptr)
        {
            EXPECT_EQ(outline(*root), juce::String::fromUTF8(c.expected)) << c.name;
        }
    }

    // Many siblings cost linear time: a document at the size limit is read at once.
    std::string wide = "<a>";
    // The document starts as "<a>" (3 bytes) and grows by 4 per child. The loop stops once the
    // size reaches maxBytes - 8, so it ends below maxBytes - 4, and the closing "</a>" keeps it
    // under maxBytes.
    while (wide.size() < OutsideXml::maxBytes - 8)
        wide += "<b/>";
    wide += "</a>";
    const auto root = OutsideXml::parse(wide.data(), wide.size());
    ASSERT_NE(root, nullptr);
    // Subtracting the 7 bytes of "<a>" and "</a>" leaves only children of 4 bytes each. With two
    // children the size is 15, and (15 - 7) / 4 = 2.
    EXPECT_EQ(root->getNumChildElements(), static_cast<int>((wide.size() - 7) / 4));
}

TEST(OutsideXmlReader, AcceptsOnlyStrictUtf8)
{
    const struct
    {
        const char* bytes;
        bool valid;
    } cases[] = {
        { "plain", true },           { "\xc3\xa9", true },         { "\xe2\x82\xac", true },     { "\xf0\x9f\x8e\x9b", true },
        { "\xf4\x8f\xbf\xbf", true }, { "\xc0\x80", false },        { "\xc1\xbf", false },        { "\xe0\x9f\xbf", false },
        { "\xed\xa0\x80", false },    { "\xf0\x8f\xbf\xbf", false }, { "\xf4\x90\x80\x80", false }, { "\xf8\x88\x80\x80\x80", false },
        { "\x80", false },            { "\xc3", false },            { "\xe2\x82", false },        { "\xc3\x28", false },
    };
    // The rows marked false cover the kinds the hostile documents name: overlong forms, a
    // surrogate, a code point above U+10FFFF, a five-byte lead, and sequences that are cut off or
    // broken mid-way. No row contains a zero byte, so strlen gives the full length.
    for (const auto& c : cases)
        EXPECT_EQ(OutsideXml::isStrictUtf8(c.bytes, std::strlen(c.bytes)), c.valid) << juce::String::toHexString(c.bytes, static_cast<int>(std::strlen(c.bytes)));
}

// A folder of its own for files, pipes and links.
class ScratchFolder
{
public:
    // createTempFile only picks a new name in the temporary folder; createDirectory then makes it
    // a folder. Copying is deleted so that only one object ever removes the folder.
    ScratchFolder() : folder(juce::File::createTempFile("outside-input")) { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const juce::File folder;
};

// Hostile things that can stand where a file is read: each makes its entry at the path.
struct HostileEntry
{
    const char* name;
    // Returns true when the entry was created. Every kind fails if something already stands at the
    // path, so callers must clear the path first.
    std::function<bool(const juce::File&)> make;
};

const std::vector<HostileEntry>& hostileEntries()
{
    // A pipe blocks any reader until a writer appears. The two device links never reach an end. A
    // directory cannot be read as bytes at all. Any of the first three would hang a reader that
    // does not check what the path is.
    static const std::vector<HostileEntry> entries {
        { "named pipe", [](const juce::File& f) { return ::mkfifo(f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "link to dev zero", [](const juce::File& f) { return ::symlink("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
        { "link to dev urandom",
          [](const juce::File& f) { return ::symlink("/dev/urandom", f.getFullPathName().toRawUTF8()) == 0; } },
        { "directory", [](const juce::File& f) { return f.createDirectory().wasOk(); } },
    };
    return entries;
}

TEST(OutsideFileReader, ReadsOnlyRegularFilesAndNeverPastTheLimit)
{
    // Declared first so it is destroyed last, which also guards the scratch folder's cleanup
    // against a hang.
    const Deadline deadline(generousLimit, "Reading devices and pipes");
    ScratchFolder scratch;
    const auto& folder = scratch.folder;
    // Every read below uses a limit of 10, so these two files sit exactly at the limit and one
    // byte over it.
    folder.getChildFile("at-limit").replaceWithText("0123456789");
    folder.getChildFile("over-limit").replaceWithText("0123456789A");
    folder.getChildFile("empty").create();
    ASSERT_EQ(::symlink(folder.getChildFile("at-limit").getFullPathName().toRawUTF8(),
                        folder.getChildFile("link-to-file").getFullPathName().toRawUTF8()),
              0);
    // The link points at a path that does not exist, so following it finds nothing and the read
    // must report missing rather than refused.
    ASSERT_EQ(::symlink("/nonexistent/target", folder.getChildFile("dangling").getFullPathName().toRawUTF8()), 0);
    for (const auto& entry : hostileEntries())
        ASSERT_TRUE(entry.make(folder.getChildFile(entry.name))) << entry.name;

    using S = OutsideFile::Status;
    const struct
    {
        const char* name;
        S status;
        size_t size;
    } cases[] = {
        { "at-limit", S::ok, 10 },          { "over-limit", S::refused, 0 },           { "empty", S::ok, 0 },
        { "link-to-file", S::ok, 10 },      { "dangling", S::missing, 0 },             { "absent", S::missing, 0 },
        { "named pipe", S::refused, 0 },    { "link to dev zero", S::refused, 0 },     { "link to dev urandom", S::refused, 0 },
        { "directory", S::refused, 0 },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(c.name);
        const auto contents = OutsideFile::read(file, 10);
        EXPECT_EQ(contents.status, c.status) << c.name;
        EXPECT_EQ(contents.data.getSize(), c.size) << c.name;
        // isRegularFile follows links, so link-to-file counts as regular while the dangling link
        // does not. over-limit is a regular file that read refuses only because of its size.
        EXPECT_EQ(OutsideFile::isRegularFile(file), c.status == S::ok || c.name == std::string("over-limit")) << c.name;
    }
}

//==============================================================================
juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// The explicit size keeps any zero bytes in the block, which a C-string constructor would stop at.
std::string stringOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// What a settings file holds in each of PropertiesFile's forms, as PropertiesFile writes them.
juce::MemoryBlock writtenByPropertiesFile(const juce::File& file, juce::PropertiesFile::StorageFormat format,
                                          const juce::StringPairArray& values)
{
    // settingsFileOptions is shared with the product, so the reference bytes differ only by
    // storageFormat.
    auto options = settingsFileOptions();
    options.storageFormat = format;
    {
        // The inner scope ends the PropertiesFile, and its destructor saves any pending changes.
        // That happens before bytesOf reads the file.
        juce::PropertiesFile written(file, options);
        for (int i = 0; i < values.size(); ++i)
            written.setValue(values.getAllKeys()[i], values.getAllValues()[i]);
    }
    return bytesOf(file);
}

// The values include newlines, a non-ASCII letter and characters that XML must escape. This tests
// escaping in the XML form and UTF-8 in the binary forms.
juce::StringPairArray sampleSettings()
{
    juce::StringPairArray values;
    values.set("product", "Vantor Multiband Compressor");
    values.set("favourites", juce::String::fromUTF8("FACTORY/INIT\nUSER/CAF\xc3\x89 <&>\n"));
    values.set("xmlish", "<tag a=\"1\"/>");
    return values;
}

TEST(SettingsFileFormat, WritesWhatPropertiesFileWritesAndReadsEachOfItsForms)
{
    ScratchFolder scratch;
    const auto values = sampleSettings();

    const auto reference = writtenByPropertiesFile(scratch.folder.getChildFile("reference"),
                                                   juce::PropertiesFile::storeAsCompressedBinary, values);
    const auto ours = scratch.folder.getChildFile("ours");
    {
        SettingsFile settings(ours);
        for (int i = 0; i < values.size(); ++i)
            settings.setValue(values.getAllKeys()[i], values.getAllValues()[i]);
    }
    // SettingsFile must produce byte-for-byte what PropertiesFile writes in compressed binary
    // form, so either program can read the file the other wrote.
    EXPECT_EQ(bytesOf(ours), reference);

    for (const auto format : { juce::PropertiesFile::storeAsCompressedBinary, juce::PropertiesFile::storeAsBinary,
                               juce::PropertiesFile::storeAsXML })
    {
        // Each format gets its own file, named after the format's numeric value, so no form
        // overwrites another.
        const auto file = scratch.folder.getChildFile("form" + juce::String(static_cast<int>(format)));
        const auto bytes = writtenByPropertiesFile(file, format, values);
        const auto parsed = SettingsFile::parse(bytes.getData(), bytes.getSize());
        ASSERT_TRUE(parsed.has_value()) << static_cast<int>(format);
        EXPECT_EQ(*parsed, values) << static_cast<int>(format);

        const SettingsFile reopened(file);
        EXPECT_EQ(reopened.getValue("favourites"), values["favourites"]);
        // isLeftAlone is false here for all three forms. Every form PropertiesFile can write
        // counts as readable, not as a file to leave untouched.
        EXPECT_FALSE(reopened.isLeftAlone());
    }
}

const std::vector<std::pair<const char*, std::string>>& hostileSettings()
{
    // Each body given to compressedSettings writes a count followed by key and value strings, in
    // the layout the plain form below also uses. The entries break that layout in one way each.
    static const std::vector<std::pair<const char*, std::string>> settings {
        { "deeply nested XML", "<PROPERTIES>" + nested(200000) + "</PROPERTIES>" },
        { "XML with a document type", "<!DOCTYPE p [<!ENTITY e \"x\">]><PROPERTIES><VALUE name=\"a\" val=\"&e;\"/></PROPERTIES>" },
        { "XML of another kind", "<OTHER><VALUE name=\"updateServer\" val=\"http://127.0.0.1:1/\"/></OTHER>" },
        { "garbage", "\x01\x02\x03\x04garbage" },
        { "compressed garbage", "CPRPnot a zlib stream" },
        { "expands past the limit", stringOf(compressedSettings([](juce::OutputStream& out) {
              out.writeInt(1);
              out.writeString("k");
              // Counting the key and the count as well, the expanded body is larger than
              // maxExpandedBytes.
              out.writeRepeatedByte('x', SettingsFile::maxExpandedBytes);
          })) },
        { "more values announced than stored", stringOf(compressedSettings([](juce::OutputStream& out) {
              // Three pairs are announced, but only one key and one value follow.
              out.writeInt(3);
              out.writeString("a");
              out.writeString("b");
          })) },
        { "negative count", stringOf(compressedSettings([](juce::OutputStream& out) { out.writeInt(-1); })) },
        { "bytes after the values", stringOf(compressedSettings([](juce::OutputStream& out) {
              // The one pair is complete, and the extra byte after it must still cause the whole
              // input to be refused.
              out.writeInt(1);
              out.writeString("a");
              out.writeString("b");
              out.writeByte('c');
          })) },
        { "value cut off", std::string("PROP\x01\x00\x00\x00" "a\0b", 11) },
    };
    // The value cut off entry is built with an explicit length of 11 so its zero bytes survive: 4
    // tag bytes, 4 count bytes, then a, a zero, and b. Its literal is split in two because a hex
    // escape directly followed by a would take the a as another hex digit.
    return settings;
}

TEST(SettingsFileFormat, RefusesHostileBytes)
{
    for (const auto& [name, bytes] : hostileSettings())
        EXPECT_FALSE(SettingsFile::parse(bytes.data(), bytes.size()).has_value()) << name;
    // Refusal is signalled by an empty optional, so empty input has to come back as a value, not
    // as none.
    EXPECT_TRUE(SettingsFile::parse(nullptr, 0).has_value()) << "an empty file holds no settings";
}

// Bytes of another encoding that another program left in a key or value cost only their own
// pair or line; the rest of the file is read.
TEST(SettingsFileFormat, KeepsWhatIsUtf8OfEachKeyAndValue)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Writes the uncompressed binary form: the four-byte tag built from P, R, O, P, followed
    // directly by the body.
    const auto plain = [](const std::function<void(juce::OutputStream&)>& writeBody) {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out(block, false);
        out.writeInt(static_cast<int>(juce::ByteOrder::makeInt('P', 'R', 'O', 'P')));
        writeBody(out);
        out.flush();
        return block;
    };
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        Pairs expected;
    } cases[] = {
        { "a Latin-1 favourites line between two others",
          compressedSettings(
              settingsBody({ { "product", "P" }, { "favourites", "USER/ALPHA\nUSER/Voil\xe0\nFACTORY/INIT\n" } })),
          { { "product", "P" }, { "favourites", "USER/ALPHA\nFACTORY/INIT\n" } } },
        { "a last line without its line end cut short",
          compressedSettings(settingsBody({ { "favourites", "USER/ALPHA\nUSER/CAF\xc3" } })),
          { { "favourites", "USER/ALPHA\n" } } },
        { "a value of bad bytes only",
          compressedSettings(settingsBody({ { "favourites", "\xc0\xaf\n\xff" }, { "product", "P" } })),
          { { "favourites", "" }, { "product", "P" } } },
        { "a key that is not UTF-8",
          compressedSettings(settingsBody({ { "upd\xe0te", "x" }, { "favourites", "USER/ALPHA\n" } })),
          { { "favourites", "USER/ALPHA\n" } } },
        { "a key and its value, neither UTF-8, before a good pair",
          compressedSettings(settingsBody({ { "\xff", "\xfe" }, { "product", "P" } })), { { "product", "P" } } },
        { "the plain binary form", plain(settingsBody({ { "favourites", "USER/\xe0\nFACTORY/INIT\n" } })),
          { { "favourites", "FACTORY/INIT\n" } } },
    };
    for (const auto& c : cases)
    {
        // The false argument makes key comparison case-sensitive, so the test checks the exact
        // keys.
        juce::StringPairArray expected(false);
        for (const auto& [key, value] : c.expected)
            expected.set(juce::String::fromUTF8(key.c_str()), juce::String::fromUTF8(value.c_str()));
        const auto parsed = SettingsFile::parse(c.bytes.getData(), c.bytes.getSize());
        // Reports the refusal and moves on, so one refused case does not dereference an empty
        // optional and the remaining cases still run.
        if (! parsed.has_value())
        {
            ADD_FAILURE() << c.name << ": the whole file is refused";
            continue;
        }
        EXPECT_EQ(*parsed, expected) << c.name;
    }
}

//==============================================================================
// The product processor as a host loads it, with the folders of a TemporaryRoots.
class ProductUnderTest
{
public:
    // Construction runs under a Deadline because the processor reads the preset and settings
    // locations, which the tests fill with pipes and device links.
    ProductUnderTest()
    {
        const Deadline deadline(generousLimit, "Constructing the product");
        processor = std::make_unique<MultibandCompressorProcessor>();
    }

    ~ProductUnderTest()
    {
        // Calls waitForCategoryScan before the processor is destroyed, so whatever that call waits
        // for ends while the processor still exists. It also ends before a TemporaryRoots created
        // earlier in the test removes its folders.
        if (processor != nullptr)
            processor->presetManager->waitForCategoryScan();
    }

    ProductUnderTest(const ProductUnderTest&) = delete;
    ProductUnderTest& operator=(const ProductUnderTest&) = delete;

    PresetManager& presets() { return *processor->presetManager; }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor->getStateInformation(block);
        return block;
    }

    void restore(const juce::MemoryBlock& blob) { processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize())); }

    // Normalized values in the processor's parameter order, so two instances can be compared
    // element by element.
    std::vector<float> values()
    {
        std::vector<float> result;
        for (const auto* parameter : processor->getParameters())
            result.push_back(parameter->getValue());
        return result;
    }

    // Linear search by name; returns nullptr when no preset has that name.
    Preset* find(const juce::String& name)
    {
        for (auto* preset : presets().presets)
            if (preset->name == name)
                return preset;
        return nullptr;
    }

    juce::StringArray userPresetNames()
    {
        juce::StringArray names;
        for (const auto* preset : presets().presets)
            if (preset->kind == PresetKind::user)
                names.add(preset->name);
        return names;
    }

    std::unique_ptr<MultibandCompressorProcessor> processor;
};

// A minimal preset file: one key with a real value.
juce::String plistPreset(const juce::String& key, const juce::String& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" + key + "</key><real>" + value
         + "</real></dict></plist>\n";
}

TEST(ProductWithHostilePresets, ConstructsSkipsThemAndHoldsInit)
{
    TemporaryRoots roots;
    // The temporary product is built and destroyed within this statement. Its state therefore
    // comes from an empty presets folder, before any hostile file exists.
    const auto reference = ProductUnderTest().state();

    ASSERT_TRUE(roots.presetsFolder().createDirectory().wasOk());
    for (const auto& [name, text] : hostileDocuments())
        ASSERT_TRUE(roots.presetsFolder().getChildFile(juce::String(name) + ".qpzset").replaceWithData(text.data(), text.size()));
    for (const auto& entry : hostileEntries())
    {
        ASSERT_TRUE(entry.make(roots.presetsFolder().getChildFile(juce::String(entry.name) + ".qpzset")));
        // The same hostile kinds are also placed in the product folder, under names starting with
        // older.
        ASSERT_TRUE(entry.make(roots.productFolder().getChildFile(juce::String("older ") + entry.name + ".qpzset")));
    }
    roots.presetsFolder().getChildFile("Good.qpzset").replaceWithText(plistPreset("Knee", "3"));
    // Compared at the end to show that neither the product's start-up nor the failed load created,
    // changed or removed any entry.
    const auto filesBefore = roots.allFiles();

    ProductUnderTest product;
    // Only Good.qpzset is listed, and its name is expected in capitals as GOOD. Every hostile
    // entry is skipped without a trace in the list.
    EXPECT_EQ(product.userPresetNames(), juce::StringArray({ "GOOD" }));
    ASSERT_NE(product.presets().currentPreset, nullptr);
    EXPECT_EQ(product.presets().currentPreset->name, "INIT");
    EXPECT_FALSE(product.presets().modified.load());
    // The skipped entries leave the host state exactly as it was with an empty folder.
    EXPECT_EQ(product.state(), reference);

    ASSERT_TRUE(product.presets().selectPresetByName("GOOD", true));
    EXPECT_FLOAT_EQ(product.processor->valueTreeState.getRawParameterValue("Knee")->load(), 3.0f);

    // A listed preset whose file turns hostile afterwards changes nothing when loaded.
    const auto afterGood = product.state();
    ASSERT_TRUE(product.presets().selectPresetByName("INIT", true));
    const auto atInit = product.state();
    const auto good = roots.presetsFolder().getChildFile("Good.qpzset");
    ASSERT_TRUE(good.deleteFile());
    ASSERT_EQ(::mkfifo(good.getFullPathName().toRawUTF8(), 0600), 0);
    {
        const Deadline deadline(generousLimit, "Loading a preset that became a pipe");
        EXPECT_FALSE(product.presets().loadPreset(product.find("GOOD")));
    }
    EXPECT_EQ(product.state(), atInit);
    // This check proves that loading GOOD does change the state. Because of it, atInit staying
    // unchanged after the failed load shows that the pipe was refused, not that loading does
    // nothing.
    EXPECT_NE(afterGood, atInit);

    EXPECT_EQ(roots.allFiles(), filesBefore) << "nothing was written or removed";
}

TEST(ProductHostState, HostileStatesChangeNothing)
{
    TemporaryRoots roots;
    ProductUnderTest product;
    // Starting from a named factory preset with Knee then moved marks the preset modified, so the
    // two checks at the end can also catch a restore that resets the preset name or the modified
    // flag.
    ASSERT_TRUE(product.presets().selectPresetByName("BASS GET IT SOLID", true));
    product.processor->valueTreeState.getParameter("Knee")->setValueNotifyingHost(0.25f);
    const auto before = product.state();

    std::vector<std::pair<std::string, juce::MemoryBlock>> blobs;
    const std::string root = "<Parameters PresetName=\"INIT\" HasPresetBeenModified=\"0\">";
    const std::string entry = "<PARAM id=\"Knee\" value=\"1\"/>";
    for (const auto& [name, text] : hostileDocuments())
        blobs.emplace_back(name, blobOf(text));
    // Each of these states is close to a valid one, with a single fault. A reader that applied
    // entries before finding the fault would change Knee and fail the check.
    const std::vector<std::pair<const char*, std::string>> states {
        { "instruction after text", root + entry + "text<?x y?></Parameters>" },
        { "character reference cut off at the end", root + entry + "&#1" },
        { "element name that is not UTF-8", root + "<PARAM\xc0\xaf id=\"Knee\" value=\"1\"/></Parameters>" },
        { "attribute name that is not UTF-8", root + "<PARAM id=\"Knee\" value=\"1\" \xff=\"\"/></Parameters>" },
        { "deep nesting inside the state", root + entry + nested(5000) + "</Parameters>" },
        { "entity declaration", "<!DOCTYPE p [<!ENTITY e \"1\">]>" + root + "<PARAM id=\"Knee\" value=\"&e;\"/></Parameters>" },
        { "oversized", root + entry + std::string(HostStateBlob::maxTextBytes, ' ') + "</Parameters>" },
        { "another root", "<Other>" + entry + "</Other>" },
    };
    for (const auto& [name, text] : states)
        blobs.emplace_back(name, blobOf(text));

    // ASSERT stops at the first blob that changes anything, because every later comparison against
    // before would then be meaningless.
    for (const auto& [name, blob] : blobs)
    {
        product.restore(blob);
        ASSERT_EQ(product.state(), before) << name;
    }
    EXPECT_EQ(product.presets().currentPreset->name, "BASS GET IT SOLID");
    EXPECT_TRUE(product.presets().modified.load());
}

TEST(ProductHostState, AcceptedStatesRoundTripIntoAFreshInstance)
{
    TemporaryRoots roots;
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "lower-case root", "<parameters><PARAM id=\"Knee\" value=\"3\"/></parameters>" },
        { "foreign elements and attributes",
          "<Parameters Foreign=\"1\" PresetName=\"INIT\"><Other><PARAM id=\"DryWet\" value=\"9\"/></Other>"
          "<PARAM id=\"Knee\" value=\"3\" extra=\"y\"/><PARAM id=\"Nowhere\" value=\"1\"/>stray text</Parameters>" },
        { "the same parameter twice", "<Parameters><PARAM id=\"Knee\" value=\"3\"/><PARAM id=\"Knee\" value=\"5\"/></Parameters>" },
        { "values out of range or not numbers",
          "<Parameters><PARAM id=\"Knee\" value=\"nan\"/><PARAM id=\"DryWet\" value=\"1e39\"/>"
          "<PARAM id=\"InputGain\" value=\"-1e39\"/></Parameters>" },
        { "bypass", "<Parameters><PARAM id=\"Bypass\" value=\"1\"/><PARAM id=\"Knee\" value=\"4\"/></Parameters>" },
        { "entry under another tag", "<Parameters><Entry id=\"Knee\" value=\"4\"/></Parameters>" },
        { "non-ASCII element name", "<Parameters><PARAM\xc3\xa9 id=\"Knee\" value=\"2\"/></Parameters>" },
        { "references, comments and CDATA",
          "<Parameters PresetName=\"A&amp;B\"><!-- note --><PARAM id=\"Knee\" value=\"&#51;\"/><![CDATA[x]]></Parameters>" },
        { "no entries", "<Parameters/>" },
    };

    // Each case goes into a fresh instance. The saved state must be readable again, must drop
    // every foreign tag, attribute, id and stray text, and must load into a second instance with
    // equal values. Saving again must give identical bytes, so one round trip reaches a fixed
    // point.
    for (const auto& c : cases)
    {
        ProductUnderTest first;
        first.restore(blobOf(c.text));
        const auto saved = first.state();
        ASSERT_NE(HostStateBlob::read(saved.getData(), static_cast<int>(saved.getSize())), nullptr) << c.name;
        for (const char* foreign : { "Other", "extra", "Nowhere", "Foreign", "stray", "Entry" })
            EXPECT_FALSE(stringOf(saved).find(foreign) != std::string::npos) << c.name << ": " << foreign;

        ProductUnderTest second;
        second.restore(saved);
        EXPECT_EQ(second.values(), first.values()) << c.name;
        EXPECT_EQ(second.state(), saved) << c.name;
    }
}

TEST(ProductWithHostileSettings, IgnoresThemKeepsDefaultsAndLeavesTheFileAlone)
{
    TemporaryRoots roots;
    const auto reference = ProductUnderTest().state();
    const auto settings = settingsFileLocation();

    // The list copies the shared hostile entries and adds one entry per hostile settings text.
    // Each lambda holds its own copy of the bytes.
    std::vector<HostileEntry> entries = hostileEntries();
    for (const auto& [name, bytes] : hostileSettings())
        entries.push_back({ name, [text = bytes](const juce::File& f) { return f.replaceWithData(text.data(), text.size()); } });

    for (const auto& entry : entries)
    {
        // Clearing first is needed because every make fails on an occupied path, and the previous
        // entry may have been a directory.
        settings.deleteRecursively();
        ASSERT_TRUE(settings.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(entry.make(settings)) << entry.name;
        const bool regular = OutsideFile::isRegularFile(settings);
        // The bytes are read only from a regular file, because reading a pipe blocks and the
        // devices never end.
        const auto bytesBefore = regular ? bytesOf(settings) : juce::MemoryBlock();
        {
            ProductUnderTest product;
            EXPECT_EQ(product.state(), reference) << entry.name;
            // presets[1] assumes at least two presets are listed. The hostile file must not make
            // any favourite appear.
            EXPECT_FALSE(product.presets().presets[1]->favourite) << entry.name;
            product.presets().presets[1]->setFavourite(true);
            // An attempt to write the settings. The checks after the scope show it leaves the
            // entry's kind and bytes unchanged.
            product.presets().saveFavourites();
        }
        EXPECT_EQ(OutsideFile::isRegularFile(settings), regular) << entry.name;
        if (regular)
        {
            EXPECT_EQ(bytesOf(settings), bytesBefore) << entry.name << ": the file is left as it was";
        }
    }

    // Once the file is readable again, settings are kept as before.
    settings.deleteRecursively();
    {
        ProductUnderTest product;
        product.presets().presets[1]->setFavourite(true);
        product.presets().saveFavourites();
    }
    // With no file at the location, saving does write one. This shows the unchanged files above
    // come from their contents, not from saving never happening.
    const SettingsFile reread(settings);
    EXPECT_FALSE(reread.isLeftAlone());
    EXPECT_TRUE(reread.getValue(favouritesKey()).isNotEmpty());
}
} // namespace
