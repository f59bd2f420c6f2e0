// The render tool's WAV reader on outside bytes: it either refuses with a reason or
// returns audio whose shape the header promised and the bytes actually hold.
#include "render/WavFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto result = vantor::wav::parse(data, size);
    if (! result.ok())
        return 0;

    const auto& audio = result.audio;
    if (audio.channels.empty() || audio.numFrames() == 0 || audio.sampleRate <= 0.0)
        __builtin_trap();
    // At least one byte per sample had to be in the input.
    if (audio.numFrames() * audio.channels.size() > size)
        __builtin_trap();
    for (const auto& channel : audio.channels)
    {
        if (channel.size() != audio.numFrames())
            __builtin_trap();
        for (const auto sample : channel)
            if (! std::isfinite(sample))
                __builtin_trap();
    }
    return 0;
}
