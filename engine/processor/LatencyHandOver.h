#pragma once

#include <atomic>

// The latency a host is told. The value wanted is stored lock-free wherever it changes
// (prepareToPlay, the start of a block); handing it to the host (JUCE's setLatencySamples,
// whose value is a plain int that the wrapper reads and which then calls the host) is done
// by one thread at a time, and never waits: a thread that finds another handing over leaves
// the latest value to it. The audio thread only stores.
class LatencyHandOver
{
public:
    // Any thread. Stores only a changed value: every block calls it.
    void want(int samples) noexcept
    {
        if (wanted.load(std::memory_order_relaxed) != samples)
            wanted.store(samples);
    }
    int wantedSamples() const noexcept { return wanted.load(std::memory_order_relaxed); }

    // Calls tellHost(samples) while the wanted value differs from the one told last, unless
    // another thread is handing over right now. Not on the audio thread.
    template <typename TellHost>
    void handOver(TellHost&& tellHost)
    {
        for (;;)
        {
            // The usual case, every block on the message thread: nothing new.
            if (wanted.load() == told.load(std::memory_order_relaxed))
                return;
            // Sequentially consistent with want(): a thread that stored a value and finds
            // this flag held is seen by the round below.
            if (handingOver.exchange(true))
                return;
            const int samples = wanted.load();
            if (samples != told.load(std::memory_order_relaxed))
            {
                told.store(samples, std::memory_order_relaxed);
                tellHost(samples);
            }
            handingOver.store(false);
            // Round again for a value stored meanwhile by a thread that found this one
            // handing over.
        }
    }

private:
    std::atomic<int> wanted { 0 };
    std::atomic<bool> handingOver { false };
    // Written only while handingOver is held.
    std::atomic<int> told { 0 };
};
