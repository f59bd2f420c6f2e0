// Feeds outside bytes to everything that reads preset and pack info documents, with the
// product's own default state and parameter list.
#include "presets/PresetDocument.h"
#include "presets/PresetParser.h"
#include "support/ProductHarness.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
vantor::fuzz::ProductHarness* harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new vantor::fuzz::ProductHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = harness->processor();
    auto& manager = *processor.presetManager;
    auto* parser = manager.getParser();
    const auto& defaults = manager.getDefaultState();

    auto document = PresetDocument::fromBytes(data, size);
    const auto state = parser->readPreset(defaults, document.get(), processor.getParameterList());

    // The state keeps the default's shape, and whatever reached it is a finite number.
    if (state.tree.getNumChildren() != defaults.getNumChildren())
        __builtin_trap();
    for (const auto& child : state.tree)
        if (! std::isfinite(static_cast<double>(child["value"])))
            __builtin_trap();

    (void) readCategories(document.get());
    (void) parser->readPackInfo(document.get());
    return 0;
}
