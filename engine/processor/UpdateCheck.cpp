/*
 * Runs one background task that fetches two short answers in turn, checks each against a strict
 * form, and stores it under answerLock, so a getter returns either empty or a finished value.
 * start launches the task at most once; checkForUpdates fetches the version, then the help
 * address, then sets done and wakes waitUntilFinished. fetch registers its stream under
 * streamLock, so the destructor can set cancelled and cancel a live connection before it waits for
 * the task.
 */
#include "engine/processor/UpdateCheck.h"

#include "engine/processor/WebEndpoints.h"
#include "engine/processor/WebRequestSupport.h"
#include "engine/text/Utf8Text.h"

UpdateCheck::Options UpdateCheck::defaultOptions(const juce::PropertySet* settings)
{
    const auto base = WebEndpoints::updateBase(settings);
    Options options;
    options.versionAddress = WebEndpoints::versionAddress(base);
    options.helpAddress = WebEndpoints::helpAddress(base);
    return options;
}

UpdateCheck::UpdateCheck(juce::String productIdentifier, Options requestOptions)
    : productId(std::move(productIdentifier)), options(std::move(requestOptions))
{
}

UpdateCheck::~UpdateCheck()
{
    {
        // Setting cancelled under the lock fetch takes to register its stream leaves two outcomes:
        // fetch sees cancelled and returns before connecting, or the stream is already registered
        // here and gets cancelled.
        const std::lock_guard<std::mutex> guard(streamLock);
        cancelled = true;
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    // Waiting keeps the task from touching members after they are destroyed.
    for (auto& task : updateTasks)
        if (task.valid())
            task.wait();
    updateTasks.clear();
}

void UpdateCheck::start()
{
    // The future stays in the vector after the task ends, so a later start still does nothing.
    if (! updateTasks.empty())
        return;
    updateTasks.push_back(std::async(std::launch::async, [this] { checkForUpdates(); }));
}

bool UpdateCheck::waitUntilFinished(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(doneLock);
    // The predicate returns true at once when the task has already finished, and it ignores
    // spurious wakeups.
    return doneSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done; });
}

juce::String UpdateCheck::getLatestVersionText() const
{
    const std::lock_guard<std::mutex> guard(answerLock);
    return latestVersionText;
}

juce::String UpdateCheck::getHelpAddress() const
{
    const std::lock_guard<std::mutex> guard(answerLock);
    return helpAddress;
}

void UpdateCheck::checkForUpdates()
{
    // The version is published before the help request begins, so a reader can see a version while
    // the help address is still empty.
    const auto version = acceptVersionText(fetch(options.versionAddress));
    {
        const std::lock_guard<std::mutex> guard(answerLock);
        latestVersionText = version;
    }
    const auto help = acceptHelpAddress(fetch(options.helpAddress));
    {
        const std::lock_guard<std::mutex> guard(answerLock);
        helpAddress = help;
    }
    {
        const std::lock_guard<std::mutex> guard(doneLock);
        done = true;
    }
    doneSignal.notify_all();
}

juce::String UpdateCheck::fetch(const juce::String& address)
{
    // An empty address is what an empty update base produces: no request is made.
    if (address.isEmpty() || ! WebRequestSupport::httpClientAvailable())
        return {};

    const auto url = juce::URL(address).withParameter(WebEndpoints::updateParameterName(), productId);
    // The stream lives on this stack, so its address is cleared under the lock before every return
    // that follows registration.
    juce::WebInputStream stream(url, false);
    stream.withConnectionTimeout(options.timeoutMs).withNumRedirectsToFollow(5);
    {
        const std::lock_guard<std::mutex> guard(streamLock);
        if (cancelled)
            return {};
        activeStream = &stream;
    }

    juce::String body;
    if (stream.connect(nullptr) && ! stream.isError() && stream.getStatusCode() == 200)
    {
        // One byte past the limit tells an over-long answer from one that just fits.
        juce::MemoryBlock data;
        // With maxBodyBytes 4096 the limit is 4097: a 4096-byte answer ends with a short read and
        // is kept, while a longer one fills 4097 bytes and is dropped.
        const auto limit = static_cast<size_t>(options.maxBodyBytes) + 1;
        char buffer[1024];
        while (data.getSize() < limit)
        {
            // Never asks past the limit: with 1 byte left to the limit it reads 1.
            const auto wanted = static_cast<int>(std::min(sizeof(buffer), limit - data.getSize()));
            const auto got = stream.read(buffer, wanted);
            if (got <= 0)
                break;
            data.append(buffer, static_cast<size_t>(got));
        }
        // A read error partway through discards the partial body, and bytes that are not UTF-8
        // give empty text.
        if (data.getSize() < limit && ! stream.isError())
            body = Utf8Text::toText(data.getData(), data.getSize()).value_or(juce::String());
    }

    const std::lock_guard<std::mutex> guard(streamLock);
    activeStream = nullptr;
    // A cancel that arrives during reading still empties the answer.
    return cancelled ? juce::String() : body;
}

juce::String UpdateCheck::acceptVersionText(const juce::String& body)
{
    const auto text = body.trim();
    // "1.2.10" passes; "1..2", ".1", "1." and "v1" do not.
    if (text.isEmpty() || text.length() > 32 || ! text.containsOnly("0123456789."))
        return {};
    if (! juce::CharacterFunctions::isDigit(text[0]) || ! juce::CharacterFunctions::isDigit(text.getLastCharacter())
        || text.contains(".."))
        return {};
    return text;
}

juce::String UpdateCheck::acceptHelpAddress(const juce::String& body)
{
    const auto text = body.trim();
    return WebEndpoints::isSafeWebAddress(text, 512) ? text : juce::String();
}

bool UpdateCheck::isNewerVersion(const juce::String& latest, const juce::String& builtIn)
{
    // Missing parts count as zero, so "2.1" reads as 2, 1, 0; more than three parts fail, and
    // parts longer than six digits fail so each value fits in an int.
    const auto parse = [](const juce::String& text, int (&parts)[3])
    {
        if (acceptVersionText(text).isEmpty())
            return false;
        juce::StringArray tokens;
        tokens.addTokens(text.trim(), ".", "");
        if (tokens.size() > 3)
            return false;
        for (int i = 0; i < 3; ++i)
        {
            if (i < tokens.size() && tokens[i].length() > 6)
                return false;
            parts[i] = i < tokens.size() ? tokens[i].getIntValue() : 0;
        }
        return true;
    };

    int newer[3] = {}, current[3] = {};
    if (! parse(latest, newer) || ! parse(builtIn, current))
        return false;
    // The first differing part decides: "1.10.0" against "1.9.9" compares 10 with 9 and is newer;
    // equal versions are not.
    for (int i = 0; i < 3; ++i)
        if (newer[i] != current[i])
            return newer[i] > current[i];
    return false;
}
