// A host loads the module while the user's presets folder and the older folder above it hold
// files whose names are not UTF-8 (a Latin-1 "à" from an old archive, a surrogate): the
// module loads, plays and keeps its state, and those files stay as they were.

#include "HostFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace vantor;
using namespace vantor::hosttest;

TEST(ModuleWithForeignFileNames, LoadsAndLeavesThemAlone)
{
    namespace fs = std::filesystem;
    const auto older = fs::path(std::getenv("HOME")) / "Documents" / "Vantor" / "Vantor Multiband Compressor";
    fs::create_directories(older / "Presets");
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n  <dict>\n"
                             "    <key>InputGain</key>\n    <real>-4</real>\n  </dict>\n</plist>\n";
    const std::vector<fs::path> foreign { older / "Presets" / "Voil\xe0 Bass Heavy Compression Preset.qpzset",
                                          older / "Voil\xe0 Bass Heavy Compression Preset.qpzset",
                                          older / "Presets" / "Half\xed\xa0\x80Pair.qpzset",
                                          older / "Presets" / "Over\xc0\xaflong.qpzset" };
    for (const auto& file : foreign)
        std::ofstream(file, std::ios::binary) << text;
    // Removed whatever happens: JUCE's own removal of the temporary home could not read their names.
    struct Removal
    {
        const std::vector<fs::path>& files;
        ~Removal()
        {
            for (const auto& file : files)
                fs::remove(file);
        }
    } removal { foreign };

    {
        auto instance = load();
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(48000.0, 512);
        const auto out = processThrough(*instance, host::pinkNoise(4096), 512);
        EXPECT_EQ(host::inspect(out).nonFinite, 0);
        const auto state = componentState(*instance);
        EXPECT_GT(state.getSize(), 0u);
        setComponentState(*instance, state);
        instance->releaseResources();
    }

    for (const auto& file : foreign)
    {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text)
            << file.filename().string();
    }
}
