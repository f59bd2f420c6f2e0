/*
 * Decodes a RIFF WAV file held in memory into one float vector per channel, refusing anything it
 * cannot decode completely and giving the reason as a sentence. readFile reads a regular file
 * whole within the size limit and hands the bytes to parse. parse walks the chunks, uses
 * readFormat to check the format chunk into a Format, and converts each sample with sampleAt. Each
 * refusal goes through refuse, which leaves the audio empty and sets the error text. The format
 * chunk must come before the data chunk, because the walk stops at the first data chunk.
 */
#include "render/WavFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::wav
{
namespace
{
constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatFloat = 3;
// The extensible tag is replaced in readFormat by the tag inside its sub-format.
constexpr std::uint16_t formatExtensible = 0xfffe;

std::uint16_t u16(const std::uint8_t* p) noexcept
{
    // Reads little-endian; p must have 2 bytes (4 for u32) available.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool is(const std::uint8_t* p, const char* id) noexcept
{
    return std::memcmp(p, id, 4) == 0;
}

std::string printableId(const std::uint8_t* p)
{
    std::string id;
    for (int i = 0; i < 4; ++i)
        id += (p[i] >= 0x20 && p[i] < 0x7f) ? static_cast<char>(p[i]) : '?';
    return id;
}

ReadResult refuse(std::string why)
{
    ReadResult result;
    result.error = std::move(why);
    return result;
}

struct Format
{
    std::uint16_t tag = 0;
    unsigned channels = 0;
    std::uint32_t sampleRate = 0;
    unsigned blockAlign = 0;
    unsigned bits = 0;
};

// Empty when the format chunk describes something this reader decodes.
std::string readFormat(const std::uint8_t* p, std::uint32_t size, const Limits& limits, Format& f)
{
    // The fields read lie at offsets 0, 2, 4, 12 and 14 of the 16-byte basic form; the byte rate
    // at offset 8 is not used.
    if (size < 16)
        return "its format chunk is too short (" + std::to_string(size) + " bytes)";
    f.tag = u16(p);
    f.channels = u16(p + 2);
    f.sampleRate = u32(p + 4);
    f.blockAlign = u16(p + 12);
    f.bits = u16(p + 14);
    if (f.tag == formatExtensible)
    {
        // The extension size at offset 16 must be at least 22, so that the sub-format at offset 24
        // is present.
        if (size < 40 || u16(p + 16) < 22)
            return "its extensible format chunk is too short";
        f.tag = u16(p + 24); // the sub-format GUID starts with the format tag
    }
    if (f.tag != formatPcm && f.tag != formatFloat)
        return "its sample format " + std::to_string(f.tag) + " is neither PCM nor IEEE float";
    if (f.channels < 1 || f.channels > limits.maxChannels)
        return "it declares " + std::to_string(f.channels) + " channels";
    if (f.sampleRate < 1000 || f.sampleRate > 1536000)
        return "its sample rate " + std::to_string(f.sampleRate) + " Hz is out of range";
    const bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    const bool floatBits = f.bits == 32 || f.bits == 64;
    if ((f.tag == formatPcm && ! pcmBits) || (f.tag == formatFloat && ! floatBits))
        return "it declares " + std::to_string(f.bits) + " bits per sample";
    // Stereo 24-bit needs a frame size of 6. Since channels is at least 1 and bits at least 8, a
    // frame size that passes is never zero, which makes parse's divisions by it valid.
    if (f.blockAlign != f.channels * (f.bits / 8))
        return "its frame size " + std::to_string(f.blockAlign) + " does not match "
               + std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
    return {};
}

float sampleAt(const std::uint8_t* p, const Format& f) noexcept
{
    if (f.tag == formatFloat)
    {
        if (f.bits == 32)
        {
            const auto bits = u32(p);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        // Assembles the 64-bit pattern from two little-endian halves; values beyond float range
        // become infinite on narrowing, and parse refuses them.
        const auto bits = static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return static_cast<float>(value);
    }
    switch (f.bits)
    {
        // 8-bit PCM is unsigned around 128: byte 0 gives -1.0 and byte 255 gives 0.9921875.
        case 8: return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
        case 24:
        {
            // Puts the three bytes in the top of a 32-bit word so the sign bit lands in place;
            // dividing by 256 then scales back with the sign kept. Bytes 00 00 80 give -8388608,
            // which maps to -1.0.
            const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16
                                                       | static_cast<std::uint32_t>(p[2]) << 24);
            return static_cast<float>(raw / 256) / 8388608.0f;
        }
        // 32-bit PCM is scaled in double by 2^31 before narrowing to float.
        default: return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u32(p))) / 2147483648.0);
    }
}
} // namespace

ReadResult parse(const std::uint8_t* data, std::size_t size, const Limits& limits)
{
    if (size < 12 || ! is(data, "RIFF") || ! is(data + 8, "WAVE"))
    {
        // RF64 gets its own reason, unlike other non-RIFF data.
        if (size >= 4 && is(data, "RF64"))
            return refuse("it is an RF64 file; only RIFF WAV files up to 4 GB are read");
        return refuse("it is not a RIFF WAV file");
    }

    Format format;
    bool haveFormat = false;
    const std::uint8_t* audio = nullptr;
    std::uint64_t audioBytes = 0;

    // Chunks: 4-byte id, 4-byte little-endian length, body padded to an even length.
    std::size_t pos = 12;
    while (pos < size)
    {
        // Checking the header's 8 bytes first keeps the subtraction for `available` from wrapping.
        if (size - pos < 8)
            return refuse("it ends inside a chunk header at byte " + std::to_string(pos) + ": the file is truncated");
        const auto* header = data + pos;
        // Held in 64 bits, so the position arithmetic below cannot overflow for any 32-bit length.
        const std::uint64_t length = u32(header + 4);
        const std::uint64_t available = size - pos - 8;
        if (is(header, "data"))
        {
            // The data chunk needs only its declared bytes; a missing pad byte after it is
            // accepted.
            if (length > available)
                return refuse("its header declares " + std::to_string(length) + " bytes of audio but only "
                              + std::to_string(available) + " follow: the file is truncated or damaged");
            audio = header + 8;
            audioBytes = length;
            // Chunks after the audio, including a late format chunk, are never seen, which yields
            // "no format chunk before its audio".
            break; // anything after the audio does not matter here
        }
        if (length > available)
            return refuse("its '" + printableId(header) + "' chunk declares " + std::to_string(length)
                          + " bytes but only " + std::to_string(available) + " follow: the file is truncated or damaged");
        if (is(header, "fmt "))
        {
            if (haveFormat)
                return refuse("it has two format chunks");
            const auto why = readFormat(header + 8, static_cast<std::uint32_t>(length), limits, format);
            if (! why.empty())
                return refuse(why);
            haveFormat = true;
        }
        // Skips the pad byte of odd-length bodies: a 5-byte chunk at pos moves the walk to pos +
        // 14. If the last chunk lacks its pad, pos passes size and the loop ends.
        pos += 8 + static_cast<std::size_t>(length) + (length & 1u);
    }

    if (! haveFormat)
        return refuse("it has no format chunk before its audio");
    if (audio == nullptr)
        return refuse("it has no audio data chunk");
    if (audioBytes == 0)
        return refuse("it holds no audio");
    if (audioBytes % format.blockAlign != 0)
        return refuse("its audio data (" + std::to_string(audioBytes) + " bytes) ends inside a frame of "
                      + std::to_string(format.blockAlign) + " bytes: the file is truncated or damaged");
    const auto frames = audioBytes / format.blockAlign;
    // readAudio sets this cap so the frame count fits an int.
    if (frames > limits.maxFrames)
        return refuse("it holds " + std::to_string(frames) + " frames, more than the "
                      + std::to_string(limits.maxFrames) + " this tool reads");

    ReadResult result;
    result.audio.sampleRate = format.sampleRate;
    // Every channel is allocated at full length before decoding starts.
    result.audio.channels.assign(format.channels, std::vector<float>(static_cast<std::size_t>(frames)));
    const auto bytesPerSample = format.bits / 8;
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        const auto* p = audio + frame * format.blockAlign;
        for (unsigned ch = 0; ch < format.channels; ++ch)
        {
            const auto value = sampleAt(p + ch * bytesPerSample, format);
            // Only the float formats can yield NaN or infinity; one such sample refuses the whole
            // file.
            if (! std::isfinite(value))
                return refuse("it holds a NaN or infinite sample at frame " + std::to_string(frame));
            result.audio.channels[ch][frame] = value;
        }
    }
    return result;
}

ReadResult readFile(const std::string& path, const Limits& limits)
{
    // O_NONBLOCK so that opening a named pipe cannot wait; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse("cannot open " + path + ": " + std::strerror(errno));

    struct stat info {};
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Pipes, devices and folders are refused once opened, without reading them.
    if (::fstat(fd, &info) != 0 || ! S_ISREG(info.st_mode))
        error = path + " is not a regular file";
    else if (static_cast<std::uint64_t>(info.st_size) > limits.maxFileBytes)
        error = path + " is larger than " + std::to_string(limits.maxFileBytes) + " bytes";
    else
    {
        // Read no more than the size seen plus one byte: a file that grows meanwhile is refused.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t got = 0;
        while (got < bytes.size())
        {
            const auto n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A read interrupted by a signal is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                error = "read error in " + path + ": " + std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (error.empty() && got != static_cast<std::size_t>(info.st_size))
            error = path + " changed while it was read";
        bytes.resize(got);
    }
    ::close(fd);
    // The descriptor is closed on every path before a refusal or parsing.
    if (! error.empty())
        return refuse(error);

    auto result = parse(bytes.data(), bytes.size(), limits);
    if (! result.ok())
        result.error = "cannot read " + path + ": " + result.error;
    return result;
}
} // namespace vantor::wav
