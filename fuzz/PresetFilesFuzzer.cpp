// Preset files on disk: the input becomes a user preset file (and an older-folder one,
// and the target of a link), then the user presets are scanned again (reading each) and
// the preset is loaded through the product processor. An input that holds a zero byte names
// a file too: the bytes before it (raw, not necessarily UTF-8; only "/" is dropped) with
// ".qpzset" appended name a copy of the rest in the presets folder and in the older folder,
// which is loaded and deleted through the manager when it is listed, and removed afterwards. Beside it lie files that must never be read as
// presets: links to /dev/zero and /dev/urandom, a named pipe with no writer, a folder,
// a dangling link. Every run scans them too, so a hang or an unbounded read is a timeout
// or an out-of-memory report of this target.
#include "engine/text/Utf8Text.h"
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "presets/PresetName.h"
#include "presets/PresetParser.h"
#include "support/ProductHarness.h"

#include <BinaryData.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The product's preset manager with its rescan reachable; the same archive, extension,
// default preset and parser as the one the processor makes.
class ScanningPresetManager : public PresetManager
{
public:
    ScanningPresetManager()
        : PresetManager("qpzset", BinaryData::FactoryPresets_zip,
                        static_cast<std::size_t>(BinaryData::FactoryPresets_zipSize), "INIT", new PresetParser())
    {
    }

    void rescan() { refreshUserPresets(); }
};

struct Folders
{
    juce::File product, presets;
};

Folders folders()
{
    const auto product = PresetFolderRoots::documents().getChildFile("Vantor/Vantor Multiband Compressor");
    return { product, product.getChildFile("Presets") };
}

void writeBytes(const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The file name an input spells before its first zero byte, and the bytes after it; no name
// without a zero byte. At most 255 bytes with the extension, as the file system allows.
std::pair<std::string, std::string_view> splitName(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto zero = input.find('\0');
    if (zero == std::string_view::npos)
        return { {}, input };
    std::string name;
    for (const char c : input.substr(0, std::min<std::size_t>(zero, 255 - 7)))
        if (c != '/')
            name += c;
    return { name.empty() ? name : name + ".qpzset", input.substr(zero + 1) };
}

// Writes a new file only: a name that is taken (a neighbour below, a pipe among them) is left alone.
bool createFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return ok;
}

// Each neighbour must be there: without it the runs would pass without ever meeting it. One
// there already stays (they are made again after every input).
void made(int result, const std::string& path)
{
    if (result == 0 || errno == EEXIST)
        return;
    std::perror(path.c_str());
    std::abort();
}

void makeHostileNeighbours(const Folders& f)
{
    const auto presets = f.presets.getFullPathName();
    auto path = [&](const char* name) { return (presets + "/" + name).toStdString(); };
    made(::symlink("/dev/zero", path("Zero.qpzset").c_str()), path("Zero.qpzset"));
    made(::symlink("/dev/urandom", path("Random.qpzset").c_str()), path("Random.qpzset"));
    made(::symlink("Fuzzed.qpzset", path("Link.qpzset").c_str()), path("Link.qpzset"));
    made(::symlink("Missing.qpzset", path("Dangling.qpzset").c_str()), path("Dangling.qpzset"));
    made(::mkfifo(path("Pipe.qpzset").c_str(), 0600), path("Pipe.qpzset"));
    made(::mkdir(path("Folder.qpzset").c_str(), 0700), path("Folder.qpzset"));
    const auto olderZero = (f.product.getFullPathName() + "/OlderZero.qpzset").toStdString();
    made(::symlink("/dev/zero", olderZero.c_str()), olderZero);
}

struct Harness
{
    Harness()
        : scanFolders(folders())
    {
        scanFolders.presets.createDirectory();
        makeHostileNeighbours(scanFolders);
        auto& processor = product.processor();
        manager.initialise(&processor, processor.kernel.get(), processor.presetManager->getDefaultState());
        manager.waitForCategoryScan();
    }

    vantor::fuzz::ProductHarness product;
    Folders scanFolders;
    ScanningPresetManager manager;
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& manager = harness->manager;
    const auto& folders = harness->scanFolders;
    const auto [name, contents] = splitName(data, size);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.data());
    writeBytes(folders.presets.getChildFile("Fuzzed.qpzset"), bytes, contents.size());
    writeBytes(folders.product.getChildFile("Older.qpzset"), bytes, contents.size());
    std::vector<std::string> created;
    if (! name.empty())
        for (const auto& folder : { folders.presets, folders.product })
            if (auto path = folder.getFullPathName().toStdString() + "/" + name; createFile(path, contents))
                created.push_back(std::move(path));

    manager.rescan();
    // Not the current preset any more, so that loading it reads the file again.
    manager.currentPreset = manager.requestedPreset = nullptr;
    (void) manager.selectPresetByName("FUZZED", true);
    // Listed they must not be; if one is, loading it must not hang or read without end.
    for (const char* neighbour : { "ZERO", "RANDOM", "PIPE", "FOLDER", "DANGLING", "OLDERZERO" })
        (void) manager.selectPresetByName(neighbour, true);

    // The named file, when its name is text: loaded, then deleted as the browser does (which
    // reads the older folder for copies of its name).
    if (const auto text = Utf8Text::toText(name.data(), name.size()); text.has_value() && ! created.empty())
    {
        const auto shown = PresetName::shown(text->dropLastCharacters(7));
        manager.currentPreset = manager.requestedPreset = nullptr;
        if (manager.selectPresetByName(shown, true) && manager.currentPreset != nullptr
            && manager.currentPreset->kind == PresetKind::user && manager.currentPreset->name != "FUZZED"
            && manager.currentPreset->name != "OLDER")
            (void) manager.deletePreset(manager.currentPreset);
    }
    for (const auto& path : created)
        (void) ::unlink(path.c_str());
    // A delete may have taken a neighbour of the same name.
    makeHostileNeighbours(folders);
    return 0;
}
