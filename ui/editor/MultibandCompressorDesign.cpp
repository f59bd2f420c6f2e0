/*
 * Builds the product's single page as data. Each of five sections is a list of columns with
 * relative widths, and each column stacks items that give a control id, its height, the gap above
 * it, a width and, optionally, alternate ids. The page holds the five sections in order with their
 * shares. The constructor also registers three band enable rules, a side-chain enable rule and the
 * band selector's visibility rule, keeping the returned addresses. createControlDescriptions maps
 * the same ids to labels, a numeric code, related ids, option labels, separator flags and colour
 * values.
 */
#include "ui/editor/MultibandCompressorDesign.h"

#include "ui/editor/Artwork.h"

#include <bit>

namespace
{
// The defaults give no gap, a width of 1 and no alternates.
SectionItem item(int id, float height, float gap = 0.0f, float width = 1.0f, std::vector<int> alternates = {})
{
    return SectionItem { id, height, gap, width, std::move(alternates) };
}

// The knob descriptions share code 2, with no related ids or options; the band thresholds take the
// right flag and the ratios take the left.
ControlDescription knob(std::string label, std::vector<bool> separators = { false, false })
{
    return { std::move(label), 2, {}, {}, std::move(separators), {} };
}

// The toggle descriptions use code 4, and the caller supplies the option labels.
ControlDescription toggle(std::string label, std::vector<std::string> options = {})
{
    return { std::move(label), 4, {}, std::move(options), { false, false }, {} };
}

const std::vector<bool> right { false, true };
const std::vector<bool> left { true, false };

// The crossover's segment colours: each band colour darkened, carried bit for bit.
std::vector<float> crossoverColours(const std::vector<juce::Colour>& bands)
{
    // Each value is a bit pattern, not a number: converting the colour to a float would round its
    // 32 bits to 24 significant ones.
    std::vector<float> values;
    for (auto c : bands)
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(c.darker(0.3f).getARGB())));
    return values;
}
} // namespace

MultibandCompressorDesign::MultibandCompressorDesign()
{
    logoSvg = Artwork::productLogoSvg();

    // In the second column, 49 ends at 0.43, 60 at 2.43, 54 at 3.43 and 50 at 4.18. The gap of
    // 3.43 puts 51 and 52 level with 50, the gap of 2.43 puts 53 level with 54, and 55's height of
    // 4.18 spans the whole column.
    sidechainSection = std::make_unique<Section>(
        std::vector<SectionColumn> {
            { { item(55, 0.43f + 3.0f + 0.75f) }, 0.8f },
            { { item(49, 0.43f, 0.0f, 6.0f), item(60, 2.0f, 0.0f, 6.0f), item(54, 1.0f, 0.0f, 3.0f),
                item(50, 0.75f, 0.0f, 2.0f) },
              1.0f },
            { {}, 1.0f },
            { { item(51, 0.75f, 0.43f + 3.0f, 2.0f) }, 1.0f },
            { { item(53, 1.0f, 0.43f + 2.0f, 3.0f) }, 1.0f },
            { { item(52, 0.75f, 3.43f, 2.0f) }, 1.0f },
            { {}, 1.0f },
        },
        "SIDECHAIN", 0xff54bd61u, false);

    std::vector<SectionColumn> compressorColumns;
    // Each band adds four columns, so there are twelve; base is 13, 25 or 37.
    for (int band = 0; band < 3; ++band)
    {
        const int base = 13 + 12 * band;  // the band's state switch
        std::vector<SectionItem> first;
        // Only band 0 stacks items 10 and 12 above its state switch. The other bands get a gap of
        // 0.09 + 0.5999999, the same as those two heights, so all three state switches share a
        // row.
        if (band == 0)
        {
            first.push_back(item(10, 0.09f, 0.0f, 9.0f));
            first.push_back(item(12, 0.5999999f, 0.0f, 9.0f));
        }
        first.push_back(item(base, 0.09f, band == 0 ? 0.0f : 0.5999999f + 0.09f));
        first.push_back(item(base + 7, 0.18f, 0.0f, 1.0f + 0.15f));
        compressorColumns.push_back({ first, 1.0f });
        // The two narrow columns sit at 0.69 to 0.78, the state switch's row, and the output knob
        // spans 0.78 to 1.0. This spans 0.78 to 1.0, beside the input knob at 0.78 to 0.96.
        compressorColumns.push_back({ { item(base + 10, 0.09f, 0.5999999f + 0.09f, 6.6666665f) }, 0.15f });
        compressorColumns.push_back({ { item(base + 8, 0.22f, 0.78f, 2.1764705f) }, 0.85f });
        compressorColumns.push_back({ { item(base + 9, 0.09f, 0.5999999f + 0.09f) }, 1.0f });
    }
    compressorSection = std::make_unique<Section>(compressorColumns, "COMPRESSOR", 0xffeee2dfu, true);

    // The first column's heights add up to 1 (0.5855 + 0.2363 + 0.1783).
    generalSection = std::make_unique<Section>(
        std::vector<SectionColumn> {
            { { item(1, 0.58549684f), item(7, 0.23625314f), item(8, 0.17825f, 0.0f, 2.0f) }, 0.5f },
            { { item(4, 0.29274842f), item(5, 0.29274842f), item(6, 0.23625314f) }, 0.5f },
        },
        "GENERAL", 0xff00b8f8u, false);

    // The alternates list the same slot for bands 1 and 2; for example, the view 24 has 36 and 48,
    // which are 12 apart like the band ids. The gap of 0.09 + 0.455 puts 15 and 18 level with 14,
    // and 17 and 19 level with 16. The section starts in band 0's colour.
    bandSection = std::make_unique<Section>(
        std::vector<SectionColumn> {
            { { item(62, 0.09f, 0.0f, 3.0f), item(24, 0.45499998f, 0.0f, 3.0f, { 36, 48 }),
                item(14, 0.22749999f, 0.0f, 1.0f, { 26, 38 }), item(16, 0.22749999f, 0.0f, 1.0f, { 28, 40 }) },
              1.0f },
            { { item(15, 0.22749999f, 0.09f + 0.45499998f, 1.0f, { 27, 39 }),
                item(17, 0.22749999f, 0.0f, 1.0f, { 29, 41 }) },
              1.0f },
            { { item(18, 0.22749999f, 0.09f + 0.45499998f, 1.0f, { 30, 42 }),
                item(19, 0.22749999f, 0.0f, 1.0f, { 31, 43 }) },
              1.0f },
        },
        "BAND", static_cast<std::uint32_t>(bandColours[0].getARGB()), true);

    masterSection = std::make_unique<Section>(
        std::vector<SectionColumn> {
            { { item(3, 0.58549684f), item(0, 0.23625314f, 0.0f, 2.0f), item(9, 0.17825f, 0.0f, 2.0f) }, 1.0f },
            { { item(2, 0.58549684f) }, 1.0f },
        },
        "MASTER", 0xffeee2dfu, false);

    bandsPage = std::make_unique<Page>(std::vector<PageItem> { { sidechainSection.get(), 0.2f },
                                                               { generalSection.get(), 0.16f },
                                                               { compressorSection.get(), 0.43f },
                                                               { bandSection.get(), 0.21f },
                                                               { masterSection.get(), 0.12f } },
                                       "BANDS");

    // Each rule holds while its parameter is not 0; the below-threshold knobs of a band are
    // greyed by the product editor itself (they also follow the side-chain routing).
    const std::pair<int, std::vector<int>> bandRules[] = {
        { 13, { 14, 15, 18, 19 } },
        { 25, { 26, 27, 30, 31 } },
        { 37, { 38, 39, 42, 43 } },
    };
    // Rule n covers band n's state switch (13, 25 or 37) and its four threshold and ratio knobs.
    for (int band = 0; band < 3; ++band)
        bandEnableRules[band] = &addEnableRule(
            EnableRule { { EnableCondition { bandRules[band].first, {}, 0 } }, bandRules[band].second }, true);
    // While 49 is 0, this greys the filter, gain, listen, input level and the three target
    // toggles.
    sidechainEnableRule = &addEnableRule(EnableRule { { EnableCondition { 49, {}, 0 } }, { 60, 53, 54, 55, 50, 51, 52 } },
                                         true);

    // The groups are in band order and match the alternates in the BAND section, so parameter 62
    // chooses which band's view and knobs are shown.
    VisibilityRule visibility;
    visibility.parameterIndex = 62;
    visibility.groups = { { 14, 16, 24, 15, 17, 18, 19 }, { 26, 28, 36, 27, 29, 30, 31 }, { 38, 40, 48, 39, 41, 42, 43 } };
    bandVisibilityRule = &addVisibilityRule(std::move(visibility));
}

MultibandCompressorDesign::~MultibandCompressorDesign()
{
    // The page refers to the sections; it goes first.
    bandsPage.reset();
}

std::vector<Page*> MultibandCompressorDesign::getPages() { return { bandsPage.get() }; }

std::vector<juce::String> MultibandCompressorDesign::getPresetCategories() const
{
    return { "Light", "Hard", "Mix", "Sidechain", "Distortion", "Creative", "Utils" };
}

// The band must be 0 to 2; the editor passes the selector value through nearestBand, which clamps
// it to that range.
void MultibandCompressorDesign::setBandSectionColour(int band)
{
    jassert(band >= 0 && band < 3);
    bandSection->setColour(static_cast<std::uint32_t>(bandColours[static_cast<std::size_t>(band)].getARGB()), {});
}

std::map<int, ControlDescription> MultibandCompressorDesign::createControlDescriptions()
{
    const std::vector<bool> none { false, false };
    // The multiband view's related ids list, for each band in turn, below threshold, above
    // threshold, below ratio and above ratio: 16, 14, 17, 15 for band 0.
    std::vector<std::pair<int, ControlDescription>> table {
        { 0, knob("DRY/WET") },
        { 1, { "INPUT", 0, {}, {}, none, {} } },
        { 2, { "WET", 0, {}, {}, none, {} } },
        { 3, { "DRY", 0, {}, {}, none, {} } },
        { 4, knob("ATT FACTOR") },
        { 5, knob("REL FACTOR") },
        { 6, knob("KNEE") },
        { 7, toggle("Below Attack", { "x15", "x2" }) },
        { 8, { "Look Ahead", 13, {}, { "0ms", "2ms", "5ms" }, none, {} } },
        { 9, toggle("SOFT CLIP", { "ON", "OFF" }) },
        { 10, { "", 1, { 11 }, {}, none, crossoverColours(bandColours) } },
        { 12, { "MULTIBAND", 30, { 16, 14, 17, 15, 28, 26, 29, 27, 40, 38, 41, 39 }, {}, none, {} } },
    };
    // Every band uses the same offsets from its base, so band b's id for a slot is 13 + 12 b +
    // offset; for example, band 2's ATTACK is 37 + 5 = 42.
    for (int base : { 13, 25, 37 })
    {
        table.push_back({ base, toggle("STATE") });
        table.push_back({ base + 1, knob("ABOVE THR", right) });
        table.push_back({ base + 2, knob("ABOVE RATIO", left) });
        table.push_back({ base + 3, knob("BELOW THR", right) });
        table.push_back({ base + 4, knob("BELOW RATIO", left) });
        table.push_back({ base + 5, knob("ATTACK") });
        table.push_back({ base + 6, knob("RELEASE") });
        table.push_back({ base + 7, knob("IN") });
        table.push_back({ base + 8, knob("OUT") });
        table.push_back({ base + 9, toggle("MUTE", { "M", "M" }) });
        table.push_back({ base + 10, toggle("SOLO", { "S", "S" }) });
        // The band's view is related to the band's two thresholds: for band 0, 24 lists 14 and 16.
        table.push_back({ base + 11, { "", 31, { base + 1, base + 3 }, {}, none, {} } });
    }
    const std::vector<std::pair<int, ControlDescription>> sidechain {
        { 49, { "", 13, {}, {}, none, {} } },
        { 50, toggle("", { "Low", "Low" }) },
        { 51, toggle("TARGET", { "Mid", "Mid" }) },
        { 52, toggle("", { "High", "High" }) },
        { 53, knob("Gain") },
        { 54, toggle("Listen") },
        { 55, { "INPUT LEVEL", 14, {}, {}, none, {} } },
        { 60, { "Filter", 12, { 61, 57, 58, 59, 56 }, {}, none, {} } },
        { 62, { "", 13, {}, {}, none, {} } },
    };
    // The side-chain entries go after the band entries; the map is then keyed by id.
    table.insert(table.end(), sidechain.begin(), sidechain.end());
    return controlMap(table);
}
