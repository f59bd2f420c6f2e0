// Feeds outside bytes to the host-state restore of the product processor, then checks
// that what it holds is sound and survives a project reload: every parameter finite and
// in range, the saved state readable, and restoring that into a second instance gives
// exactly the same parameter values.
#include "engine/processor/HostStateBlob.h"
#include "support/ProductHarness.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
vantor::fuzz::ProductHarness* harness = nullptr;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "HostStateFuzzer: %s\n", what);
    std::fflush(stderr);
    __builtin_trap();
}

void checkRanges(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            fault("a parameter is not a ranged parameter");
        const auto value = ranged->convertFrom0to1(ranged->getValue());
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite(value) || value < range.start || value > range.end)
            fault("a restored parameter is not finite or outside its range");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new vantor::fuzz::ProductHarness(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& first = harness->processor(0);
    auto& second = harness->processor(1);

    (void) HostStateBlob::read(data, static_cast<int>(size));
    first.setStateInformation(data, static_cast<int>(size));
    checkRanges(first);

    // Whatever it holds now must save into a state that reads back...
    juce::MemoryBlock saved;
    first.getStateInformation(saved);
    if (HostStateBlob::read(saved.getData(), static_cast<int>(saved.getSize())) == nullptr)
        fault("the saved state does not read back");

    // ...and restores to the same values in another instance.
    second.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto& a = first.getParameters();
    const auto& b = second.getParameters();
    if (a.size() != b.size())
        fault("the instances differ in their parameters");
    for (int i = 0; i < a.size(); ++i)
        if (a[i]->getValue() != b[i]->getValue())
        {
            std::fprintf(stderr, "parameter %d (%s): %.9g restored as %.9g\n", i,
                         a[i]->getName(64).toRawUTF8(), static_cast<double>(a[i]->getValue()),
                         static_cast<double>(b[i]->getValue()));
            fault("a state round trip changed a parameter");
        }
    return 0;
}
