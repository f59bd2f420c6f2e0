// Renders the three-band compressor's kernel for a fixed table of cases and writes each
// output as raw float32 (interleaved stereo) with the latency and, per host block, every
// display value and meter; or compares two such directories. Built against the engine of
// two commits (scripts/compare-sound.sh), it shows whether a change altered the sound.
//
//   engine_render render DIR
//   engine_render compare OLD_DIR NEW_DIR
//
// Only the kernel's long-standing interface is used, so the file builds against older trees.
#include "engine/dsp/multiband/MultibandCompressorDSPKernel.h"
#include "engine/parameters/MultibandCompressorParameterList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;
// Sample rate given to the kernel and used to time the test signal and the sweep; every position
// below counts in frames at this rate.
constexpr double kRate = 48000.0;
// Frames per channel; the test signal splits it into four quarters of 24000 frames, 0.5 s each.
constexpr int kLength = 96000; // 2 s
constexpr double kPi = 3.14159265358979323846;

// One parameter value set before the render starts, with a ramp length of 0.
struct Setting
{
    std::int32_t index;
    float value;
};

// A change during the render: at `at` samples, ramp `index` to `value` over `samples`.
struct Move
{
    int at;
    std::int32_t index;
    float value;
    std::uint64_t samples;
};

// One rendered configuration. Its name also names its three output files, and `block` is the host
// block length in frames.
struct Case
{
    std::string name;
    std::vector<Setting> settings;
    std::vector<Move> moves;
    int block = 512;
    bool ramps = false; // compared against the looser limit
};

// Stereo test signal: pink noise, a sine sweep, drum-like bursts, then silence (0.5 s each).
std::vector<float> testSignal(std::uint64_t seed)
{
    // Interleaved stereo and zero-filled, so the last quarter, which is never written, stays
    // silent.
    std::vector<float> x(2 * kLength, 0.0f);
    std::uint64_t state = seed;
    // One generator state is shared by both channels and by the burst noise, so the right channel
    // continues the sequence where the left stopped and the two channels differ. The same seed
    // always gives the same signal.
    const auto white = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 24 bits of the state (0..16777215) divided by 2^23 give 0..2, and subtracting
        // one gives white noise in [-1, 1).
        return static_cast<float>(static_cast<double>(state >> 40) / 8388608.0 - 1.0);
    };
    const int quarter = kLength / 4;
    for (int c = 0; c < 2; ++c)
    {
        // Filter states of the pink noise, reset for each channel.
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (int i = 0; i < quarter; ++i)
        {
            const float w = white();
            // Six one-pole filters of the white noise, summed with a direct share of it below;
            // 0.06 scales the sum down.
            b0 = 0.99886f * b0 + w * 0.0555179f;
            b1 = 0.99332f * b1 + w * 0.0750759f;
            b2 = 0.96900f * b2 + w * 0.1538520f;
            b3 = 0.86650f * b3 + w * 0.3104856f;
            b4 = 0.55000f * b4 + w * 0.5329522f;
            b5 = -0.7616f * b5 - w * 0.0168980f;
            x[2 * i + c] = 0.06f * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f);
            // b6 is updated after it is used, so each sample adds the previous sample's white
            // value times 0.115926.
            b6 = w * 0.115926f;
        }
        for (int i = 0; i < quarter; ++i) // 20 Hz .. 20 kHz, logarithmic
        {
            const double t = static_cast<double>(i) / kRate;
            const double span = static_cast<double>(quarter) / kRate;
            // The instantaneous frequency 20·e^(k·t) reaches 20·1000 = 20 kHz at t = span (0.5 s),
            // and the phase is its integral, 2π·20·(e^(k·t) − 1)/k.
            const double k = std::log(1000.0) / span;
            const double phase = 2.0 * kPi * 20.0 * (std::exp(k * t) - 1.0) / k;
            // Half amplitude; the right channel's phase is offset by one radian (c = 1), so the
            // channels are not identical.
            x[2 * (quarter + i) + c] = static_cast<float>(0.5 * std::sin(phase + c));
        }
        for (int i = 0; i < quarter; ++i) // a burst every 125 ms, decaying over about 30 ms
        {
            // 6000 frames is 125 ms at 48 kHz, and the envelope's time constant of 1500 frames is
            // 31.25 ms. Each burst is a 60 Hz tone plus noise.
            const int inBurst = i % 6000;
            const double envelope = std::exp(-static_cast<double>(inBurst) / 1500.0);
            const double body = std::sin(2.0 * kPi * 60.0 * inBurst / kRate);
            x[2 * (2 * quarter + i) + c] = static_cast<float>(envelope * (0.7 * body + 0.5 * white()));
        }
    }
    return x;
}

std::vector<Case> cases()
{
    // Base indices of the three bands; band parameters below are addressed as base plus offset.
    const std::int32_t low = Index::lowBandBase, mid = Index::midBandBase, high = Index::highBandBase;
    // The product benchmark's settings, starting point of every case.
    std::vector<Setting> base { { Index::lowBandFrequency, 200 }, { Index::highBandFrequency, 2000 },
                                { Index::lookAhead, 1 } };
    // The same six compressor settings are added for each band at its own base.
    for (const std::int32_t b : { low, mid, high })
        for (const Setting s : { Setting { Index::aboveThresholdOffset, -30 }, Setting { Index::aboveRatioOffset, 4 },
                                 Setting { Index::attackOffset, 10 }, Setting { Index::releaseOffset, 100 },
                                 Setting { Index::belowThresholdOffset, -50 }, Setting { Index::belowRatioOffset, 1.5f } })
            base.push_back({ b + s.index, s.value });
    // Copies the base settings and appends the case's extras. In render the extras are set after
    // the base, so they come last for any index both name, such as lookAhead.
    const auto with = [&base](std::vector<Setting> extra) {
        auto all = base;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Sidechain state is set on for three consecutive indices, starting at lowBandSidechainState.
    const std::vector<Setting> bandsFromSidechain { { Index::lowBandSidechainState, 1 },
                                                    { Index::lowBandSidechainState + 1, 1 },
                                                    { Index::lowBandSidechainState + 2, 1 } };
    std::vector<Case> list;
    // Look-ahead indices 0, 1 and 2, named lookahead0 to lookahead2.
    for (int lookAhead = 0; lookAhead < 3; ++lookAhead)
        list.push_back({ "lookahead" + std::to_string(lookAhead), with({ { Index::lookAhead, float(lookAhead) } }) });
    // Every sidechain mode 0..2, each with both sidechain filters off and then on: six cases.
    for (int mode = 0; mode < 3; ++mode)
        for (int filters = 0; filters < 2; ++filters)
        {
            auto s = with(bandsFromSidechain);
            s.push_back({ Index::sidechainMode, float(mode) });
            s.push_back({ Index::sidechainHighPassState, float(filters) });
            s.push_back({ Index::sidechainLowPassState, float(filters) });
            s.push_back({ Index::sidechainHighPassFrequency, 60 });
            s.push_back({ Index::sidechainLowPassFrequency, 10000 });
            list.push_back({ "sidechain" + std::to_string(mode) + "_filters" + std::to_string(filters), s });
        }
    list.push_back({ "sidechain_listen", with({ { Index::sidechainMode, 2 }, { Index::sidechainListen, 1 },
                                                 { Index::sidechainHighPassState, 1 }, { Index::sidechainGain, 6 } }) });
    list.push_back({ "sidechain_one_band", with({ { Index::sidechainMode, 2 }, { Index::lowBandSidechainState + 1, 1 } }) });
    list.push_back({ "mute_mid", with({ { mid + Index::muteOffset, 1 } }) });
    list.push_back({ "solo_low", with({ { low + Index::soloOffset, 1 } }) });
    list.push_back({ "band_off_high", with({ { high + Index::compressorStateOffset, 0 } }) });
    for (const int limiter : { 0, 1 })
        list.push_back({ "limiter" + std::to_string(limiter), with({ { Index::limiterOnOff, float(limiter) },
                                                                     { Index::outputGain, 12 } }) });
    for (const int mix : { 0, 40, 100 })
        list.push_back({ "drywet" + std::to_string(mix), with({ { Index::dryWet, float(mix) } }) });
    list.push_back({ "gain_input", with({ { Index::inputGain, 6 } }) });
    list.push_back({ "gain_dry", with({ { Index::dryGain, -9 }, { Index::dryWet, 40 } }) });
    list.push_back({ "gain_bands", with({ { mid + Index::bandInputOffset, 4 }, { high + Index::bandOutputOffset, -5 } }) });
    list.push_back({ "gains", with({ { Index::inputGain, 6 }, { Index::dryGain, -9 }, { Index::outputGain, 3 },
                                     { Index::dryWet, 40 }, { mid + Index::bandInputOffset, 4 },
                                     { high + Index::bandOutputOffset, -5 } }) });
    list.push_back({ "factors_expander", with({ { Index::attackFactor, 20 }, { Index::releaseFactor, -30 },
                                                { Index::belowCompressorAttackExpander, 1 }, { Index::knee, 6 } }) });
    // The same configuration at block lengths 1, 32, 1000 and 4096. With 4096, the last block is
    // 96000 − 23·4096 = 1792 frames.
    for (const int block : { 1, 32, 1000, 4096 })
    {
        Case c { "block" + std::to_string(block), with({ { Index::sidechainMode, 2 }, { Index::sidechainHighPassState, 1 },
                                                         { Index::sidechainLowPassState, 1 }, { Index::limiterOnOff, 1 },
                                                         { Index::dryWet, 40 } }) };
        c.block = block;
        list.push_back(c);
    }

    // Each gain over its full range, up and back, in 20 ms and in 250 ms, at a 40 % mix so the
    // dry path counts too.
    const std::pair<const char*, std::int32_t> gains[] = {
        { "input", Index::inputGain },   { "output", Index::outputGain },
        { "dry", Index::dryGain },       { "sidechain", Index::sidechainGain },
        { "low_in", low + Index::bandInputOffset },  { "mid_out", mid + Index::bandOutputOffset },
        { "high_in", high + Index::bandInputOffset },
    };
    for (const auto& [name, index] : gains)
    {
        // Start (lo) and peak (hi) of each ramp: −24..36 for the sidechain gain, −36..36 for
        // indices at or below dryGain in the enumeration, and −24..24 for the rest.
        const float lo = index == Index::sidechainGain ? -24.0f : (index <= Index::dryGain ? -36.0f : -24.0f);
        const float hi = index == Index::sidechainGain ? 36.0f : (index <= Index::dryGain ? 36.0f : 24.0f);
        // 960 frames is 20 ms and 12000 frames is 250 ms at 48 kHz.
        for (const std::uint64_t samples : { std::uint64_t(960), std::uint64_t(12000) })
        {
            // The gain starts at lo, ramps to hi at frame 12000, back to lo at 36000 and to 0 at
            // 60000. Even the 12000-frame ramps end by frame 72000, where the silent quarter
            // begins.
            Case c { std::string("ramp_") + name + "_" + std::to_string(samples),
                     with({ { Index::dryWet, 40 }, { Index::sidechainMode, 2 }, { Index::sidechainHighPassState, 1 },
                            { Index::limiterOnOff, 1 }, { index, lo } }),
                     { { 12000, index, hi, samples }, { 36000, index, lo, samples }, { 60000, index, 0, samples } } };
            c.ramps = true;
            list.push_back(c);
        }
    }
    // The dry path heard again after a full wet mix, and leaving equal gains.
    for (const std::uint64_t samples : { std::uint64_t(960), std::uint64_t(12000) })
    {
        // Fully wet with input −20 and output +20; the mix then falls to 40 at frame 30000 and
        // returns to 100 at 60000.
        Case mix { "ramp_mix_" + std::to_string(samples),
                   with({ { Index::inputGain, -20 }, { Index::outputGain, 20 }, { Index::dryWet, 100 } }),
                   { { 30000, Index::dryWet, 40, samples }, { 60000, Index::dryWet, 100, samples } } };
        mix.ramps = true;
        list.push_back(mix);
        // From the base's gains, the dry gain ramps to −12 at frame 30000, then the input gain
        // ramps to −12 at 50000.
        Case dry { "ramp_dry_from_equal_" + std::to_string(samples), with({ { Index::dryWet, 40 } }),
                   { { 30000, Index::dryGain, -12, samples }, { 50000, Index::inputGain, -12, samples } } };
        dry.ramps = true;
        list.push_back(dry);
    }
    return list;
}

// Output of one case. `audio` keeps the test signal's interleaved layout, and `display` holds
// slotCount × 6 values for each host block, in block order.
struct Render
{
    std::vector<float> audio;   // interleaved stereo
    std::vector<float> display; // per block: every display value and meter
    int latency = 0;
};

Render render(const Case& c)
{
    MultibandCompressorDSPKernel kernel;
    kernel.sampleRate = kRate;
    kernel.channelCount = 2;
    kernel.minimumRampLength = DSPKernel::minimumRampLengthFor(kRate);
    kernel.displayEnabled = true;
    for (const Setting& s : c.settings)
        kernel.setParameter(s.index, s.value, 0);
    kernel.settleParameterRamps();
    kernel.prepare();

    // Different seeds give the main and sidechain buses different signals of the same shape.
    const auto main = testSignal(1);
    const auto side = testSignal(2);
    // The kernel takes one row per channel, so the interleaved signals are split.
    std::vector<float> in[2], sc[2], out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        in[ch].resize(kLength);
        sc[ch].resize(kLength);
        out[ch].assign(kLength, 0.0f);
        for (int i = 0; i < kLength; ++i)
        {
            in[ch][static_cast<std::size_t>(i)] = main[static_cast<std::size_t>(2 * i + ch)];
            sc[ch][static_cast<std::size_t>(i)] = side[static_cast<std::size_t>(2 * i + ch)];
        }
    }
    Render r;
    // Read after prepare, with the case's look-ahead already set; compare fails a case whose
    // latency differs.
    r.latency = kernel.getLatencySamples();
    std::size_t nextMove = 0;
    for (int start = 0; start < kLength; start += c.block)
    {
        // Moves take effect only at block starts. With the default 512-frame block, a move at
        // frame 12000 is applied at the first start at or past it, 24·512 = 12288; with block 4096
        // it is also 12288 (3·4096), and with block 1000 it is exactly 12000.
        while (nextMove < c.moves.size() && c.moves[nextMove].at <= start)
        {
            const Move& m = c.moves[nextMove++];
            kernel.setParameter(m.index, m.value, m.samples);
        }
        // The last block is short when kLength is not a multiple of the block length.
        const int n = std::min(c.block, kLength - start);
        // In place, as hosts do: the output starts as a copy of the input.
        std::copy_n(in[0].data() + start, n, out[0].data() + start);
        std::copy_n(in[1].data() + start, n, out[1].data() + start);
        // Both tables point at the start of the whole rows, and the block's start is passed to
        // process. The main input and the output share the out rows, and the second input bus
        // carries the sidechain signal.
        kernel.inputBusTables = { { out[0].data(), out[1].data() }, { sc[0].data(), sc[1].data() } };
        kernel.outputBusTables = { { out[0].data(), out[1].data() } };
        kernel.process(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(start), 0);
        // Read after every block, so the display file's size depends on the block length: block 1
        // gives 96000 sets of values, block 512 gives 188.
        for (std::size_t index = 0; index < static_cast<std::size_t>(Index::slotCount); ++index)
            for (std::size_t offset = 0; offset < 6; ++offset)
                r.display.push_back(kernel.readUiValue(index, offset));
    }
    // Interleaved again, to match the test signal's layout.
    r.audio.resize(2 * kLength);
    for (int i = 0; i < kLength; ++i)
        for (int ch = 0; ch < 2; ++ch)
            r.audio[static_cast<std::size_t>(2 * i + ch)] = out[ch][static_cast<std::size_t>(i)];
    return r;
}

template <typename T>
void writeFile(const std::string& path, const std::vector<T>& data)
{
    // Raw bytes in the machine's byte order with no header, so readFile must see the same float
    // layout.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(T)));
}

std::vector<float> readFile(const std::string& path)
{
    // Opened at the end so that tellg gives the file size.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    // A missing file reads as empty; for the audio file, compare reports that as missing.
    if (! f)
        return {};
    const auto size = static_cast<std::size_t>(f.tellg());
    // Rounded down to whole floats: a 10-byte file gives two floats.
    std::vector<float> data(size / sizeof(float));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(float)));
    return data;
}

// A zero or negative ratio maps to −400 dB, the floor used for "no difference".
double toDb(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -400.0; }

int compare(const std::string& oldDir, const std::string& newDir)
{
    // Largest allowed difference relative to the output's peak: −100 dB for steady cases and −60
    // dB for cases with moves.
    constexpr double steadyLimitDb = -100.0;
    constexpr double rampLimitDb = -60.0;
    bool ok = true;
    double worstSteady = -400.0, worstRamp = -400.0;
    std::printf("%-24s %6s %12s %12s %10s %s\n", "case", "block", "peak dBFS", "diff dB rel", "display", "");
    // Case names come from this build's table, so both directories are read by the names the
    // comparing build knows.
    for (const Case& c : cases())
    {
        const auto a = readFile(oldDir + "/" + c.name + ".f32");
        const auto b = readFile(newDir + "/" + c.name + ".f32");
        const auto da = readFile(oldDir + "/" + c.name + ".display.f32");
        const auto db = readFile(newDir + "/" + c.name + ".display.f32");
        const auto la = readFile(oldDir + "/" + c.name + ".latency.f32");
        const auto lb = readFile(newDir + "/" + c.name + ".latency.f32");
        // Any one of these fails the case without measuring it: no old audio, audio or display of
        // different lengths, or latency files that differ, including when only one exists.
        if (a.empty() || a.size() != b.size() || da.size() != db.size() || la != lb)
        {
            std::printf("%-24s missing, different length or different latency\n", c.name.c_str());
            ok = false;
            continue;
        }
        // Peak of the old output and largest sample difference, both taken over every interleaved
        // sample.
        double peak = 0.0, diff = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            peak = std::max(peak, std::fabs(double(a[i])));
            diff = std::max(diff, std::fabs(double(a[i]) - double(b[i])));
        }
        double displayDiff = 0.0;
        for (std::size_t i = 0; i < da.size(); ++i)
            displayDiff = std::max(displayDiff, std::fabs(double(da[i]) - double(db[i])));
        // Peak 0.5 with a difference of 5e−6 gives a ratio of 1e−5, or −100 dB, just within the
        // steady limit. Silent old output with any difference counts as 0 dB and fails.
        const double relative = peak > 0.0 ? toDb(diff / peak) : (diff > 0.0 ? 0.0 : -400.0);
        const double limit = c.ramps ? rampLimitDb : steadyLimitDb;
        (c.ramps ? worstRamp : worstSteady) = std::max(c.ramps ? worstRamp : worstSteady, relative);
        // Display values and meters (dB or normalised) may move by float rounding only.
        const bool caseOk = relative <= limit && displayDiff <= (c.ramps ? 1e-2 : 1e-3);
        // One failing case fails the whole comparison, but every case is still printed.
        ok = ok && caseOk;
        std::printf("%-24s %6d %12.1f %12.1f %10.2g %s\n", c.name.c_str(), c.block, toDb(peak), relative, displayDiff,
                    caseOk ? "" : "OVER THE LIMIT");
    }
    std::printf("largest difference: steady %.1f dB (limit %.0f), while ramping %.1f dB (limit %.0f), relative to the "
                "output's peak\n",
                worstSteady, steadyLimitDb, worstRamp, rampLimitDb);
    // Exit status is 0 when every case passed and 1 otherwise; main returns 2 for bad arguments.
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // With no arguments the mode is empty and falls through to the usage message.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "render" && argc == 3)
    {
        // The directory is not created here; each case writes its audio, display and latency files
        // under its name.
        for (const Case& c : cases())
        {
            const Render r = render(c);
            const std::string stem = std::string(argv[2]) + "/" + c.name;
            writeFile(stem + ".f32", r.audio);
            writeFile(stem + ".display.f32", r.display);
            // The latency is stored as a single float, so all three files can be read back by
            // readFile.
            writeFile(stem + ".latency.f32", std::vector<float> { float(r.latency) });
        }
        return 0;
    }
    if (mode == "compare" && argc == 4)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: engine_render render DIR | compare OLD_DIR NEW_DIR\n");
    return 2;
}
