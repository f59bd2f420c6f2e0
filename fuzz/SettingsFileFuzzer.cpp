// The settings file as outside bytes: parsed alone, reloaded by the product processor
// (favourites), and opened afresh, which must still come up with the product's own entry.
#include "engine/processor/SettingsFile.h"
#include "support/ProductHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace
{
vantor::fuzz::ProductHarness* harness = nullptr;

void writeSettings(const std::uint8_t* data, std::size_t size)
{
    const auto file = settingsFileLocation();
    (void) file.getParentDirectory().createDirectory();
    std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new vantor::fuzz::ProductHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void) SettingsFile::parse(data, size);

    writeSettings(data, size);
    harness->processor().recallFavourites();

    writeSettings(data, size);
    const auto settings = openSettingsFile();
    if (settings == nullptr || settings->getValue(settingsProductKey()) != "Vantor Multiband Compressor")
    {
        std::fprintf(stderr, "SettingsFileFuzzer: the settings lost the product entry\n");
        __builtin_trap();
    }
    return 0;
}
