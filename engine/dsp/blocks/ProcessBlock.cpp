/*
 * Records the channel count and sample rate that derived blocks prepare against.
 */
#include "engine/dsp/blocks/ProcessBlock.h"

void ProcessBlock::prepare(std::int32_t channelCount, double rate)
{
    channels = channelCount;
    sampleRate = rate;
}
