// What a host sees of the module before it plays: identity, buses, layouts, exported symbols.

#include "HostFixture.h"

#include <elf.h>

#include <cstring>
#include <set>
#include <string>

using namespace vantor;
using namespace vantor::hosttest;

// The category check only requires "Fx" to appear somewhere in the string, so other sub-categories
// listed alongside it do not fail the test. Renaming the product or bumping its version means
// updating these literals.
TEST(ModuleIdentity, DescriptionMatchesProduct)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto d = instance->getPluginDescription();

    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_EQ(d.name, "Vantor Multiband Compressor");
    EXPECT_EQ(d.manufacturerName, "Vantor");
    EXPECT_EQ(d.version, "1.1.0");
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
    EXPECT_FALSE(d.isInstrument);
}

//==============================================================================
struct BusRow
{
    // Selects the input or the output bus list; index is the position within that list.
    bool isInput;
    int index;
    // Serves both as the expected bus name and as the test's name suffix.
    const char* name;
};

class ModuleBuses : public ::testing::TestWithParam<BusRow>
{
};

// A row whose bus does not exist is skipped rather than failed, so a module without a side-chain
// still passes the main input and output rows. Every bus that does exist must start stereo and
// enabled.
TEST_P(ModuleBuses, DeclaredStereoAndEnabledByDefault)
{
    const auto row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto* bus = instance->getBus(row.isInput, row.index);
    if (bus == nullptr)
        GTEST_SKIP() << "the module declares no bus " << row.name;

    EXPECT_EQ(bus->getName(), row.name);
    EXPECT_EQ(bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(bus->isEnabled());
}

// The product's buses: main in, auxiliary side-chain in, main out.
INSTANTIATE_TEST_SUITE_P(Product, ModuleBuses,
                         ::testing::Values(BusRow { true, 0, "Input" },
                                           BusRow { true, 1, "Sidechain" },
                                           BusRow { false, 0, "Output" }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The loop turns the side-chain off and then on, so the instance ends with it enabled. Each pass
// prepares at 48 kHz with 512-sample blocks, runs 2048 noise samples through, and releases before
// the next layout change.
TEST(ModuleBuses, SidechainCanBeDisabledAndEnabledAgain)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    if (host::sidechainBusIndex(*instance) < 0)
        GTEST_SKIP() << "no auxiliary input";

    const auto input = host::pinkNoise(2048);
    for (const bool enabled : { false, true })
    {
        SCOPED_TRACE(enabled ? "side-chain on" : "side-chain off");
        ASSERT_TRUE(host::setSidechainEnabled(*instance, enabled));
        EXPECT_EQ(instance->getBus(true, 1)->isEnabled(), enabled);
        // 4 is the stereo main input plus the stereo side-chain; 2 is the main input alone.
        EXPECT_EQ(instance->getTotalNumInputChannels(), enabled ? 4 : 2);

        instance->prepareToPlay(48000.0, 512);
        const auto out = processThrough(*instance, input, 512);
        EXPECT_EQ(host::inspect(out).nonFinite, 0);
        // Releasing here means the next pass's prepareToPlay runs under the newly switched bus
        // layout.
        instance->releaseResources();
    }
}

//==============================================================================
struct LayoutRow
{
    const char* name;
    juce::AudioChannelSet in, out;
    // The result checkBusesLayoutSupported must give for this in/out pair.
    bool accepted;
};

class MainLayoutRule : public ::testing::TestWithParam<LayoutRow>
{
};

// Only bus 0 in each direction is replaced. Any other bus, such as the side-chain, keeps the
// instance's current layout, so only the main pair is under test.
TEST_P(MainLayoutRule, AcceptedOnlyWhenInputEqualsMonoOrStereoOutput)
{
    const auto row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);

    auto layout = instance->getBusesLayout();
    layout.inputBuses.getReference(0) = row.in;
    layout.outputBuses.getReference(0) = row.out;
    EXPECT_EQ(instance->checkBusesLayoutSupported(layout), row.accepted);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainLayoutRule,
                         ::testing::Values(LayoutRow { "StereoStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
                                           LayoutRow { "MonoMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
                                           LayoutRow { "MonoStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
                                           LayoutRow { "StereoMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
                                           LayoutRow { "Surround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

//==============================================================================
// The symbols the module's binary offers to the process it is loaded into (its dynamic
// symbol table, defined ones): read from the ELF file as the dynamic linker reads it.
namespace
{
// An empty set comes back for an unreadable file, a file shorter than the ELF header, one that is
// not 64-bit ELF, or one whose section headers or symbol/string tables run past the end of the
// file. A malformed binary therefore shows up as a mismatch in the test, not as a crash.
std::set<std::string> exportedSymbols(const juce::File& binary)
{
    juce::MemoryBlock bytes;
    if (! binary.loadFileAsData(bytes) || bytes.getSize() < sizeof(Elf64_Ehdr))
        return {};
    const auto* data = static_cast<const char*>(bytes.getData());
    const auto size = bytes.getSize();
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(data);
    // The bounds check requires e_shoff + e_shnum × 64 bytes to fit inside the file. For example,
    // 30 section headers need 1920 bytes starting at e_shoff.
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shoff + std::size_t(header->e_shnum) * sizeof(Elf64_Shdr) > size)
        return {};
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(data + header->e_shoff);
    std::set<std::string> names;
    for (int i = 0; i < header->e_shnum; ++i)
    {
        const auto& table = sections[i];
        // sh_link names the string table that holds this symbol table's names; a link outside the
        // section list is skipped.
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= header->e_shnum)
            continue;
        const auto& strings = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > size || strings.sh_offset + strings.sh_size > size)
            return {};
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(data + table.sh_offset);
        // The entry count is sh_size divided by the 24-byte Elf64_Sym, so a 240-byte table gives
        // 10 entries, including the null entry at index 0. Undefined symbols are imports and are
        // excluded, as are section symbols and entries with name offset 0, which in ELF means no
        // name.
        for (std::size_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k)
            if (symbols[k].st_shndx != SHN_UNDEF && symbols[k].st_name < strings.sh_size
                && ELF64_ST_TYPE(symbols[k].st_info) != STT_SECTION && symbols[k].st_name != 0)
                names.insert(std::string(data + strings.sh_offset + symbols[k].st_name));
    }
    return names;
}
} // namespace

// Anything else it exported could bind to a host's or another plug-in's symbol of the same
// name in one process (a class called Gain, JUCE of another version, utf8proc).
TEST(ModuleExports, OnlyTheVst3EntryPoints)
{
    // The search is non-recursive and expects exactly one shared object in the bundle's
    // x86_64-linux directory.
    const auto binaries = bundle().getChildFile("Contents/x86_64-linux").findChildFiles(juce::File::findFiles, false, "*.so");
    ASSERT_EQ(binaries.size(), 1) << bundle().getFullPathName();
    const auto exported = exportedSymbols(binaries[0]);
    std::string listed;
    for (const auto& name : exported)
        listed += name + "\n";
    // The set must match exactly. The failure listing is cut to 4000 characters so that a binary
    // exporting thousands of symbols still gives a readable message.
    EXPECT_EQ(exported, (std::set<std::string> { "GetPluginFactory", "ModuleEntry", "ModuleExit" }))
        << exported.size() << " exported:\n" << listed.substr(0, 4000);
}
