// A host may set the process's locale to the user's (setlocale(LC_ALL, "") in a German
// session, whose decimal point is a comma); the numbers the product shows keep their point.

#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/TessivoContainer.h"
#include "ui/views/FilterView.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// Pairs of (shown, expected).
using Texts = std::vector<std::pair<juce::String, juce::String>>;

// One readout source under test. texts is called only after SetUp has switched the locale, so
// formatting happens under the comma locale.
struct LocaleCase
{
    const char* name;
    std::function<Texts()> texts;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

// Builds the sidechain double filter from the product's default parameters and renders it once so
// the readouts hold their text. It then pairs each readout with its expected text.
Texts sidechainFilterReadouts()
{
    auto processor = productProcessor();
    auto p = [&](int index) { return productParameter(*processor, index); };
    MetricsHost host;
    DoubleFilterContainer filter {
        { p(Index::sidechainLowPassFrequency), p(Index::sidechainLowPassResonance), nullptr, p(Index::sidechainLowPassState) },
        { p(Index::sidechainHighPassFrequency), p(Index::sidechainHighPassResonance), nullptr, p(Index::sidechainHighPassState) },
        "Filter"
    };
    host.place(filter, { 0, 0, 300, 160 });
    filter.attach(processor->valueTreeState);
    filter.refresh();
    render(filter);
    return { { filter.view->readouts[0]->getText(), "11996 Hz\n-3.0 dB" },
             { filter.view->readouts[1]->getText(), "25 Hz\n-3.0 dB" } };
}

// Formats the readout statically, with no component; the Q of −0.5 checks two decimals and the
// sign.
Texts filterViewReadout() { return { { FilterView::readoutText(1000.0f, -0.5f), "F: 1000Hz / Q: -0.50dB" } }; }

// A one-parameter processor drives a TessivoContainer, whose single row maps the plain value onto
// −60 to 0 dB. At 0.75 the label reads −60 + 0.75 × 60 = −15.0 dB.
Texts tessivoValueText()
{
    RangesProcessor processor { { { "Level", 0.0f, 1.0f, 0.5f, kUnitPlain } } };
    ContainerBuilder builder;
    std::unique_ptr<TessivoContainer> tessivo { dynamic_cast<TessivoContainer*>(
        builder.build(processor.record("Level"), "TESSIVO", 23, {}, {}, {})) };
    MetricsHost host;
    host.place(*tessivo, { 0, 0, 120, 100 });
    tessivo->attach(processor.state);
    TessivoRowRange volume;
    volume.unitText = " dB";
    volume.minimum = -60.0f;
    volume.maximum = 0.0f;
    std::vector<TessivoRowDescription> rows { { "VOLUME", &volume } };
    TessivoScaleTable table;
    // The table must hold a row for the container's current scale, or setRows finds nothing to
    // show.
    table[tessivo->currentScale] = { &rows[0] };
    tessivo->scaleTable = &table;
    tessivo->hasDisplayValue = true;
    tessivo->setRows({ { tessivo->slider1.get(), 1 } });
    setPlainValue(processor.state, "Level", 0.75f);
    tessivo->refresh();
    // The text is read from the slider's label override, which refresh writes from the row's
    // range.
    return { { tessivo->slider1->look.labelOverride, "-15.0 dB" } };
}

class UnderACommaLocale : public ::testing::TestWithParam<LocaleCase>
{
protected:
    void SetUp() override
    {
        // The current locale name is saved as a string, because the pointer setlocale returns may
        // be overwritten by the next call.
        previous = std::setlocale(LC_ALL, nullptr);
        // Tries the candidate locales in order and keeps the first one that exists and really uses
        // a comma as its decimal point.
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8" })
            if (std::setlocale(LC_ALL, name) != nullptr && std::string(std::localeconv()->decimal_point) == ",")
                return;
        // With no such locale available, the saved locale is restored before the test fails.
        std::setlocale(LC_ALL, previous.c_str());
        FAIL() << "no locale with a decimal comma is installed (scripts/setup.sh generates de_DE.UTF-8)";
    }

    // Restores the saved locale so that later tests in the process format numbers as before.
    void TearDown() override { std::setlocale(LC_ALL, previous.c_str()); }

    std::string previous;
};
} // namespace

TEST_P(UnderACommaLocale, NumbersShowTheirPoint)
{
    for (const auto& [shown, expected] : GetParam().texts())
        EXPECT_EQ(shown, expected);
}

// The name generator turns each case's name into its test name, such as
// Readouts/UnderACommaLocale.Tessivo.
INSTANTIATE_TEST_SUITE_P(Readouts, UnderACommaLocale,
                         ::testing::Values(LocaleCase { "SidechainFilter", sidechainFilterReadouts },
                                           LocaleCase { "FilterView", filterViewReadout },
                                           LocaleCase { "Tessivo", tessivoValueText }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });
