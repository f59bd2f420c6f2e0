// Feeds outside bytes to everything that reads preset and pack info documents.
#include "presets/PresetDocument.h"
#include "presets/PresetParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::ValueTree defaults = []
    {
        juce::ValueTree tree("Parameters");
        for (const char* id : { "DryWet", "Knee", "InputGain", "LowBandAttack" })
        {
            juce::ValueTree child("PARAM");
            child.setProperty("id", id, nullptr);
            child.setProperty("value", 1.0, nullptr);
            tree.appendChild(child, nullptr);
        }
        return tree;
    }();

    PresetParser parser({ "Author" });
    auto document = PresetDocument::fromBytes(data, size);
    const auto state = parser.readPreset(defaults, document.get(), nullptr);
    for (const auto& child : state.tree)
    {
        // Whatever reaches the state must be a finite number.
        const auto value = static_cast<double>(child["value"]);
        if (! std::isfinite(value))
            __builtin_trap();
    }
    (void) readCategories(document.get());
    (void) parser.readPackInfo(document.get());
    return 0;
}
