#pragma once

#include <functional>
#include <memory>

// A processor's periodic tick on JUCE's message thread, for a processor that another thread
// (a VST3 host's) builds and destroys while that thread runs. start() comes last in building
// and stop() first in destroying: stop() returns only once no tick runs (it waits for one
// running on the message thread when called elsewhere) and none can begin, so that every
// tick meets a whole processor.
//
// juce::Timer alone cannot promise that: its stopTimer does not wait for a callback already
// running, and the message thread reads the timer object itself to call it. The timer here
// is a small object of its own, which the message thread lets go after stop().
class ProcessorTimerLifetime
{
public:
    // tick runs on the message thread, between start() and stop().
    explicit ProcessorTimerLifetime(std::function<void()> tick);
    // Stops the ticks (see stop).
    ~ProcessorTimerLifetime();

    ProcessorTimerLifetime(const ProcessorTimerLifetime&) = delete;
    ProcessorTimerLifetime& operator=(const ProcessorTimerLifetime&) = delete;

    // Any thread; does nothing while ticking.
    void start(int intervalMs);
    // Any thread; does nothing when not ticking. On the message thread it never waits.
    void stop();
    bool isTicking() const noexcept { return ticker != nullptr; }

private:
    class Ticker;

    const std::function<void()> tick;
    std::shared_ptr<Ticker> ticker;
};
