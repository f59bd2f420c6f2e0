#pragma once

#include <cstdint>

#include "engine/dsp/blocks/ProcessBlock.h"

// A block without channel state: the same operation for every channel.
template <typename P>
class MonoProcessBlock : public ProcessBlock
{
public:
    virtual void process(float* data, std::uint32_t numSamples, P params) = 0;
};
