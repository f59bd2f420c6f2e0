#pragma once

// Reading the render tool's WAV input. The file is outside input: every length in its
// header is checked against the bytes actually there, so a damaged or hostile header
// is refused with a reason instead of driving an allocation or a silent pad.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::wav
{
struct Audio
{
    double sampleRate = 0.0;
    // One vector per channel, all the same length, samples in [-1, 1] for integer files.
    std::vector<std::vector<float>> channels;

    std::size_t numFrames() const noexcept { return channels.empty() ? 0 : channels.front().size(); }
};

struct ReadResult
{
    Audio audio;
    std::string error; // empty when the file was read

    bool ok() const noexcept { return error.empty(); }
};

struct Limits
{
    std::uint64_t maxFileBytes = std::uint64_t { 4 } << 30; // a RIFF file cannot be larger
    std::uint64_t maxFrames = 1u << 30;
    unsigned maxChannels = 64;
};

// Parses a whole WAV file held in memory: PCM 8/16/24/32-bit, IEEE float 32/64-bit,
// plain or WAVE_FORMAT_EXTENSIBLE. Refuses a data chunk (or any chunk) that runs past
// the end of the bytes, a partial last frame, and non-finite float samples.
ReadResult parse(const std::uint8_t* data, std::size_t size, const Limits& limits = {});

// Reads `path` (a regular file only, read with a bounded read) and parses it. Error
// texts name the file.
ReadResult readFile(const std::string& path, const Limits& limits = {});
} // namespace vantor::wav
