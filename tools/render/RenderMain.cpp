// vantor_render: renders audio through a VST3 module, or times its processBlock.

#include "host/VantorHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/stat.h>

namespace
{
// Printed to stdout for --help, and to stderr after any argument error.
constexpr const char* usage =
    "usage: vantor_render [options] [Id=value ...]\n"
    "  --plugin PATH      .vst3 bundle (default ~/.vst3/Vantor Multiband Compressor.vst3)\n"
    "  --in FILE          input WAV: PCM or float, mono or stereo (default: 5 s of stereo pink noise with a 1 kHz burst)\n"
    "  --sidechain FILE   side-chain WAV, same sample rate as the input\n"
    "  --out FILE         output WAV, 24 bit, in an existing folder; never a folder itself\n"
    "                     (written only when rendering succeeded, through a temporary file)\n"
    "  --rate HZ          sample rate of the generated signal (default 48000)\n"
    "  --block N          block size, 1..8192 (default 512)\n"
    "  --no-latency-compensation  keep the plug-in's delay in the output\n"
    "  --benchmark        time processBlock: 48 kHz, block 512, 60 s pink noise, median of 3\n"
    "  Id=value           parameter: a number in its own units or one of its texts, parsed by\n"
    "                     the plug-in (e.g. DryWet=50, SidechainMode=External); Id=@0.25 sets a\n"
    "                     normalised value; Id may also be the parameter's name\n";

// An empty juce::File means the option was not given; run and parse compare against juce::File().
struct Options
{
    juce::File plugin = vantor::host::defaultBundle();
    juce::File in, sidechain, out;
    double rate = 48000.0;
    int block = 512;
    bool compensate = true;
    bool bench = false;
    juce::StringArray assignments;
};

// Exit codes: 1 by default, 3 for non-finite output, and 2 from main for argument errors.
int fail(const juce::String& message, int code = 1)
{
    std::cerr << "vantor_render: " << message << "\n";
    return code;
}

// Arguments are outside bytes: only valid UTF-8 becomes text. For Id=value the refusal
// names the parameter.
bool argumentText(const char* raw, int index, juce::String& text, juce::String& error)
{
    const auto length = static_cast<int>(std::strlen(raw));
    // Checks up to and including the terminating zero, so the whole argument must be valid UTF-8.
    if (juce::CharPointer_UTF8::isValidString(raw, length + 1))
    {
        text = juce::String::fromUTF8(raw, length);
        return true;
    }
    const char* eq = std::strchr(raw, '=');
    // When the part before '=' is valid and the argument does not start with '-', it is treated as
    // a parameter assignment whose value is bad, and the refusal names the trimmed id.
    if (eq != nullptr && raw[0] != '-' && juce::CharPointer_UTF8::isValidString(raw, static_cast<int>(eq - raw)))
        error = "the value for " + juce::String::fromUTF8(raw, static_cast<int>(eq - raw)).trim()
                + " is not text: give a number in its units, one of its texts or @ and a normalised number from 0 to 1";
    else
        error = "argument " + juce::String(index) + " is not valid UTF-8 text";
    return false;
}

// The output must be a file (new or replaced) in an existing folder: a folder, a device
// or a pipe is never replaced, and a missing folder is reported before any rendering.
juce::String outputProblem(const juce::File& out)
{
    const auto path = out.getFullPathName();
    struct stat info {};
    // Only refuses a path that exists and is not a regular file; a missing path goes on to the
    // folder check. stat follows links, so a link to a regular file passes.
    if (::stat(path.toRawUTF8(), &info) == 0 && !S_ISREG(info.st_mode))
        return "--out " + path + (S_ISDIR(info.st_mode) ? " is a folder" : " is not a regular file") + "; give a file name";
    const auto folder = out.getParentDirectory();
    if (!folder.isDirectory())
        return "--out: the folder " + folder.getFullPathName() + " does not exist";
    return {};
}

bool parse(int argc, char** argv, Options& o, juce::String& error)
{
    // Relative paths resolve against the working directory taken once here.
    auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 1; i < argc; ++i)
    {
        juce::String arg;
        if (!argumentText(argv[i], i, arg, error))
            return false;
        // Consumes the next argument. On failure it sets `error` and returns empty text, and the
        // check at the end of the iteration stops parsing before that text is used.
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return {};
            }
            ++i;
            juce::String text;
            // The result is not tested here because a failure fills `error`, which the end-of-loop
            // check reads.
            argumentText(argv[i], i, text, error);
            return text;
        };

        if (arg == "--help" || arg == "-h")
        {
            // "help" is a sentinel in `error`; main prints the usage and exits 0 for it.
            error = "help";
            return false;
        }
        if (arg == "--plugin")
            o.plugin = cwd.getChildFile(value());
        else if (arg == "--in")
            o.in = cwd.getChildFile(value());
        else if (arg == "--sidechain")
            o.sidechain = cwd.getChildFile(value());
        else if (arg == "--out")
            o.out = cwd.getChildFile(value());
        else if (arg == "--rate")
        {
            const auto v = value();
            // getDoubleValue is lenient, so the character check also refuses signs, exponents and
            // suffixes: "-44100", "1e5" and "48k" are all refused. "4.8.0" parses as 4.8 and fails
            // the range check.
            o.rate = v.getDoubleValue();
            if (!v.containsOnly("0123456789.") || o.rate < 8000.0 || o.rate > 384000.0)
                error = "--rate must be between 8000 and 384000";
        }
        else if (arg == "--block")
        {
            const auto v = value();
            o.block = v.getIntValue();
            // The digit-only check refuses forms such as "0x200" or "+512" that getIntValue might
            // partly read.
            if (!v.containsOnly("0123456789") || o.block < 1 || o.block > 8192)
                error = "--block must be between 1 and 8192";
        }
        else if (arg == "--no-latency-compensation")
            o.compensate = false;
        else if (arg == "--benchmark")
            o.bench = true;
        else if (arg.containsChar('=') && !arg.startsWith("-"))
            o.assignments.add(arg);
        else
            error = "unknown argument '" + arg + "'";

        if (error.isNotEmpty())
            return false;
    }
    // Done after all arguments because options may come in any order; the files are compared by
    // their full paths.
    if (o.out != juce::File() && (o.out == o.in || o.out == o.sidechain))
    {
        error = "--out must not overwrite an input file";
        return false;
    }
    if (o.out != juce::File())
        error = outputProblem(o.out);
    return error.isEmpty();
}

juce::String dbText(double db)
{
    // -199 and below covers toDb's -200 floor.
    return db <= -199.0 ? juce::String("-inf") : juce::String(db, 2);
}

int run(const Options& o)
{
    // The benchmark fixes 48 kHz and a block of 512, ignoring --rate, --block and any input files.
    const auto rate = o.bench ? 48000.0 : o.rate;
    const auto block = o.bench ? 512 : o.block;

    juce::AudioBuffer<float> input, side;
    // Starts as the generated signal's rate; --in replaces it with the file's rate, and the
    // plug-in is then prepared at that rate.
    double inputRate = rate;
    if (!o.bench && o.in != juce::File())
    {
        juce::String error;
        input = vantor::host::readAudio(o.in, inputRate, error);
        if (error.isNotEmpty())
            return fail(error);
    }
    if (!o.bench && o.sidechain != juce::File())
    {
        juce::String error;
        double sideRate = 0.0;
        side = vantor::host::readAudio(o.sidechain, sideRate, error);
        if (error.isNotEmpty())
            return fail(error);
        // Without --in, the side-chain must match --rate.
        if (!juce::approximatelyEqual(sideRate, inputRate))
            return fail("side-chain rate " + juce::String(sideRate) + " Hz differs from the input's " + juce::String(inputRate) + " Hz");
    }

    juce::String error;
    auto instance = vantor::host::loadVst3(o.plugin, inputRate, block, error);
    if (instance == nullptr)
        return fail(error);

    // The side-chain is enabled whenever the plug-in has one, even without --side-chain; render
    // then gets no side-chain buffer.
    const auto hasSidechain = vantor::host::sidechainBusIndex(*instance) > 0;
    if (hasSidechain && !vantor::host::setSidechainEnabled(*instance, true))
        return fail("the plug-in refused to enable its side-chain input");
    if (!hasSidechain && side.getNumChannels() > 0)
        return fail("the plug-in has no side-chain input for " + o.sidechain.getFileName());

    // Assignments are applied before prepareToPlay, and the first refusal ends the run.
    for (const auto& assignment : o.assignments)
    {
        const auto refusal = vantor::host::applyAssignment(*instance, assignment);
        if (refusal.isNotEmpty())
            return fail(refusal);
    }

    // setSidechainEnabled and the assignments above must precede this call; settleLatency must
    // follow it.
    instance->prepareToPlay(inputRate, block);
    vantor::host::settleLatency(*instance, block);

    const auto description = instance->getPluginDescription();
    std::cout << "plug-in:    " << description.name << " " << description.version << " (" << description.manufacturerName << ")\n"
              << "sample rate " << inputRate << " Hz, block " << block << (hasSidechain ? ", side-chain enabled" : "") << "\n";
    for (const auto& assignment : o.assignments)
    {
        auto* p = vantor::host::findParameter(*instance, assignment.upToFirstOccurrenceOf("=", false, false).trim());
        std::cout << "parameter:  " << p->getName(64) << " = " << p->getCurrentValueAsText() << "\n";
    }
    // Printed after settleLatency, so a latency changed inside processBlock is shown.
    std::cout << "latency:    " << instance->getLatencySamples() << " samples\n";

    if (o.bench)
    {
        // 60 s at 48 kHz gives 2,880,000 stereo frames.
        const auto noise = vantor::host::pinkNoise(static_cast<int>(60.0 * rate));
        auto runs = vantor::host::benchmark(*instance, noise, block, 60.0, 3);
        // Sorting makes runs[1] the median of the three runs.
        std::sort(runs.begin(), runs.end());
        std::cout << "benchmark:  processBlock, 48000 Hz, block 512, 60 s stereo pink noise, 3 runs\n";
        std::cout << "runs (ns per stereo frame): " << juce::String(runs[0], 2) << " " << juce::String(runs[1], 2) << " " << juce::String(runs[2], 2) << "\n";
        std::cout << "median:     " << juce::String(runs[1], 2) << " ns per stereo frame ("
                  << juce::String(runs[1] * 48000.0 / 1.0e7, 3) << "% of one core in real time)\n";
        instance->releaseResources();
        return 0;
    }

    if (input.getNumChannels() == 0)
        input = vantor::host::testSignal(inputRate, 5.0);

    const auto output = vantor::host::render(*instance, input, side.getNumChannels() > 0 ? &side : nullptr, block, o.compensate);
    // Released before measuring; the output is a separate buffer and does not depend on the
    // instance.
    instance->releaseResources();

    const auto in = vantor::host::measure(input);
    const auto outLevels = vantor::host::measure(output);
    std::cout << "input:      peak " << dbText(in.peakDb) << " dBFS, RMS " << dbText(in.rmsDb) << " dBFS, "
              << input.getNumSamples() << " samples\n"
              << "output:     peak " << dbText(outLevels.peakDb) << " dBFS, RMS " << dbText(outLevels.rmsDb) << " dBFS"
              << (o.compensate ? ", latency compensated" : "") << "\n";

    const auto health = vantor::host::inspect(output);
    // Denormals are counted by inspect but only non-finite samples stop the run, with exit code 3
    // and no file written.
    if (health.nonFinite > 0)
        return fail(juce::String(health.nonFinite) + " output samples are NaN or infinite; nothing written", 3);

    if (o.out != juce::File())
    {
        // Writing happens only after rendering and the health check have passed.
        const auto problem = vantor::host::writeWav(o.out, output, inputRate);
        if (problem.isNotEmpty())
            return fail(problem);
        std::cout << "written:    " << o.out.getFullPathName() << "\n";
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    juce::String error;
    if (!parse(argc, argv, options, error))
    {
        if (error == "help")
        {
            std::cout << usage;
            return 0;
        }
        std::cerr << "vantor_render: " << error << "\n" << usage;
        return 2;
    }

    // JUCE starts only after parsing succeeds, and it stays alive for the whole of run, including
    // loadVst3 and the rendering.
    juce::ScopedJuceInitialiser_GUI juce;
    return run(options);
}
