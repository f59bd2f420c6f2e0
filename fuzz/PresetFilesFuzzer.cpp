// Preset files on disk: the input becomes a user preset file (and an older-folder one,
// and the target of a link), then the user presets are scanned again (reading each) and
// the preset is loaded through the product processor. Beside it lie files that must never be read as
// presets: links to /dev/zero and /dev/urandom, a named pipe with no writer, a folder,
// a dangling link. Every run scans them too, so a hang or an unbounded read is a timeout
// or an out-of-memory report of this target.
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "presets/PresetParser.h"
#include "support/ProductHarness.h"

#include <BinaryData.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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

void makeHostileNeighbours(const Folders& f)
{
    const auto presets = f.presets.getFullPathName();
    auto path = [&](const char* name) { return (presets + "/" + name).toStdString(); };
    (void) ::symlink("/dev/zero", path("Zero.qpzset").c_str());
    (void) ::symlink("/dev/urandom", path("Random.qpzset").c_str());
    (void) ::symlink("Fuzzed.qpzset", path("Link.qpzset").c_str());
    (void) ::symlink("Missing.qpzset", path("Dangling.qpzset").c_str());
    (void) ::mkfifo(path("Pipe.qpzset").c_str(), 0600);
    (void) ::mkdir(path("Folder.qpzset").c_str(), 0700);
    (void) ::symlink("/dev/zero", (f.product.getFullPathName() + "/OlderZero.qpzset").toRawUTF8());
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
    writeBytes(harness->scanFolders.presets.getChildFile("Fuzzed.qpzset"), data, size);
    writeBytes(harness->scanFolders.product.getChildFile("Older.qpzset"), data, size);

    manager.rescan();
    // Not the current preset any more, so that loading it reads the file again.
    manager.currentPreset = manager.requestedPreset = nullptr;
    (void) manager.selectPresetByName("FUZZED", true);
    // Listed they must not be; if one is, loading it must not hang or read without end.
    for (const char* name : { "ZERO", "RANDOM", "PIPE", "FOLDER", "DANGLING", "OLDERZERO" })
        (void) manager.selectPresetByName(name, true);
    return 0;
}
