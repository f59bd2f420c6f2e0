#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

// Asks the maker's two endpoints, one after the other on a task of its own, for the latest
// version text and the address of the help page. Each request is a GET carrying the
// product identifier as its one query parameter. An answer is kept only when the request
// gave status 200 with a short body of the expected form; otherwise it stays empty, which
// hides the update notice or the Help button. The message thread reads the answers at any
// time and sees either nothing or a complete answer.
class UpdateCheck
{
public:
    struct Options
    {
        juce::String versionAddress;
        juce::String helpAddress;
        int timeoutMs = 4000;       // connect, and the longest stall while reading
        int maxBodyBytes = 4096;    // a longer answer is no answer
    };

    // The product's endpoints (WebEndpoints), redirected by the settings file or environment.
    static Options defaultOptions(const juce::PropertySet* settings);

    UpdateCheck(juce::String productIdentifier, Options requestOptions);
    // Cancels a request in flight and waits for the task, at most about one time-out.
    ~UpdateCheck();

    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts the task (once; later calls do nothing).
    void start();
    // True once the task has ended; for tests and for callers that want to wait.
    bool waitUntilFinished(int timeoutMs) const;

    juce::String getLatestVersionText() const;
    juce::String getHelpAddress() const;

    // A version text: digits and points only, starting and ending with a digit, short.
    static juce::String acceptVersionText(const juce::String& body);
    // A help address: a safe single-line http(s) address, or empty.
    static juce::String acceptHelpAddress(const juce::String& body);
    // Whether the header shows the update notice: latest, read as three numbers separated
    // by points, is newer than the built-in version.
    static bool isNewerVersion(const juce::String& latest, const juce::String& builtIn = "1.1.0");

private:
    void checkForUpdates();
    juce::String fetch(const juce::String& address);

    const juce::String productId;
    const Options options;

    mutable std::mutex answerLock;
    juce::String latestVersionText;
    juce::String helpAddress;

    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool cancelled = false;

    mutable std::mutex doneLock;
    mutable std::condition_variable doneSignal;
    bool done = false;

    std::vector<std::future<void>> updateTasks;
};
