#pragma once

// What a host's processing setup and its latency question reach in the processor. JUCE's
// VST3 wrapper prepares a processor only when the host activates it and answers the latency
// from the last value the processor set; a host that asks between setupProcessing and
// setActive(true) (JUCE's own hosting classes do) would get the previous preparation's
// latency, and compensate a new rate's audio by the old rate's delay.
class HostLatencySource
{
public:
    virtual ~HostLatencySource() = default;

    // The host's thread, inside setupProcessing, the processor inactive: the rate, in Hz,
    // that the next activation prepares for.
    virtual void processingSetUp(double sampleRate) = 0;
    // Any thread: the latency, in samples, of the audio the processor gives for its rate
    // and look-ahead.
    virtual int latencyForHost() const noexcept = 0;
};
