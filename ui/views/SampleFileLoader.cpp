/*
 * Loads dropped audio files into a sample view in the background. readerDropped checks the reader
 * and hands it, inside a shared PendingRead, to a job on one process-wide worker thread. The job
 * reads in steps, stops when abandoned, and publishes the result by setting finished last.
 * showFinishedRead polls that flag and swaps the finished buffer into the view. A newer drop or
 * the loader's destruction abandons the pending read. The job still holds its share of the state,
 * so it may finish later, and its result is then discarded.
 */
#include "ui/views/SampleFileLoader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace
{
// One thread for the sample views of the process: a view that closes leaves its read here to
// notice that it was abandoned, instead of waiting for it.
class SampleReadingThread : public juce::DeletedAtShutdown
{
public:
    ~SampleReadingThread() override { clearSingletonInstance(); }

    // A single worker runs reads one after another in the order they were added.
    juce::ThreadPool pool { 1 };

    JUCE_DECLARE_SINGLETON(SampleReadingThread, false)
};

JUCE_IMPLEMENT_SINGLETON(SampleReadingThread)

// Passes a reader's reads on to its own stream and notes one that came back short: JUCE's
// readers fill the missing part of a data chunk with zeros and report success.
class ShortReadWatch : public juce::InputStream
{
public:
    // Takes ownership of the stream and is installed as the reader's input in its place.
    explicit ShortReadWatch(juce::InputStream* stream) : source(stream) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 position) override { return source->setPosition(position); }
    void skipNextBytes(juce::int64 count) override { source->skipNextBytes(count); }

    int read(void* destination, int count) override
    {
        const int got = source->read(destination, count);
        // Any short read counts, even one at the very end of the file.
        if (got < count)
            cameShort = true;
        return got;
    }

    bool cameShort = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

constexpr const char* endsEarly = "the file ends before the audio its header promises";
} // namespace

class SampleFileLoader::ReadJob : public juce::ThreadPoolJob
{
public:
    explicit ReadJob(std::shared_ptr<PendingRead> read) : juce::ThreadPoolJob("Sample file"), state(std::move(read)) {}

    JobStatus runJob() override
    {
        // Stops when the pool is shutting down or the loader abandoned this read.
        auto result = SampleFileLoader::read(*state->reader, [this] { return shouldExit() || state->abandoned.load(); });
        // The reader and its file are released on the worker, before the result is published.
        state->reader.reset();
        state->result = std::move(result);
        // Release pairs with the acquire in showFinishedRead, so the result written above is
        // visible there.
        state->finished.store(true, std::memory_order_release);
        return jobHasFinished;
    }

private:
    std::shared_ptr<PendingRead> state;
};

SampleFileLoader::~SampleFileLoader()
{
    // The view is detached before the sample member it points at is destroyed.
    abandonPendingRead();
    view.setSample(nullptr);
}

juce::String SampleFileLoader::refusalFor(const juce::AudioFormatReader* reader)
{
    if (reader == nullptr)
        return "not an audio file that can be read here";
    const auto channels = static_cast<juce::int64>(reader->numChannels);
    const auto bits = static_cast<juce::int64>(reader->bitsPerSample);
    if (channels < 1)
        return "the file has no channels";
    // The readers convert only these; any other width leaves the samples unwritten.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return juce::String(bits) + "-bit samples cannot be read";
    if (reader->usesFloatingPointData && bits != 32)
        return juce::String(bits) + "-bit floating-point samples cannot be read";
    // 64-bit arithmetic: for example, 2 channels of 24 bits make 6-byte frames.
    const juce::int64 frameBytes = channels * bits / 8;
    if (frameBytes > maxFrameBytes)
        return juce::String(channels) + " channels of " + juce::String(bits) + " bits make frames of " + juce::String(frameBytes)
             + " bytes; at most " + juce::String(maxFrameBytes) + " can be read";
    if (!std::isfinite(reader->sampleRate) || !(reader->sampleRate > 0.0))
        return "the file's sample rate (" + juce::String(reader->sampleRate) + " Hz) is not a rate";
    if (reader->lengthInSamples < 1)
        return "the file holds no audio";
    if (reader->lengthInSamples > maxFrames)
        return "the file holds " + juce::String(reader->lengthInSamples) + " frames; at most " + juce::String(maxFrames)
             + " can be shown";
    // A header may promise more than the whole file holds; reading it would only give zeros.
    if (reader->input != nullptr)
    {
        const auto total = reader->input->getTotalLength();
        // An unknown length of -1 skips this check. Otherwise, for example, 1000 frames of 4 bytes
        // claimed in a 3000-byte file are refused.
        if (total >= 0 && reader->lengthInSamples * frameBytes > total)
            return juce::String(endsEarly);
    }
    return {};
}

SampleFileLoader::Result SampleFileLoader::read(juce::AudioFormatReader& reader, const std::function<bool()>& stop)
{
    Result result;
    result.refusal = refusalFor(&reader);
    if (result.refusal.isNotEmpty())
        return result;
    // At most the first two channels are kept; a mono file fills one channel.
    const int channels = static_cast<int>(std::min(reader.numChannels, 2u));
    const int frames = static_cast<int>(reader.lengthInSamples);
    try
    {
        // Allocation failure is turned into a refusal rather than escaping the worker.
        result.sample.setSize(channels, frames);
    }
    catch (const std::bad_alloc&)
    {
        result.refusal = "not enough memory for " + juce::String(frames) + " frames";
        return result;
    }
    ShortReadWatch* watch = nullptr;
    if (reader.input != nullptr)
        reader.input = watch = new ShortReadWatch(reader.input);

    // Reading in steps lets an abandoned or stopping read end between steps instead of after the
    // whole file.
    for (int start = 0; start < frames; start += framesPerStep)
    {
        const int count = std::min(framesPerStep, frames - start);
        if (stop())
            result.refusal = "the read was abandoned";
        else if (!reader.read(&result.sample, start, count, start, true, channels > 1))
            result.refusal = "the file could not be read to its end";
        else if (watch != nullptr && watch->cameShort)
            result.refusal = juce::String(endsEarly);
        if (result.refusal.isNotEmpty())
        {
            // A failed read keeps none of its audio and frees the buffer.
            result.sample.setSize(0, 0);
            return result;
        }
    }
    return result;
}

bool SampleFileLoader::isInterestedInReader(std::unique_ptr<juce::AudioFormatReader> reader)
{
    // Only a check; the reader is destroyed on return.
    return refusalFor(reader.get()).isEmpty();
}

void SampleFileLoader::readerDropped(std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (auto reason = refusalFor(reader.get()); reason.isNotEmpty())
    {
        // A refused drop leaves any pending read and the shown sample as they were.
        refusal = reason;
        return;
    }
    abandonPendingRead();
    refusal = {};
    pending = std::make_shared<PendingRead>();
    pending->reader = std::move(reader);
    // The pool deletes the job once it has finished.
    SampleReadingThread::getInstance()->pool.addJob(new ReadJob(pending), true);
}

void SampleFileLoader::showFinishedRead()
{
    if (pending == nullptr || !pending->finished.load(std::memory_order_acquire))
        return;
    // Clears pending before anything else, so each finished read is taken only once.
    const auto done = std::exchange(pending, nullptr);
    if (done->result.refusal.isNotEmpty())
    {
        refusal = done->result.refusal;
        return;
    }
    // The view lets go of the buffer while it is replaced, then points at the new one.
    view.setSample(nullptr);
    sample = std::move(done->result.sample);
    view.setSample(&sample);
}

void SampleFileLoader::abandonPendingRead()
{
    if (pending != nullptr)
        pending->abandoned.store(true);
    pending.reset();
}
