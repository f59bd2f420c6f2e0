// Every factory preset rendered through the product processor on fixed test signals: a
// sine in the band the preset works on, at levels from a noise floor to loud passages,
// and for the keyed presets the same with and without a key on the side-chain input. The
// measured effect must agree with what the preset's name promises.

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{
using Index = MultibandCompressorParameterIndex;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kPassageBlocks = 36;  // about 0.38 s; the last third is measured
constexpr float kPiFloat = 3.14159265f;

enum class Band
{
    low,
    mid,
    high
};

enum class Effect
{
    compresses,        // loud passages come up less than quiet ones
    expands,           // loud passages come up more than quiet ones
    liftsQuiet,        // a quiet passage gains against a moderate one
    lowersNoiseFloor,  // a noise floor loses against the programme
    ducksToKey,        // a key on the side-chain input turns the band down
    opensToKey,        // a key on the side-chain input turns the band up
    leavesLevel        // no level changes the gain by more than a decibel
};

struct Intent
{
    Effect effect;
    Band band;
};

// Levels of the test sine in dBFS (peak), quietest first: each passage then settles through
// the sections' attacks, which are the short times.
constexpr float kNoiseFloor = -65.0f;
constexpr float kQuiet = -45.0f;
constexpr float kModerate = -30.0f;
constexpr float kProgramme = -18.0f;
constexpr float kLoud = -6.0f;

// Each factory preset and what its name promises, measured in the band it works on.
const std::map<std::string, Intent>& intents()
{
    using E = Effect;
    using B = Band;
    static const std::map<std::string, Intent> table {
        { "ACOUSTIC GUITAR", { E::compresses, B::mid } },
        { "BASS BOOST", { E::compresses, B::low } },
        { "BASS GET IT SOLID", { E::compresses, B::low } },
        { "BRICKWALL", { E::compresses, B::mid } },
        { "BROADCAST READY", { E::compresses, B::mid } },
        { "CLUB MASTER", { E::compresses, B::mid } },
        { "CRUNCHY MIDS", { E::compresses, B::mid } },
        { "DETAIL ENHANCER", { E::liftsQuiet, B::high } },
        { "DRUM BUS PUNCH", { E::compresses, B::mid } },
        { "DRUM SMASH", { E::compresses, B::mid } },
        { "DUCK UNDER KICK", { E::ducksToKey, B::low } },
        { "DUCK UNDER VOCAL", { E::ducksToKey, B::mid } },
        { "DUCKED REVERB", { E::ducksToKey, B::mid } },
        { "EDM PUMP 4-4", { E::ducksToKey, B::mid } },
        { "ELECTRIC GUITAR TAME", { E::compresses, B::high } },
        { "EXPAND THE DYNAMICS", { E::expands, B::mid } },
        { "EXTERNAL KEY HIGH", { E::ducksToKey, B::high } },
        { "EXTERNAL KEY LOW", { E::ducksToKey, B::low } },
        { "EXTERNAL KEY MID", { E::ducksToKey, B::mid } },
        { "FUZZY LOWS", { E::compresses, B::low } },
        { "GENTLE GLUE", { E::compresses, B::mid } },
        { "GHOST KICK", { E::ducksToKey, B::low } },
        { "GRIT ON TOP", { E::compresses, B::high } },
        { "HARD KNEE LIMIT", { E::compresses, B::mid } },
        { "HIGH-PASSED KEY", { E::compresses, B::mid } },
        { "HIP-HOP BEAT", { E::compresses, B::low } },
        { "INIT", { E::leavesLevel, B::mid } },
        { "KEYED GATE MID", { E::opensToKey, B::mid } },
        { "KICK TIGHTENER", { E::compresses, B::low } },
        { "LEAD SYNTH BITE", { E::compresses, B::mid } },
        { "LO-FI SQUASH", { E::compresses, B::mid } },
        { "LOUD AND PROUD", { E::compresses, B::mid } },
        { "LOW MID CLEANUP", { E::compresses, B::mid } },
        { "MASTER POLISH", { E::compresses, B::mid } },
        { "MID SCOOP", { E::compresses, B::mid } },
        { "MIX BUS GLUE", { E::compresses, B::mid } },
        { "MORE BASS WITH LESS BASS", { E::compresses, B::low } },
        { "MORE BASS WITH LESS TOP", { E::compresses, B::high } },
        { "NEW YORK DRUMS", { E::compresses, B::mid } },
        { "NOISE FLOOR DOWN", { E::lowersNoiseFloor, B::mid } },
        { "PARALLEL SQUASH", { E::compresses, B::mid } },
        { "PIANO EVEN", { E::compresses, B::mid } },
        { "PODCAST VOICE", { E::compresses, B::mid } },
        { "POP SHEEN", { E::liftsQuiet, B::high } },
        { "ROCK BUS", { E::compresses, B::mid } },
        { "ROOM CRUSHER", { E::compresses, B::mid } },
        { "SIDECHAIN LISTEN", { E::leavesLevel, B::mid } },
        { "SIDECHAIN PUMP", { E::ducksToKey, B::mid } },
        { "SNARE CRACK", { E::compresses, B::mid } },
        { "SOFT KNEE ", { E::compresses, B::mid } },
        { "STRINGS AIR", { E::liftsQuiet, B::high } },
        { "SYNTH PAD SMOOTH", { E::compresses, B::mid } },
        { "TAPE SQUEEZE", { E::compresses, B::mid } },
        { "TOP END TAMER", { E::compresses, B::high } },
        { "UPWARD LIFT", { E::liftsQuiet, B::mid } },
        { "VOCAL DE-ESS", { E::compresses, B::high } },
        { "VOCAL PRESENCE", { E::compresses, B::mid } },
        { "WARM SATURATION", { E::compresses, B::mid } },
    };
    return table;
}

// Renders passages of a sine on the main input (and optionally a key on the side-chain
// input) and reports the gain of each in dB over its last third.
class Bench
{
public:
    explicit Bench(MultibandCompressorProcessor& p) : processor(p)
    {
        processor.setRateAndBufferSizeDetails(kRate, kBlock);
        processor.prepareToPlay(kRate, kBlock);
    }

    float frequencyOf(Band band) const
    {
        const float low = processor.getParameterValue(Index::lowBandFrequency);
        const float high = processor.getParameterValue(Index::highBandFrequency);
        switch (band)
        {
            case Band::low: return low / 2.5f;
            case Band::mid: return std::sqrt(low * high);
            case Band::high: return std::min(high * 2.5f, 16000.0f);
        }
        return 1000.0f;
    }

    // Key: 60 Hz and 1 kHz at -12 dBFS each, what the keyed presets' filters let through.
    float passageGain(float frequency, float levelDb, bool key)
    {
        const float amplitude = std::pow(10.0f, levelDb / 20.0f);
        const float keyAmplitude = key ? std::pow(10.0f, -12.0f / 20.0f) : 0.0f;
        juce::AudioBuffer<float> buffer(4, kBlock);
        juce::MidiBuffer midi;
        double in = 0.0;
        double out = 0.0;
        for (int b = 0; b < kPassageBlocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i, ++sample)
            {
                const float t = static_cast<float>(sample) / static_cast<float>(kRate);
                const float x = amplitude * std::sin(2.0f * kPiFloat * std::fmod(frequency * t, 1.0f));
                const float k = keyAmplitude * (std::sin(2.0f * kPiFloat * std::fmod(60.0f * t, 1.0f))
                                                + std::sin(2.0f * kPiFloat * std::fmod(1000.0f * t, 1.0f)));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
                buffer.setSample(2, i, k);
                buffer.setSample(3, i, k);
                if (b >= kPassageBlocks * 2 / 3)
                    in += static_cast<double>(x) * x;
            }
            processor.processBlock(buffer, midi);
            if (b >= kPassageBlocks * 2 / 3)
                for (int i = 0; i < kBlock; ++i)
                    out += static_cast<double>(buffer.getSample(0, i)) * buffer.getSample(0, i);
        }
        return static_cast<float>(10.0 * std::log10((out + 1.0e-30) / in));
    }

private:
    MultibandCompressorProcessor& processor;
    std::int64_t sample = 0;
};

struct Measured
{
    std::map<float, float> gainAt;  // level -> gain, no key
    float keyOff = 0.0f;
    float keyOn = 0.0f;

    std::string describe() const
    {
        std::string text;
        for (const auto& [level, gain] : gainAt)
            text += std::to_string(static_cast<int>(level)) + " dB: " + std::to_string(gain) + "  ";
        return text + "key off " + std::to_string(keyOff) + ", key on " + std::to_string(keyOn);
    }
};

Measured measure(MultibandCompressorProcessor& processor, Band band, bool withKey)
{
    Bench bench(processor);
    const float frequency = bench.frequencyOf(band);
    Measured m;
    for (const float level : { kNoiseFloor, kQuiet, kModerate, kProgramme, kLoud })
    {
        bench.passageGain(frequency, level, false);  // settles
        m.gainAt[level] = bench.passageGain(frequency, level, false);
    }
    if (! withKey)
        return m;
    bench.passageGain(frequency, kModerate, false);
    m.keyOff = bench.passageGain(frequency, kModerate, false);
    bench.passageGain(frequency, kModerate, true);
    m.keyOn = bench.passageGain(frequency, kModerate, true);
    return m;
}

// Whether a measurement shows the effect (decibel margins well inside what each preset does).
bool shows(Effect effect, const Measured& m)
{
    const auto g = [&m](float level) { return m.gainAt.at(level); };
    switch (effect)
    {
        case Effect::compresses: return g(kLoud) - g(kQuiet) <= -1.5f;
        case Effect::expands: return g(kLoud) - g(kQuiet) >= 1.5f;
        case Effect::liftsQuiet: return g(kQuiet) - g(kProgramme) >= 2.0f;
        case Effect::lowersNoiseFloor: return g(kNoiseFloor) - g(kModerate) <= -3.0f;
        case Effect::ducksToKey: return m.keyOn - m.keyOff <= -3.0f;
        case Effect::opensToKey: return m.keyOn - m.keyOff >= 3.0f;
        case Effect::leavesLevel:
            for (const auto& [level, gain] : m.gainAt)
                if (std::abs(gain - g(kModerate)) > 1.0f)
                    return false;
            return std::abs(m.keyOn - m.keyOff) <= 1.0f;
    }
    return false;
}

class FactoryPresetEffects : public ::testing::Test
{
protected:
    TemporaryRoots roots;
};

TEST_F(FactoryPresetEffects, EveryPresetDoesWhatItsNameSays)
{
    std::set<std::string> factoryNames;
    {
        MultibandCompressorProcessor lister;
        for (const auto* preset : lister.presetManager->presets)
            if (preset->kind == PresetKind::archive)
                factoryNames.insert(preset->name.toStdString());
    }
    ASSERT_EQ(factoryNames.size(), 58u);

    for (const auto& name : factoryNames)
    {
        SCOPED_TRACE(name);
        const auto intent = intents().find(name);
        ASSERT_NE(intent, intents().end()) << "no intended effect for this preset";

        MultibandCompressorProcessor processor;
        if (name != "INIT")  // loaded at start
        {
            ASSERT_TRUE(processor.presetManager->selectPresetByName(name, true));
        }
        const auto effect = intent->second.effect;
        const bool keyed = effect == Effect::ducksToKey || effect == Effect::opensToKey || effect == Effect::leavesLevel;
        const auto measured = measure(processor, intent->second.band, keyed);
        EXPECT_TRUE(shows(effect, measured)) << measured.describe();
        if (std::getenv("VANTOR_PRINT_PRESET_EFFECTS") != nullptr)
            std::printf("%-26s %s\n", name.c_str(), measured.describe().c_str());
    }
}
} // namespace
