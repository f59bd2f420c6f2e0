#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// Downloads one pack archive to a file on its own thread. Unlike the framework's fallback
// downloader it connects on that thread (never blocking the caller), with connect and
// stall time-outs, accepts only HTTP status 200 and caps the size. The listener's finished()
// comes exactly once from the download thread unless the task is destroyed first.
class PackDownloadTask : public juce::URL::DownloadTask, private juce::Thread
{
public:
    struct Limits
    {
        int timeoutMs = 5000;
        juce::int64 maxBytes = 256 * 1024 * 1024;
    };

    PackDownloadTask(const juce::URL& source, const juce::File& target, juce::URL::DownloadTaskListener* listener,
                     Limits limits);
    PackDownloadTask(const juce::URL& source, const juce::File& target, juce::URL::DownloadTaskListener* listener);
    // Cancels a running request and waits for the thread, which the cancel ends promptly.
    ~PackDownloadTask() override;

private:
    void run() override;
    bool download();

    const juce::URL url;
    juce::URL::DownloadTaskListener* const listener;
    const Limits limits;
    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool cancelled = false;
};
