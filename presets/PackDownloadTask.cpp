/*
 * Runs one HTTP download on a private thread started by the constructor, writing the body to the
 * target file. download publishes its WebInputStream under streamLock so the destructor can cancel
 * a blocked connect or read. cancelled makes a download that has not yet published its stream give
 * up. run stores the outcome in the DownloadTask fields and tells the listener unless the thread
 * was asked to exit.
 */
#include "presets/PackDownloadTask.h"

#include "engine/processor/WebRequestSupport.h"

PackDownloadTask::PackDownloadTask(const juce::URL& source, const juce::File& target,
                                   juce::URL::DownloadTaskListener* taskListener, Limits taskLimits)
    : juce::Thread("Pack download"), url(source), listener(taskListener), limits(taskLimits)
{
    // targetLocation is a DownloadTask member, so it is set here; startThread comes last, once
    // every member that run reads is set.
    targetLocation = target;
    startThread();
}

PackDownloadTask::PackDownloadTask(const juce::URL& source, const juce::File& target,
                                   juce::URL::DownloadTaskListener* taskListener)
    : PackDownloadTask(source, target, taskListener, Limits {})
{
}

PackDownloadTask::~PackDownloadTask()
{
    // The exit flag stops the read loop and silences the listener; the cancel under the lock then
    // unblocks a stream in use or stops download before it publishes one.
    signalThreadShouldExit();
    {
        const std::lock_guard<std::mutex> guard(streamLock);
        cancelled = true;
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    // -1 waits without a time limit.
    stopThread(-1);
}

void PackDownloadTask::run()
{
    error = ! download();
    finished = true;
    // No finished() call once the destructor has begun.
    if (listener != nullptr && ! threadShouldExit())
        listener->finished(this, ! error);
}

bool PackDownloadTask::download()
{
    if (! WebRequestSupport::httpClientAvailable())
        return false;

    juce::WebInputStream stream(url, false);
    // At most five redirects are followed.
    stream.withConnectionTimeout(limits.timeoutMs).withNumRedirectsToFollow(5);
    {
        const std::lock_guard<std::mutex> guard(streamLock);
        // If the destructor has already cancelled, this stream would never be cancelled, so the
        // download gives up before connecting.
        if (cancelled)
            return false;
        activeStream = &stream;
    }
    // Release clears activeStream on every return and is destroyed before the stream, so the
    // destructor never cancels a stream that is gone.
    struct Release
    {
        PackDownloadTask& task;
        ~Release()
        {
            const std::lock_guard<std::mutex> guard(task.streamLock);
            task.activeStream = nullptr;
        }
    } release { *this };

    if (! stream.connect(nullptr) || stream.isError())
        return false;
    httpCode = stream.getStatusCode();
    if (httpCode != 200)
        return false;
    // getTotalLength is -1 when the server sends no length; the check on each chunk below still
    // caps the size.
    contentLength = stream.getTotalLength();
    if (contentLength > limits.maxBytes)
        return false;

    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first.
    targetLocation.deleteFile();
    juce::FileOutputStream out(targetLocation);
    if (! out.openedOk())
        return false;

    juce::HeapBlock<char> buffer(0x8000);
    while (! threadShouldExit())
    {
        // Progress is reported before each read, so the first report shows 0 bytes.
        if (listener != nullptr)
            listener->progress(this, downloaded, contentLength);
        const auto got = stream.read(buffer.get(), 0x8000);
        if (got < 0 || stream.isError())
            return false;
        if (got == 0)
            break;
        // The sum is checked before writing, so the file never holds more than maxBytes.
        if (downloaded + got > limits.maxBytes || ! out.write(buffer.get(), static_cast<size_t>(got)))
            return false;
        downloaded += got;
        if (stream.isExhausted())
            break;
    }
    out.flush();
    // A cancel during the loop counts as failure even if every byte arrived.
    if (threadShouldExit() || out.getStatus().failed())
        return false;
    // A body that stopped before its announced length is a broken download.
    return contentLength < 0 || downloaded == contentLength;
}
