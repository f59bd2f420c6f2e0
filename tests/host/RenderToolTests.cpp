// The render tool's handling of outside input: WAV files, Id=value arguments and the
// output path. Run against its units and against the built tool.
#include "HostFixture.h"

#include "render/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v low byte first, as WAV fields are little-endian: 0x4000 goes out as
// 0x00, 0x40.
void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v)
{
    // Low half first, then high half, so 0x3f000000 lands as 00 00 00 3f.
    put16(b, v & 0xffffu);
    put16(b, v >> 16);
}

// A byte at a time: GCC 12 takes a range insert into a vector this small for an overflow
// (-Wstringop-overflow), at -O2 and above.
void putId(Bytes& b, const char* id)
{
    // Reads exactly four characters, so id must hold at least four; no terminator is written.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(id[i]));
}

// Tests fill this by aggregate order (formatTag, channels, rate, bits, samples), so the field
// order is part of every case's meaning; the defaults are stereo 16-bit PCM at 48 kHz.
struct WavShape
{
    unsigned formatTag = 1;
    unsigned channels = 2;
    std::uint32_t rate = 48000;
    unsigned bits = 16;
    Bytes samples;                              // the data chunk's bytes as written
    std::optional<std::uint32_t> declaredData;  // data length the header claims, if not the real one
};

Bytes wav(const WavShape& s)
{
    Bytes b;
    putId(b, "RIFF");
    // 36 counts "WAVE" (4), the fmt chunk with its header (8 + 16) and the data chunk's header
    // (8). It always follows the real sample count, even when declaredData makes the data chunk
    // claim otherwise.
    put32(b, static_cast<std::uint32_t>(36 + s.samples.size()));
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16);
    put16(b, s.formatTag);
    put16(b, s.channels);
    put32(b, s.rate);
    // Byte rate and block align follow from the shape: 48000 Hz, 2 channels, 16 bits gives 192000
    // and 4. With 12 bits the block align is 2 * 12 / 8 = 3.
    put32(b, s.rate * s.channels * s.bits / 8);
    put16(b, s.channels * s.bits / 8);
    put16(b, s.bits);
    putId(b, "data");
    // Only the data chunk's own length is overridden, which is how the refusal cases declare more
    // audio than follows.
    put32(b, s.declaredData.value_or(static_cast<std::uint32_t>(s.samples.size())));
    b.insert(b.end(), s.samples.begin(), s.samples.end());
    return b;
}

// Stereo 16-bit frames: (0.5, -0.25), (-1, 0).
Bytes twoStereoFrames16()
{
    Bytes b;
    // Interleaved left, right per frame, so channel 0 reads 0.5, -1 and channel 1 reads -0.25, 0.
    for (unsigned v : { 0x4000u, 0xe000u, 0x8000u, 0x0000u })
        put16(b, v);
    return b;
}

// The header of a 4 GB file in 444 bytes.
Bytes claimsFourGigabytes()
{
    WavShape s;
    // 400 bytes of samples plus the 44-byte header give the 444 bytes, and 0xfffffff0 is
    // 4294967280, the figure the refusal messages quote.
    s.samples.assign(400, 0);
    s.declaredData = 0xfffffff0u;
    return wav(s);
}

Bytes truncatedWav()
{
    WavShape s;
    s.samples.assign(1000, 0);
    // The header claims 4000 bytes of audio where only 1000 follow.
    s.declaredData = 4000;
    return wav(s);
}
} // namespace

TEST(RenderWavReader, DecodesPcmAndFloat)
{
    const auto stereo = wav({ 1, 2, 44100, 16, twoStereoFrames16() });
    const auto pcm = vantor::wav::parse(stereo.data(), stereo.size());
    ASSERT_TRUE(pcm.ok()) << pcm.error;
    EXPECT_EQ(pcm.audio.sampleRate, 44100.0);
    // The parser hands back one vector per channel, de-interleaved.
    EXPECT_EQ(pcm.audio.channels, (std::vector<std::vector<float>> { { 0.5f, -1.0f }, { -0.25f, 0.0f } }));

    Bytes floats;
    for (std::uint32_t bits : { 0x3f000000u /* 0.5 */, 0xbf800000u /* -1 */ })
        put32(floats, bits);
    // Format tag 3 with 32 bits selects IEEE float samples, read as the raw bit patterns put32
    // wrote.
    const auto f = wav({ 3, 1, 96000, 32, floats });
    const auto mono = vantor::wav::parse(f.data(), f.size());
    ASSERT_TRUE(mono.ok()) << mono.error;
    EXPECT_EQ(mono.audio.channels, (std::vector<std::vector<float>> { { 0.5f, -1.0f } }));

    // Little-endian 24-bit: 0x800000 is -8388608, giving -1; 0x7fffff is 8388607/8388608, about
    // 1.2e-7 under 1, inside the tolerance below.
    Bytes b24 { 0x00, 0x00, 0x80, 0xff, 0xff, 0x7f }; // -1 and just below +1
    const auto w24 = wav({ 1, 1, 48000, 24, b24 });
    const auto r24 = vantor::wav::parse(w24.data(), w24.size());
    ASSERT_TRUE(r24.ok()) << r24.error;
    EXPECT_EQ(r24.audio.channels[0][0], -1.0f);
    EXPECT_NEAR(r24.audio.channels[0][1], 1.0f, 1.0e-6f);
}

struct BadWav
{
    const char* name;
    Bytes bytes;
    const char* reason;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadWav& row, std::ostream* os)
{
    *os << row.name;
}

class RenderWavRefusal : public ::testing::TestWithParam<BadWav>
{
};

TEST_P(RenderWavRefusal, RefusedWithReason)
{
    const auto& row = GetParam();
    const auto result = vantor::wav::parse(row.bytes.data(), row.bytes.size());
    EXPECT_FALSE(result.ok());
    // The reason only has to appear somewhere in the message.
    EXPECT_NE(result.error.find(row.reason), std::string::npos) << result.error;
    // A refusal carries no partial audio.
    EXPECT_TRUE(result.audio.channels.empty());
}

// HeaderCutShort stops at byte 40, inside the data chunk's 8-byte header at 36..43.
// PartialLastFrame gives 6 bytes against a 4-byte stereo frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderWavRefusal,
    ::testing::Values(
        BadWav { "ClaimsFourGigabytes", claimsFourGigabytes(), "declares 4294967280 bytes of audio but only 400 follow" },
        BadWav { "Truncated", truncatedWav(), "truncated" },
        BadWav { "PartialLastFrame", wav({ 1, 2, 48000, 16, Bytes(6, 0) }), "ends inside a frame" },
        BadWav { "HeaderCutShort", [] { auto b = wav({ 1, 2, 48000, 16, twoStereoFrames16() }); b.resize(40); return b; }(),
                 "chunk header" },
        BadWav { "NoAudio", wav({ 1, 2, 48000, 16, {} }), "holds no audio" },
        BadWav { "NotRiff", Bytes(64, 'x'), "not a RIFF WAV file" },
        BadWav { "ZeroChannels", wav({ 1, 0, 48000, 16, twoStereoFrames16() }), "0 channels" },
        BadWav { "OddBits", wav({ 1, 2, 48000, 12, twoStereoFrames16() }), "12 bits" },
        BadWav { "Compressed", wav({ 2, 2, 48000, 16, twoStereoFrames16() }), "neither PCM nor IEEE float" },
        BadWav { "NanSample", wav({ 3, 1, 48000, 32, { 0x00, 0x00, 0xc0, 0x7f } }), "NaN" },
        BadWav { "OversizedOtherChunk",
                 []
                 {
                     Bytes b;
                     putId(b, "RIFF");
                     put32(b, 100);
                     putId(b, "WAVE");
                     putId(b, "LIST");
                     // The RIFF header claims 100 bytes, yet the file ends right after this
                     // length; 0x7fffffff is the 2147483647 the message names.
                     put32(b, 0x7fffffff);
                     return b;
                 }(),
                 "'LIST' chunk declares 2147483647 bytes" }));

//==============================================================================
// Values refused by the tool's assignment parser, checked on the loaded module.
TEST(RenderAssignments, MalformedValuesAreRefusedNamingParameterAndForm)
{
    auto instance = vantor::hosttest::load();
    ASSERT_NE(instance, nullptr);
    auto* parameter = vantor::host::findParameter(*instance, "DryWet");
    ASSERT_NE(parameter, nullptr);
    // Each refused value must leave the parameter at this reading.
    const auto before = parameter->getValue();

    // The \x01 and 5 are split into two literals because a hex escape takes every hex digit that
    // follows; "\x015" would be a single character.
    for (const char* value : { "abc", "inf", "-inf", "nan", "1e999", "@0.5e", "@abc", "@", "5e", "50 % x1", "\x01" "5", "" })
    {
        const auto refusal = vantor::host::applyAssignment(*instance, juce::String("DryWet=") + value);
        EXPECT_TRUE(refusal.contains("DryWet") && refusal.contains("@ and a normalised number")) << value << ": " << refusal;
        EXPECT_EQ(parameter->getValue(), before) << value;
    }

    // Plain numbers, exponent form, choice text and the @ normalised form are all accepted, with
    // an empty string meaning success. The last sets DryWet's normalised value directly, hence
    // 0.25 below.
    for (const char* assignment : { "DryWet=50", "DryWet=1.5e1", "SidechainMode=External", "LimiterOnOff=1", "DryWet=@0.25" })
        EXPECT_EQ(vantor::host::applyAssignment(*instance, assignment), juce::String()) << assignment;
    EXPECT_EQ(parameter->getValue(), 0.25f);
}

//==============================================================================
// The built tool: each hostile input ends with a non-zero exit, a clear message and no
// output; an existing folder named as output stays as it was.
namespace
{
struct ToolRun
{
    // Stays -1 when the pipe cannot be made.
    int exitCode = -1;
    juce::String output;
};

// Arguments go to the tool as raw bytes (a juce::String would re-encode invalid UTF-8).
ToolRun runTool(const std::vector<std::string>& arguments)
{
    // The plugin is always passed first; the row's arguments follow.
    std::vector<std::string> command { VANTOR_RENDER_PATH, "--plugin", vantor::hosttest::bundle().getFullPathName().toStdString() };
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into command's strings, so command must stay alive until execv.
    for (auto& a : command)
        argv.push_back(a.data());
    // execv needs a null-terminated array.
    argv.push_back(nullptr);

    ToolRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    // In the child, stdout and stderr both go into the pipe; 127 reports an exec that failed.
    const auto pid = ::fork();
    if (pid == 0)
    {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    // Reads until end of file, which comes only once every write end is closed. That is why the
    // parent closed its own copy before this loop.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal death maps to 128 plus its number, so SIGSEGV (11) reads as 139; either way it is
    // non-zero.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = juce::String::fromUTF8(output.data(), static_cast<int>(output.size()));
    return run;
}

void writeBytes(const juce::File& file, const Bytes& bytes)
{
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
}
} // namespace

struct ToolRefusal
{
    const char* name;
    // Only the first {dir} in each argument is replaced.
    std::vector<const char*> arguments; // {dir}: the test's folder
    const char* message;
};

void PrintTo(const ToolRefusal& row, std::ostream* os)
{
    *os << row.name;
}

class RenderToolRefusal : public ::testing::TestWithParam<ToolRefusal>
{
};

TEST_P(RenderToolRefusal, ExitsNonZeroWithMessageAndNoOutput)
{
    const auto& row = GetParam();
    // Only a unique path is taken from the temporary file; the test makes it a folder, and the
    // holder removes it at the end.
    const juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE(folder.createDirectory());

    // Three files here plus the existing folder make the four entries counted at the end.
    writeBytes(folder.getChildFile("four-gigabytes.wav"), claimsFourGigabytes());
    writeBytes(folder.getChildFile("truncated.wav"), truncatedWav());
    writeBytes(folder.getChildFile("good.wav"), wav({ 1, 2, 48000, 16, Bytes(4 * 4800, 0) }));
    const auto existing = folder.getChildFile("existing");
    ASSERT_TRUE(existing.createDirectory());
    ASSERT_TRUE(existing.getChildFile("keep.txt").replaceWithText("kept"));

    std::vector<std::string> arguments;
    for (std::string argument : row.arguments)
    {
        if (const auto at = argument.find("{dir}"); at != std::string::npos)
            argument.replace(at, 5, folder.getFullPathName().toStdString());
        arguments.push_back(argument);
    }
    const auto run = runTool(arguments);

    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains(row.message)) << run.output;
    EXPECT_FALSE(folder.getChildFile("out.wav").exists());
    EXPECT_TRUE(existing.isDirectory());
    EXPECT_EQ(existing.getChildFile("keep.txt").loadFileAsString(), "kept");
    // Any fifth entry, an output or a leftover temporary file, breaks the count.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 4) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolRefusal,
    ::testing::Values(
        ToolRefusal { "WavClaimingFourGigabytes", { "--in", "{dir}/four-gigabytes.wav", "--out", "{dir}/out.wav" },
                      "declares 4294967280 bytes of audio" },
        ToolRefusal { "TruncatedWav", { "--in", "{dir}/truncated.wav", "--out", "{dir}/out.wav" }, "truncated" },
        ToolRefusal { "TruncatedSidechain", { "--in", "{dir}/good.wav", "--sidechain", "{dir}/truncated.wav", "--out", "{dir}/out.wav" },
                      "truncated" },
        ToolRefusal { "OutIsAFolder", { "--in", "{dir}/good.wav", "--out", "{dir}/existing" }, "is a folder" },
        ToolRefusal { "OutFolderMissing", { "--in", "{dir}/good.wav", "--out", "{dir}/missing/out.wav" }, "does not exist" },
        ToolRefusal { "ValueNotANumber", { "--in", "{dir}/good.wav", "--out", "{dir}/out.wav", "DryWet=abc" },
                      "'abc' is not a value for DryWet" },
        ToolRefusal { "ValueOverflows", { "--in", "{dir}/good.wav", "--out", "{dir}/out.wav", "DryWet=1e999" },
                      "'1e999' is not a value for DryWet" },
        ToolRefusal { "NormalisedCutShort", { "--in", "{dir}/good.wav", "--out", "{dir}/out.wav", "DryWet=@0.5e" },
                      "'@0.5e' is not a value for DryWet" },
        ToolRefusal { "ValueNotText", { "--in", "{dir}/good.wav", "--out", "{dir}/out.wav", "DryWet=\xff\xfe" },
                      "the value for DryWet is not text" }));

TEST(RenderTool, WritesOutputThroughTemporaryFileAndReplacesOnlyAFile)
{
    const juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE(folder.createDirectory());
    // 4 * 4800 bytes are 4800 stereo 16-bit frames, a tenth of a second at 48 kHz.
    writeBytes(folder.getChildFile("in.wav"), wav({ 1, 2, 48000, 16, Bytes(4 * 4800, 0) }));
    const auto out = folder.getChildFile("out.wav");
    // An older plain file stands at the output path so that replacing it is exercised.
    ASSERT_TRUE(out.replaceWithText("older file"));

    const auto run = runTool({ "--in", folder.getChildFile("in.wav").getFullPathName().toStdString(), "--out",
                               out.getFullPathName().toStdString(), "DryWet=50" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto written = vantor::wav::readFile(out.getFullPathName().toStdString());
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.audio.numFrames(), 4800u);
    // Only in.wav and out.wav remain, so no temporary file was left.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 2);
}
