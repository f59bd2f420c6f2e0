#include "tests/ui/SampleContainerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace uitest;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A byte at a time, as little and big write: GCC 12 takes a range insert into a vector this
// small for an overflow (-Wstringop-overflow), at -O2 and above.
void tag(Bytes& b, const char* fourCharacters)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(fourCharacters[i]));
}

void little(Bytes& b, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void big(Bytes& b, std::uint64_t value, int bytes)
{
    for (int i = bytes; --i >= 0;)
        b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Some bytes of sound: a pattern that is not silence.
void soundBytes(Bytes& b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        b.push_back(static_cast<std::uint8_t>(i * 7 + 3));
}

// A WAV file as its header says and its bytes are: `present` bytes of sound follow a data
// chunk header that declares `declared`.
struct Wav
{
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::uint32_t declared = 0;
    std::uint32_t present = 0;
    bool dataChunk = true;
    std::uint32_t byteRate = 0;  // 0: rate x frame bytes
    Bytes extra = {};            // further chunks before the data chunk

    Bytes bytes() const
    {
        const auto frameBytes = static_cast<std::uint32_t>(channels) * bits / 8;
        const bool extensible = format == 0xfffe;
        Bytes b;
        tag(b, "RIFF");
        little(b, 28 + (extensible ? 24 : 0) + extra.size() + (dataChunk ? 8 + present : 0), 4);
        tag(b, "WAVE");
        tag(b, "fmt ");
        little(b, extensible ? 40 : 16, 4);
        little(b, format, 2);
        little(b, channels, 2);
        little(b, rate, 4);
        little(b, byteRate != 0 ? byteRate : rate * frameBytes, 4);
        little(b, frameBytes, 2);
        little(b, bits, 2);
        if (extensible)
        {
            little(b, 22, 2);
            little(b, bits, 2);
            little(b, 0, 4);  // a channel mask that names none of the channels
            const std::uint8_t pcm[16] { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
            b.insert(b.end(), pcm, pcm + 16);
        }
        b.insert(b.end(), extra.begin(), extra.end());
        if (dataChunk)
        {
            tag(b, "data");
            little(b, declared, 4);
            soundBytes(b, present);
        }
        return b;
    }
};

// An 80-bit extended float, as AIFF stores its rate.
void extended(Bytes& b, double value)
{
    if (!(value > 0.0))
    {
        b.insert(b.end(), 10, 0);
        return;
    }
    const int exponent = static_cast<int>(std::floor(std::log2(value)));
    big(b, static_cast<std::uint64_t>(16383 + exponent), 2);
    big(b, static_cast<std::uint64_t>(std::ldexp(value, 63 - exponent)), 8);
}

// An AIFF file: a format chunk and a sound chunk (in either order) whose sound data declares
// `declared` bytes, `present` of them there.
struct Aiff
{
    std::uint16_t channels = 1;
    std::int32_t frames = 0;
    std::uint16_t bits = 16;
    double rate = 44100.0;
    std::uint32_t declared = 0;
    std::uint32_t present = 0;
    bool soundFirst = false;
    Bytes extra = {};  // further chunks after the format chunk

    Bytes bytes() const
    {
        Bytes format;
        tag(format, "COMM");
        big(format, 18, 4);
        big(format, channels, 2);
        big(format, static_cast<std::uint32_t>(frames), 4);
        big(format, bits, 2);
        extended(format, rate);
        Bytes sound;
        tag(sound, "SSND");
        big(sound, declared + 8, 4);
        big(sound, 0, 8);  // offset and block size
        soundBytes(sound, present);
        format.insert(format.end(), extra.begin(), extra.end());
        Bytes b;
        tag(b, "FORM");
        big(b, 4 + format.size() + sound.size(), 4);
        tag(b, "AIFF");
        for (const auto* chunk : soundFirst ? std::vector { &sound, &format } : std::vector { &format, &sound })
            b.insert(b.end(), chunk->begin(), chunk->end());
        return b;
    }
};

// A chunk header that claims `length` bytes, followed by `present` bytes.
Bytes chunk(const char* id, std::uint32_t length, bool bigEndian, std::size_t present = 16)
{
    Bytes b;
    tag(b, id);
    if (bigEndian)
        big(b, length, 4);
    else
        little(b, length, 4);
    soundBytes(b, present);
    return b;
}

Bytes appended(Bytes file, const Bytes& more)
{
    file.insert(file.end(), more.begin(), more.end());
    return file;
}

// `count` empty chunks, one after the other.
Bytes emptyChunks(const char* id, std::size_t count)
{
    Bytes b;
    b.reserve(8 * count);
    for (std::size_t i = 0; i < count; ++i)
    {
        tag(b, id);
        little(b, 0, 4);
    }
    return b;
}

// An AIFF marker chunk of 16 bytes whose count claims `count` markers.
Bytes markers(std::uint16_t count)
{
    Bytes b;
    tag(b, "MARK");
    big(b, 16, 4);
    big(b, count, 2);
    soundBytes(b, 14);
    return b;
}

// A reader that is only a header: its fields as given, over a stream that reports a length
// (none when negative) and holds no bytes.
class HeaderOnlyReader : public juce::AudioFormatReader
{
public:
    struct Stream : public juce::InputStream
    {
        explicit Stream(juce::int64 n) : length(n) {}
        juce::int64 getTotalLength() override { return length; }
        bool isExhausted() override { return true; }
        int read(void*, int) override { return 0; }
        juce::int64 getPosition() override { return 0; }
        bool setPosition(juce::int64) override { return true; }
        juce::int64 length;
    };

    HeaderOnlyReader(unsigned channels, unsigned bits, bool floating, double rate, juce::int64 frames, juce::int64 streamBytes)
        : juce::AudioFormatReader(new Stream(streamBytes), "Header")
    {
        numChannels = channels;
        bitsPerSample = bits;
        usesFloatingPointData = floating;
        sampleRate = rate;
        lengthInSamples = frames;
    }

    bool readSamples(int* const*, int, int, juce::int64, int) override { return false; }
};

// Holds every read of a stream until the test opens it; a guard lets go after ten seconds
// so that a test that waits wrongly fails instead of hanging.
struct Gate
{
    void hold()
    {
        holding = true;
        if (!opened.wait(10000))
        {
            heldTooLong = true;
            opened.signal();
        }
    }

    std::atomic<bool> armed { false }, holding { false }, heldTooLong { false }, streamGone { false };
    juce::WaitableEvent opened { true };
};

class GatedStream : public juce::MemoryInputStream
{
public:
    GatedStream(const Bytes& bytes, std::shared_ptr<Gate> g) : juce::MemoryInputStream(bytes.data(), bytes.size(), true), gate(std::move(g)) {}
    ~GatedStream() override { gate->streamGone = true; }

    int read(void* destination, int count) override
    {
        if (gate->armed)
            gate->hold();
        return juce::MemoryInputStream::read(destination, count);
    }

private:
    std::shared_ptr<Gate> gate;
};

std::unique_ptr<juce::AudioFormatReader> gatedReader(const Bytes& data, const std::shared_ptr<Gate>& gate)
{
    std::unique_ptr<juce::AudioFormatReader> reader { juce::WavAudioFormat().createReaderFor(new GatedStream(data, gate), true) };
    gate->armed = true;
    return reader;
}

// What a dropped path names.
enum class Made
{
    file,
    namedPipe,
    linkToDevice,
    folder,
    socket
};

// Lets a test go on that opened a named pipe for reading on its own thread, which waits
// there for a writer: after some seconds it notes that it had to step in and opens the
// pipe's writing end until released, so the suite fails instead of hanging.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const juce::File& pipe) : path(pipe.getFullPathName()), thread([this] { watch(); }) {}
    ~PipeWatchdog()
    {
        released.signal();
        thread.join();
    }

    std::atomic<bool> steppedIn { false };

private:
    void watch()
    {
        if (released.wait(5000))
            return;
        steppedIn = true;
        do
            if (const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                ::close(fd);
        while (!released.wait(20));
    }

    const juce::String path;
    juce::WaitableEvent released { true };
    std::thread thread;
};

// Waits for a flag another thread raises (a guard of some seconds, not a measure).
bool eventually(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 2000 && !flag; ++i)
        juce::Thread::sleep(5);
    return flag;
}
} // namespace

// What the loader refuses from the header alone: no channels; sample widths the readers do
// not convert; frames wider than the readers' buffer (5760 bytes); no rate; no frames or more
// than the view holds; more sound than the whole file has.
TEST(SampleFileChecks, RefusedFromTheHeaderAlone)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr juce::int64 most = SampleFileLoader::maxFrames;
    struct Case
    {
        unsigned channels, bits;
        bool floating;
        double rate;
        juce::int64 frames, streamBytes;
        const char* refusal;  // null: taken
    };
    for (const auto c : { Case { 1, 16, false, 44100.0, 1000, 2000, nullptr },
                          Case { 2, 32, true, 96000.0, 1000, 8000, nullptr },
                          Case { 1, 8, false, 8000.0, most, most, nullptr },
                          Case { 1, 8, false, 8000.0, most + 1, most + 1, "holds 8388609 frames; at most 8388608" },
                          Case { 1440, 32, false, 44100.0, 4, 23040, nullptr },
                          Case { 1441, 32, false, 44100.0, 4, 23056, "1441 channels of 32 bits make frames of 5764 bytes" },
                          Case { 1920, 24, false, 44100.0, 4, 23040, nullptr },
                          Case { 1921, 24, false, 44100.0, 4, 23052, "make frames of 5763 bytes" },
                          Case { 5760, 8, false, 44100.0, 1, 5760, nullptr },
                          Case { 0, 16, false, 44100.0, 1000, 2000, "no channels" },
                          Case { 2, 64, true, 44100.0, 1000, 16000, "64-bit samples" },
                          Case { 2, 12, false, 44100.0, 1000, 3000, "12-bit samples" },
                          Case { 2, 0, false, 44100.0, 1000, 3000, "0-bit samples" },
                          Case { 2, 24, true, 44100.0, 1000, 6000, "24-bit floating-point" },
                          Case { 2, 16, false, 0.0, 1000, 4000, "not a rate" },
                          Case { 2, 16, false, -44100.0, 1000, 4000, "not a rate" },
                          Case { 2, 16, false, nan, 1000, 4000, "not a rate" },
                          Case { 2, 16, false, infinity, 1000, 4000, "not a rate" },
                          Case { 2, 16, false, 44100.0, 0, 4000, "holds no audio" },
                          Case { 2, 16, false, 44100.0, -7, 4000, "holds no audio" },
                          Case { 2, 16, false, 44100.0, 1000, 3999, "ends before the audio its header promises" },
                          Case { 2, 16, false, 44100.0, 1000, 4000, nullptr },
                          Case { 2, 16, false, 44100.0, 1000, -1, nullptr } })
    {
        const HeaderOnlyReader reader { c.channels, c.bits, c.floating, c.rate, c.frames, c.streamBytes };
        const auto refusal = SampleFileLoader::refusalFor(&reader);
        if (c.refusal == nullptr)
            EXPECT_TRUE(refusal.isEmpty()) << c.channels << " x " << c.bits << ": " << refusal;
        else
            EXPECT_TRUE(refusal.contains(c.refusal)) << c.channels << " x " << c.bits << ": " << refusal;
    }
    EXPECT_TRUE(SampleFileLoader::refusalFor(nullptr).isNotEmpty());
}

class SampleFileDrops : public SampleContainerFixture
{
protected:
    const juce::File folder = juce::File::createTempFile("sample-drops");

    void SetUp() override
    {
        SampleContainerFixture::SetUp();
        ASSERT_TRUE(folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::StringArray write(const juce::String& name, const Bytes& bytes)
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.data(), bytes.size());
        return { file.getFullPathName() };
    }

    // Puts what `made` says at the name: the bytes as a file, or something that is no
    // regular file.
    juce::StringArray make(const juce::String& name, const Bytes& bytes, Made made)
    {
        const auto file = folder.getChildFile(name);
        const auto path = file.getFullPathName();
        switch (made)
        {
        case Made::file:
            return write(name, bytes);
        case Made::namedPipe:
            EXPECT_EQ(::mkfifo(path.toRawUTF8(), 0600), 0) << name;
            break;
        case Made::linkToDevice:
            EXPECT_TRUE(juce::File("/dev/zero").createSymbolicLink(file, true)) << name;
            break;
        case Made::folder:
            EXPECT_TRUE(file.createDirectory()) << name;
            break;
        case Made::socket:
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            EXPECT_LT(std::strlen(path.toRawUTF8()), sizeof(address.sun_path)) << name;
            std::strncpy(address.sun_path, path.toRawUTF8(), sizeof(address.sun_path) - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << name;
            ::close(fd);
            break;
        }
        }
        return { path };
    }
};

// Files whose headers lie, dropped on the view: each is refused with its reason before any
// sample is read (or, for a data chunk cut short, once the read finds the end), and the view
// keeps the sample it showed; the honest files among them are shown. Paths that are no
// regular files (a named pipe would hold the editor until something writes to it) and files
// with far more chunks before their sound than real files hold are refused without waiting.
TEST_F(SampleFileDrops, HostileFilesAreRefusedAndTheViewKeepsItsSample)
{
    const auto shown = write("shown.wav", Wav { 1, 2, 44100, 16, 12000, 12000 }.bytes());  // 3000 frames
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* refusal;  // null: shown
        std::size_t frames, channels;
        bool opens = true;    // false: no registered format reads it, so the loader never sees it
        bool refusedOnRead = false;  // the header cannot tell: the drag is taken, the read refuses
        Made made = Made::file;
    };
    constexpr std::size_t millionChunks = std::size_t { 1 } << 20;
    const std::vector<Case> cases {
        { "1441 channels of 32 bits.wav", Wav { 1, 1441, 44100, 32, 23056, 23056 }.bytes(), "make frames of 5764 bytes", 0, 0 },
        { "1921 channels of 24 bits.wav", Wav { 1, 1921, 44100, 24, 23052, 23052 }.bytes(), "make frames of 5763 bytes", 0, 0 },
        { "1440 channels of 32 bits.wav", Wav { 1, 1440, 44100, 32, 23040, 23040 }.bytes(), nullptr, 4, 2 },
        { "32767 channels.wav", Wav { 1, 0x7fff, 44100, 16, 65534, 65534 }.bytes(), "channels of 16 bits make frames", 0, 0 },
        { "65535 channels, read as 4294967295.wav", Wav { 1, 0xffff, 44100, 16, 64, 64 }.bytes(), "4294967295 channels", 0, 0 },
        { "no channels.wav", Wav { 1, 0, 44100, 16, 64, 64 }.bytes(), "", 0, 0, false },
        { "12-bit samples.wav", Wav { 1, 1, 44100, 12, 100, 100 }.bytes(), "12-bit samples", 0, 0 },
        { "16-bit floating point.wav", Wav { 3, 1, 44100, 16, 100, 100 }.bytes(), "16-bit floating-point", 0, 0 },
        { "zero rate.wav", Wav { 1, 1, 0, 16, 100, 100 }.bytes(), "", 0, 0, false },
        { "negative rate.wav", Wav { 1, 1, 0xffffffff, 16, 100, 100 }.bytes(), "", 0, 0, false },
        { "million frames in 100 bytes.wav", Wav { 1, 1, 44100, 16, 2000000, 100 }.bytes(), "ends before", 0, 0 },
        { "16777216 frames.wav", Wav { 1, 2, 44100, 16, 67108864, 400 }.bytes(), "at most 8388608", 0, 0 },
        { "data cut short.wav", Wav { 1, 1, 44100, 16, 2000, 1990 }.bytes(), "ends before", 0, 0, true, true },
        { "no data chunk.wav", Wav { 1, 1, 44100, 16, 0, 0, false }.bytes(), "", 0, 0, false },
        { "empty data chunk.wav", Wav { 1, 1, 44100, 16, 0, 0 }.bytes(), "holds no audio", 0, 0 },
        { "stereo.wav", Wav { 1, 2, 48000, 16, 4000, 4000 }.bytes(), nullptr, 1000, 2 },
        // The readers' own header parse would divide the byte rate by the rate, name more
        // channels than it has names for, or size an allocation by a chunk's length: such
        // files never reach them. Metadata chunks never reach them either, whatever they say.
        { "rate -1 and byte rate -2^31.wav", Wav { 1, 1, 0xffffffff, 100, 100, 100, true, 0x80000000 }.bytes(), "", 0, 0, false },
        { "extensible, 129 channels.wav", Wav { 0xfffe, 129, 44100, 8, 129, 129 }.bytes(), "", 0, 0, false },
        { "extensible, 128 channels.wav", Wav { 0xfffe, 128, 44100, 8, 256, 256 }.bytes(), nullptr, 2, 2 },
        { "bext chunk of 4 GB.wav", Wav { 1, 1, 44100, 16, 200, 200, true, 0, chunk("bext", 0xfffffff0, false) }.bytes(), "", 0, 0, false },
        { "65535 markers in 16 bytes.aif", Aiff { 1, 100, 16, 44100.0, 200, 200, false, markers(0xffff) }.bytes(), nullptr, 100, 1 },
        { "category chunk of 1 byte.aif", Aiff { 1, 100, 16, 44100.0, 200, 200, false, chunk("cate", 1, true, 2) }.bytes(), nullptr, 100, 1 },
        { "LIST chunk past the sound.wav", appended(Wav { 1, 1, 44100, 16, 200, 200 }.bytes(), chunk("LIST", 0xfffffff0, false)), nullptr, 100, 1 },
        { "INST chunk of 4 GB.aif", Aiff { 1, 100, 16, 44100.0, 200, 200, false, chunk("INST", 0xfffffff0, true) }.bytes(), "", 0, 0, false },
        { "1441 channels of 32 bits.aif", Aiff { 1441, 4, 32, 44100.0, 23056, 23056 }.bytes(), "make frames of 5764 bytes", 0, 0 },
        { "0-bit sound before its format.aif", Aiff { 1, 100, 0, 44100.0, 200, 200, true }.bytes(), "", 0, 0, false },
        { "negative frame count.aif", Aiff { 1, -5, 16, 44100.0, 200, 200 }.bytes(), "holds no audio", 0, 0 },
        { "sound past the end.aif", Aiff { 1, 50000, 16, 44100.0, 100000, 100 }.bytes(), "ends before", 0, 0 },
        { "sound cut short.aif", Aiff { 1, 1000, 16, 44100.0, 2000, 1990 }.bytes(), "ends before", 0, 0, true, true },
        { "zero rate.aif", Aiff { 1, 100, 16, 0.0, 200, 200 }.bytes(), "", 0, 0, false },
        { "stereo 24-bit.aif", Aiff { 2, 500, 24, 44100.0, 3000, 3000 }.bytes(), nullptr, 500, 2 },
        { "x.wav", {}, "", 0, 0, false, false, Made::namedPipe },
        { "dev.wav", {}, "", 0, 0, false, false, Made::linkToDevice },
        { "d.wav", {}, "", 0, 0, false, false, Made::folder },
        { "s.wav", {}, "", 0, 0, false, false, Made::socket },
        { "2^20 empty chunks before the sound.wav", Wav { 1, 1, 44100, 16, 200, 200, true, 0, emptyChunks("JUNK", millionChunks) }.bytes(), "", 0, 0, false },
        { "2^20 empty chunks before the sound.aif", Aiff { 1, 100, 16, 44100.0, 200, 200, false, emptyChunks("APPL", millionChunks) }.bytes(), "", 0, 0, false },
        { "1000 empty chunks before the sound.wav", Wav { 1, 1, 44100, 16, 200, 200, true, 0, emptyChunks("JUNK", 1000) }.bytes(), nullptr, 100, 1 },
        { "1000 empty chunks before the sound.aif", Aiff { 1, 100, 16, 44100.0, 200, 200, false, emptyChunks("APPL", 1000) }.bytes(), nullptr, 100, 1 },
    };
    for (const auto& c : cases)
    {
        view().filesDropped(shown, 1, 1);
        finishReading();
        ASSERT_EQ(waveform(0).sampleCount, 3000u);
        const auto files = make(c.name, c.bytes, c.made);
        std::optional<PipeWatchdog> watchdog;
        if (c.made == Made::namedPipe)
            watchdog.emplace(juce::File(files[0]));
        const bool interested = view().isInterestedInFileDrag(files);
        EXPECT_EQ(interested, c.opens && (c.refusal == nullptr || c.refusedOnRead)) << c.name;
        if (interested)
        {
            view().fileDragEnter(files, 1, 1);
            view().fileDragMove(files, 2, 2);
        }
        loader().refusal = {};
        view().filesDropped(files, 1, 1);
        finishReading();
        if (watchdog)
        {
            EXPECT_FALSE(watchdog->steppedIn) << c.name << ": the drag waited for a writer";
            watchdog.reset();
        }
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE(loader().refusal.isEmpty()) << c.name << ": " << loader().refusal;
            EXPECT_EQ(waveform(0).sampleCount, c.frames) << c.name;
            EXPECT_EQ(waveform(1).sampleCount, c.channels == 2 ? c.frames : 0u) << c.name;
            continue;
        }
        EXPECT_EQ(waveform(0).sampleCount, 3000u) << c.name;
        EXPECT_EQ(loader().sample.getNumSamples(), 3000) << c.name;
        if (c.opens)
            EXPECT_TRUE(loader().refusal.contains(c.refusal)) << c.name << ": " << loader().refusal;
        else
            EXPECT_TRUE(loader().refusal.isEmpty()) << c.name << ": " << loader().refusal;
    }
}

// A file is read on another thread: while its read is held inside the file the editor keeps
// ticking and shows what it showed, and the sample appears on the tick after the read ends.
// A view that closes while a read is held does not wait for it; the read then ends without
// touching anything of the view.
TEST(SampleFileReadsThreaded, OffTheMessageThreadAndAbandonedWhenTheViewCloses)
{
    RangesProcessor processor { sampleSpecs() };
    std::vector<Parameter*> parameters;
    for (auto& r : processor.records)
        parameters.push_back(r.get());
    ParameterUI display { 99, "SampleDisplay", 0 };
    auto container = std::make_unique<SampleViewContainer>(&display, parameters, "SAMPLE");
    MetricsHost host;
    host.place(*container, { 0, 0, 400, 200 });
    container->attach(processor.state);
    auto& loader = *container->sampleLoader;
    auto& waveform = *container->sampleView->window->waveforms[0];

    // Several steps of reading: 16-bit mono, the pattern's sample i from bytes 2i and 2i + 1.
    constexpr int frames = 3 * SampleFileLoader::framesPerStep + 123;
    const auto file = Wav { 1, 1, 44100, 16, 2 * frames, 2 * frames }.bytes();
    auto expected = [&](int i) {
        const auto at = static_cast<std::size_t>(44 + 2 * i);
        return static_cast<float>(static_cast<std::int16_t>(file[at] | (file[at + 1] << 8))) / 32768.0f;
    };

    auto held = std::make_shared<Gate>();
    loader.readerDropped(gatedReader(file, held));
    ASSERT_TRUE(eventually(held->holding));
    for (int tick = 0; tick < 5; ++tick)
        container->refresh();
    EXPECT_TRUE(loader.isReading());
    EXPECT_EQ(waveform.sampleCount, 0u);
    held->opened.signal();
    for (int i = 0; i < 3000 && loader.isReading(); ++i)
    {
        container->refresh();
        juce::Thread::sleep(2);
    }
    EXPECT_FALSE(held->heldTooLong) << "the read was held on the message thread";
    ASSERT_EQ(waveform.sampleCount, static_cast<std::size_t>(frames));
    for (const int i : { 0, SampleFileLoader::framesPerStep - 1, SampleFileLoader::framesPerStep, frames - 1 })
        EXPECT_FLOAT_EQ(waveform.samples[i], expected(i)) << i;

    auto abandoned = std::make_shared<Gate>();
    loader.readerDropped(gatedReader(file, abandoned));
    ASSERT_TRUE(eventually(abandoned->holding));
    container.reset();
    EXPECT_FALSE(abandoned->heldTooLong) << "closing the view waited for the read";
    EXPECT_FALSE(abandoned->streamGone);
    abandoned->opened.signal();
    EXPECT_TRUE(eventually(abandoned->streamGone));
}
