#include "ui/views/SampleFileStream.h"

#include <algorithm>
#include <cstring>

namespace
{
// A header in memory followed by a stretch of a file.
class SplicedStream : public juce::InputStream
{
public:
    SplicedStream(juce::MemoryBlock header, std::unique_ptr<juce::InputStream> source, juce::int64 from, juce::int64 count)
        : head(std::move(header)), file(std::move(source)), start(from), tail(count)
    {
    }

    juce::int64 getTotalLength() override { return static_cast<juce::int64>(head.getSize()) + tail; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 newPosition) override
    {
        position = juce::jlimit(juce::int64 { 0 }, getTotalLength(), newPosition);
        return true;
    }

    int read(void* destination, int count) override
    {
        auto* out = static_cast<char*>(destination);
        const auto headBytes = static_cast<juce::int64>(head.getSize());
        int done = 0;
        if (count > 0 && position < headBytes)
        {
            const auto n = static_cast<int>(std::min<juce::int64>(count, headBytes - position));
            std::memcpy(out, static_cast<const char*>(head.getData()) + position, static_cast<std::size_t>(n));
            position += n;
            done = n;
        }
        if (done < count && position < getTotalLength() && file->setPosition(start + position - headBytes))
        {
            const auto wanted = static_cast<int>(std::min<juce::int64>(count - done, getTotalLength() - position));
            const int got = file->read(out + done, wanted);
            if (got > 0)
            {
                position += got;
                done += got;
            }
        }
        return done;
    }

private:
    juce::MemoryBlock head;
    std::unique_ptr<juce::InputStream> file;
    juce::int64 start, tail;
    juce::int64 position = 0;
};

bool named(const void* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// Format chunks are a few dozen bytes; a larger one is not one the readers know.
constexpr juce::uint32 largestFormatChunk = 1024;

// Real files hold a handful of chunks before their sound (format, fact, broadcast extension,
// lists, padding). The walk reads each chunk's 8-byte header and seeks past its body, one
// file read per chunk: a file of small chunks would keep its reader for as long as it is
// large (8 MB of a million empty chunks: about two seconds). A file with more chunks than
// this before its sound is refused, which bounds what is read before the sound to these
// headers plus the format chunk and an RF64 size chunk, about 10 KB; bodies are skipped
// with a seek, never read, so their size costs nothing and is not bounded here.
constexpr int mostChunksBeforeSound = 1024;

// The fields of a WAV format chunk that the readers mishandle.
juce::String wavFormatProblem(const char* body)
{
    const auto tag = juce::ByteOrder::littleEndianShort(body);
    const auto channels = juce::ByteOrder::littleEndianShort(body + 2);
    const auto rate = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(body + 4));
    if (rate <= 0)
        return "the file's format chunk names no sample rate";
    if (tag == 0xfffe && channels > 128)
        return "an extensible WAV file of " + juce::String(channels) + " channels; at most 128 can be named";
    return {};
}

struct Chunks
{
    juce::InputStream& file;
    juce::int64 total;
    bool bigEndian;

    juce::uint32 length(const char* bytes) const
    {
        return bigEndian ? juce::ByteOrder::bigEndianInt(bytes) : juce::ByteOrder::littleEndianInt(bytes);
    }

    // The whole chunk at `at` (header, body and a pad byte to an even length), when it lies
    // inside the file and is not longer than `largest`.
    bool copy(juce::int64 at, juce::uint32 bodyBytes, juce::uint32 largest, juce::MemoryBlock& into) const
    {
        const auto bytes = 8 + static_cast<juce::int64>(bodyBytes) + (bodyBytes & 1);
        if (bodyBytes > largest || bytes > total - at || !file.setPosition(at))
            return false;
        into.setSize(static_cast<std::size_t>(bytes));
        return file.read(into.getData(), static_cast<int>(bytes)) == static_cast<int>(bytes);
    }
};

SampleFileStream::Opened refuse(const juce::String& why) { return { nullptr, why }; }

// Walks the chunks of a RIFF or FORM file from `at` up to its sound chunk, taking its format
// chunk on the way; then splices `header` + format chunk + sound chunk header to the sound.
SampleFileStream::Opened splice(std::unique_ptr<juce::InputStream> file, juce::MemoryBlock header, juce::int64 at, juce::int64 total,
                                bool wav, juce::int64 soundBytesOfRf64)
{
    const Chunks chunks { *file, total, !wav };
    const char* formatId = wav ? "fmt " : "COMM";
    const char* soundId = wav ? "data" : "SSND";
    juce::MemoryBlock format;
    for (int passed = 0; at + 8 <= total; ++passed)
    {
        char chunkHeader[8];
        if (!file->setPosition(at) || file->read(chunkHeader, 8) != 8)
            break;
        const auto bodyBytes = chunks.length(chunkHeader + 4);
        const auto body = at + 8;
        const bool sound = named(chunkHeader, soundId);
        if (!sound && passed == mostChunksBeforeSound)
            return refuse("the file holds more than " + juce::String(mostChunksBeforeSound) + " chunks before its sound");
        if (sound)
        {
            if (format.isEmpty())
                return refuse("the file names no format before its sound");
            juce::int64 soundBytes = bodyBytes;
            if (wav && bodyBytes == 0xffffffff && soundBytesOfRf64 >= 0)
                soundBytes = soundBytesOfRf64;
            const auto present = std::min(std::max<juce::int64>(total - body, 0), std::max<juce::int64>(soundBytes, 0));
            header.append(format.getData(), format.getSize());
            header.append(chunkHeader, 8);
            // The outer length: exactly what follows it, so the readers look no further (an
            // RF64 file keeps its own, which the readers skip).
            const auto outerBytes = static_cast<juce::uint32>(std::min<juce::int64>(
                static_cast<juce::int64>(header.getSize()) - 8 + present, 0xffffffff));
            if (!wav)
            {
                const auto bigEndian = juce::ByteOrder::swapIfLittleEndian(outerBytes);
                header.copyFrom(&bigEndian, 4, 4);
            }
            else if (soundBytesOfRf64 < 0)
            {
                const auto littleEndian = juce::ByteOrder::swapIfBigEndian(outerBytes);
                header.copyFrom(&littleEndian, 4, 4);
            }
            return { std::make_unique<SplicedStream>(std::move(header), std::move(file), body, present), {} };
        }
        if (bodyBytes > total - body)
            return refuse("a chunk of the file runs past its end");
        if (named(chunkHeader, formatId) && format.isEmpty())
        {
            if (!chunks.copy(at, bodyBytes, largestFormatChunk, format))
                return refuse("the file's format chunk holds " + juce::String(bodyBytes) + " bytes");
            if (wav && bodyBytes >= 8)
                if (auto problem = wavFormatProblem(static_cast<const char*>(format.getData()) + 8); problem.isNotEmpty())
                    return refuse(problem);
        }
        // WAV pads by the chunk's length, AIFF by its end's position.
        const auto next = body + bodyBytes;
        at = wav ? next + (bodyBytes & 1) : next + (next & 1);
    }
    return refuse("the file holds no sound");
}
} // namespace

SampleFileStream::Opened SampleFileStream::open(std::unique_ptr<juce::InputStream> file)
{
    if (file == nullptr)
        return refuse("the file cannot be opened");
    const auto start = file->getPosition();
    const auto total = file->getTotalLength();
    char head[12];
    if (total < 0 || file->read(head, 12) != 12 || !file->setPosition(start))
        return { std::move(file), {} };
    const bool riff = named(head, "RIFF"), rf64 = named(head, "RF64");
    if ((riff || rf64) && named(head + 8, "WAVE"))
    {
        juce::MemoryBlock header { head, 12 };
        juce::int64 at = start + 12;
        juce::int64 soundBytes = -1;
        if (rf64)
        {
            // Its size chunk comes first: after its id and length, the sizes of the whole file
            // and of the sound data in 64 bits.
            const Chunks chunks { *file, total, false };
            char sizes[24];
            juce::MemoryBlock ds64;
            if (!file->setPosition(at) || file->read(sizes, 24) != 24 || !named(sizes, "ds64")
                || !chunks.copy(at, chunks.length(sizes + 4), largestFormatChunk, ds64))
                return refuse("an RF64 file without its size chunk");
            soundBytes = static_cast<juce::int64>(juce::ByteOrder::littleEndianInt64(sizes + 16));
            header.append(ds64.getData(), ds64.getSize());
            at += static_cast<juce::int64>(ds64.getSize());
        }
        return splice(std::move(file), std::move(header), at, total, true, soundBytes);
    }
    if (named(head, "FORM") && (named(head + 8, "AIFF") || named(head + 8, "AIFC")))
        return splice(std::move(file), juce::MemoryBlock { head, 12 }, start + 12, total, false, -1);
    return { std::move(file), {} };
}
