#pragma once

#include <vector>

#include "engine/dsp/blocks/MonoProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"

struct GainParameters
{
    ParameterInput gain; // dB
};

// A decibel gain, constant or per sample.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    Gain();
    void process(float* data, std::uint32_t numSamples, GainParameters params) override;

private:
    std::vector<float> work;
};
