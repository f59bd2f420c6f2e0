#include "engine/processor/ProcessorTimerLifetime.h"

#include <juce_events/juce_events.h>

#include <mutex>

class ProcessorTimerLifetime::Ticker final : public juce::Timer
{
public:
    explicit Ticker(const std::function<void()>& tickToRun) : tick(tickToRun) {}

    ~Ticker() override { stopTimer(); }

    void timerCallback() override
    {
        // Never waits: a thread that holds the lock is letting the tick go.
        const std::unique_lock<std::recursive_mutex> running(tickLock, std::try_to_lock);
        if (running.owns_lock() && ! detached)
            tick();
    }

    // Returns once no tick runs and none will; a tick that this very thread is running
    // (the processor destroyed from inside its own tick) is not waited for.
    void detach()
    {
        const std::lock_guard<std::recursive_mutex> running(tickLock);
        detached = true;
    }

private:
    const std::function<void()> tick;
    std::recursive_mutex tickLock;
    bool detached = false;
};

ProcessorTimerLifetime::ProcessorTimerLifetime(std::function<void()> tickToRun) : tick(std::move(tickToRun)) {}

ProcessorTimerLifetime::~ProcessorTimerLifetime() { stop(); }

void ProcessorTimerLifetime::start(int intervalMs)
{
    if (ticker != nullptr)
        return;
    ticker = std::make_shared<Ticker>(tick);
    ticker->startTimer(intervalMs);
}

void ProcessorTimerLifetime::stop()
{
    if (ticker == nullptr)
        return;

    ticker->detach();
    ticker->stopTimer();

    // The message thread may have picked this timer to call just before it stopped: the
    // ticker goes there, after that call. Without a message manager nothing calls it.
    std::shared_ptr<Ticker> last = std::move(ticker);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync([last] {});
}
