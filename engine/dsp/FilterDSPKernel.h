#pragma once

#include "engine/dsp/MidiKernel.h"

#include <array>
#include <vector>

// Up to two channel pointers of one bus, addressing the start of the host block.
using ChannelPointerTable = std::array<float*, 2>;

// An effect kernel: MIDI off; reads its audio through per-bus channel tables that the
// processor writes before every process call.
class FilterDSPKernel : public MidiKernel
{
public:
    bool isMidiEnabled() const override { return false; }

    std::vector<ChannelPointerTable> inputBusTables;
    std::vector<ChannelPointerTable> outputBusTables;
};
