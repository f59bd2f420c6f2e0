#pragma once

#include "engine/dsp/blocks/ProcessBlock.h"

// A block that processes one channel's samples in place per call; P is its parameter record.
template <typename P>
class MultiChannelProcessBlock : public ProcessBlock
{
public:
    virtual void process(float* data, std::size_t numSamples, std::size_t channel, P params)
    {
        (void) data;
        (void) numSamples;
        (void) channel;
        (void) params;
    }
};

// Parameter record of blocks that take no parameters.
struct ProcessBlockParameters
{
};
