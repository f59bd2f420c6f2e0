#pragma once

#include "engine/dsp/DSPKernel.h"
#include "engine/processor/HostChangeQueue.h"
#include "engine/processor/HostLatencySource.h"
#include "engine/processor/LatencyHandOver.h"
#include "engine/processor/PresetManagerDelegate.h"
#include "engine/processor/ProcessorTimerLifetime.h"
#include "engine/processor/UpdateCheck.h"
#include "presets/PresetManager.h"
#include "ui/editor/EditorMetrics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SettingsFile;

// One sub-block of a host block: the samples [start, end) and the MIDI events that
// belong to it (a range of the host's MIDI buffer, time stamps relative to the block).
struct MidiEventGroup
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    juce::MidiBufferIterator eventsBegin;
    juce::MidiBufferIterator eventsEnd;
};

// The bridge between a kernel that knows nothing of JUCE and the host. Kernels stay plain
// C++ so that tests and benchmarks drive them without a wrapper; this is the one place
// where a kernel's parameter list becomes host parameters and host changes reach the
// kernel. Values the processor changes by itself are not sent from the thread that
// changes them (often the audio thread): they wait in a queue. A VST3 host takes calls on
// its component handler only on its own thread, the one that built the processor, so the
// timer sends them there, each inside a gesture, when it runs there (JUCE runs its
// message thread there while the host's run loop drives an open editor). When the timer
// runs on a thread of JUCE's own instead (on Linux, until an editor is attached), the next
// block applies them: JUCE's VST3 wrapper hands values set off its message thread to the
// host in that block's output parameter changes, and never calls the handler for them.
//
// Threads: construction, destruction and state run on the host's thread; the timer and
// randomisation on JUCE's message thread (the same thread in tests and while the host's
// run loop drives an editor); parameterChanged on whatever thread sets a parameter;
// prepareToPlay and processBlock on the host's audio thread.
//
// The timer ticks only a whole processor: a class whose objects are built (the product's,
// a test's) is final, ends its constructor with startTicking() and begins its destructor
// with stopTicking(), so that no tick meets a processor still being built on the host's
// thread, or one already going.
class PluginProcessor : public juce::AudioProcessor,
                        public PresetManagerDelegate,
                        public HostLatencySource,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int kTimerIntervalMs = 16;
    // The length of the kernel's rows: no kernel call gets more samples.
    static constexpr int kMaxSubBlockSamples = 4096;

    // Takes ownership of kernel (not null, with its parameter list bound) and of
    // presetManager (may be null).
    PluginProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                    const BusesProperties& buses);
    ~PluginProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "None"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // HostLatencySource
    void processingSetUp(double sampleRate) override;
    int latencyForHost() const noexcept override { return std::max(0, latency.wantedSamples()); }

    // PresetManagerDelegate
    void replaceState(const juce::ValueTree& newState) override;
    bool storeFavourites(const juce::String& text) override;
    void recallFavourites() override;
    ParameterList* getParameterList() override;
    juce::ValueTree copyState() override;

    // juce::AudioProcessorValueTreeState::Listener: hands the change to the kernel.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // One tick of the timer (message thread; tests call it directly): tells the host a
    // changed latency, hands a changed preset list over and, on the host's thread, sends the
    // queued host changes, each inside a change gesture; never while a host call saves or
    // restores the state.
    void timerCallback();

    // Own operations.
    virtual bool usesMidiControls() const { return false; }
    // One undo step: the kernel's random values assigned to the host parameters.
    virtual void randomiseParameters();
    // One step back or forward in the undo history (message thread); false when there is none.
    bool undo();
    bool redo();
    // After an undo or redo (message thread): queues the corrections that the values it left
    // need, answering the parameters it moved as the rules answer their edits; before holds
    // every list index's value from before the walk. Returns whether it queued any. The
    // base has no rules.
    virtual bool answerHistoryValues(const std::vector<float>& before);
    virtual void handleMidiEvents(const MidiEventGroup& events);
    virtual void processSubBlock(juce::AudioBuffer<float>& buffer, int numSamples, int startSample) = 0;
    virtual void resetNotes();
    virtual void collectMidiOutput(juce::MidiBuffer& midiOut);

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Records a value for the host (sent by the next timer tick on the host's thread, or
    // applied by the next block). Nothing is recorded while host changes are disabled, for
    // a settled change (see isSettledChange), when guardIndex >= 0 is itself pending, or for
    // a value that is not finite. A later value for the same index replaces an earlier one.
    // Throws std::out_of_range for an index beyond the parameter list.
    bool queueHostChange(int index, float value, int guardIndex);
    // A plain value for the host, and where the parameter lands when none of its positions
    // holds that value exactly: at the nearest one, or at the nearest one not above (not
    // below) it, for a value that must not pass a partner's.
    struct HostValue
    {
        enum class Landing
        {
            nearest,
            atMost,
            atLeast
        };
        float plain;
        Landing landing = Landing::nearest;
    };
    // Asked for each queued value just before it is sent: what to send, or nothing when it
    // is no longer needed, since the values it answered may have moved meanwhile. The base
    // sends the value as queued. Called on the sending thread (the timer's or the audio
    // thread): lock-free, no allocation.
    virtual std::optional<HostValue> reviseQueuedChange(int index, float queuedValue);

    // The current plain value of the host parameter at a list index; 0 for a slot that
    // is not a host parameter. Lock-free, any thread. Throws std::out_of_range
    // ("invalid vector subscript") for an index beyond the list.
    float getParameterValue(int index) const;
    // Whether parameterId is the name of the slot at index; throws like getParameterValue.
    bool isParameterId(const juce::String& parameterId, int index) const;

    // Copies the host's transport into the kernel.
    void updateKernelTransport();

    // The latency the kernel had at the start of the current or last block, or at the last
    // prepareToPlay, which the dry path must match; the host learns it from prepareToPlay or
    // the timer (see reportLatency). Any thread.
    int getKernelLatencySamples() const noexcept { return latency.wantedSamples(); }

    // Owned. Containers and views read its display values through this.
    const std::unique_ptr<DSPKernel> kernel;
    // Owned; null where no preset storage is wanted (tests).
    std::unique_ptr<PresetManager> presetManager;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;

    // Editor memory: kept across editor instances, not part of the host state.
    int currentPage = 0;
    bool editorSizeKnown = false;
    float editorWidth = -1.0f;
    float editorHeight = -1.0f;
    // With editorSizeKnown: the first opening's reference height and units, so that a
    // reopened editor lays out exactly as before at the remembered size.
    EditorMetrics editorMetrics;

    // Each editor calls these once (message thread). The kernel writes display values
    // while at least one editor of this processor is open.
    void editorOpened();
    void editorClosed();
    int getOpenEditorCount() const noexcept { return openEditors; }

    // The eight-letter product identifier; the update check sends it.
    std::string productId;

    // The update check's answers for the editor's header: empty until it has answered,
    // otherwise complete. Any thread.
    juce::String latestVersionText() const;
    juce::String helpAddress() const;

    // The per-user settings file (favourites); message thread.
    std::unique_ptr<SettingsFile> settingsFile;

protected:
    // Message thread, while the state is replaced: nothing is queued for the host.
    std::atomic<bool> hostChangesEnabled { true };
    // The kernel's latency, stored by prepareToPlay and every block; see reportLatency.
    LatencyHandOver latency;
    // The message thread as this processor last saw it (construction there, every timer
    // tick), so that a block can tell it runs there without the message manager's lock.
    std::atomic<juce::Thread::ThreadID> messageThreadId { nullptr };
    // The thread that built the processor: the host's own, where VST3 hosts take calls on
    // their component handler.
    const juce::Thread::ThreadID hostThreadId;
    // Set while the timer runs on another thread: blocks then apply the queued values.
    std::atomic<bool> correctionsTravelWithBlocks { true };
    // Host calls that save or restore the state, on any thread: the timer sends nothing
    // while one is in progress.
    std::atomic<int> stateCallsInProgress { 0 };
    // Values for the host, one slot per parameter index.
    HostChangeQueue pendingParameterChanges;
    // High-resolution milliseconds × 10 at construction; MIDI time values count from it.
    const double startTime;

    // Last in the constructor and first in the destructor of the class whose objects are
    // built (see the class comment). Any thread; stopTicking waits for a tick running on
    // the message thread.
    void startTicking();
    void stopTicking();

    // The link to the preset manager; each does nothing without one.
    void initialisePresetManager();
    // processBlock without its own denormal scope, for callers that already flush them.
    void processBlockInCallersDenormalMode(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void markPresetModified() noexcept;
    // Message thread: takes over a changed preset list (re-sort, favourites).
    void handOverPresetList();
    void saveFavouritesOnClose();

private:
    // The thread doing one kind of work while a Scope of it lives, null while none is;
    // asked from any thread.
    class ThreadMark
    {
    public:
        bool isCurrentThread() const noexcept
        {
            const auto marked = thread.load();
            return marked != nullptr && marked == juce::Thread::getCurrentThreadId();
        }

        class Scope
        {
        public:
            explicit Scope(ThreadMark& m) : mark(m) { mark.thread.store(juce::Thread::getCurrentThreadId()); }
            ~Scope() { mark.thread.store(nullptr); }
            Scope(const Scope&) = delete;
            Scope& operator=(const Scope&) = delete;

        private:
            ThreadMark& mark;
        };

    private:
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
    };

    // Whether the parameter change being reported needs no correction: a randomise assigns
    // values drawn in order, an undo or redo brings back values as an action and its
    // corrections left them (what it left is answered once it is done, see walkHistory).
    // Only changes on the thread doing that count: a host changing a parameter on another
    // thread meanwhile is answered as ever. Any thread.
    bool isSettledChange() const noexcept;

    int openEditors = 0;
    // The thread assigning settled values (see isSettledChange).
    ThreadMark settledChanges;
    // The thread sending queued values. Any other write of a parameter is a later, explicit
    // one and drops what is still queued for it; these are not.
    ThreadMark queuedChangeSends;
    // Settles, walks the history with walk (UndoSteps::undo or redo) as settled changes,
    // then lets the rules answer what it left.
    bool walkHistory(bool (*walk)(juce::AudioProcessorValueTreeState&));
    // Drains the queue through send(parameter, value) with every value revised first
    // (see reviseQueuedChange); stop (checked before each) keeps the rest pending.
    template <typename Stop, typename Send>
    void sendQueuedChanges(Stop&& stop, Send&& send);

    // Message thread or a host's state thread, inside replaceState: every host parameter
    // reads back the normalised form of its value.
    void settleHostParameters();
    // Inside replaceState, after settleHostParameters: the value tree holds what each
    // parameter holds. A stored value between a parameter's steps would otherwise stay in
    // the tree, and an undo that brings it back would move the parameter, whose next flush
    // into the tree becomes an undo step of its own and ends the redo history.
    void holdParameterValuesInTree();
    // Audio thread, at the start of a block, while the timer cannot send: the queued
    // values become parameter values, which JUCE's wrapper reports with the block.
    void applyQueuedChangesInBlock();
    void runGroup(juce::AudioBuffer<float>& buffer, const MidiEventGroup& group);
    // Tells the host a changed kernel latency (JUCE's setLatencySamples), one thread at a
    // time: prepareToPlay on the host's thread, the timer, or a block on the message thread
    // (or in a program without one). Never the audio thread: the wrapper would post a
    // message from there, which allocates and locks.
    void reportLatency();

    // Per list index: the slot's name, and for a Parameter its host parameter and its
    // live value. Built once so that lookups on any thread neither allocate nor lock.
    std::vector<juce::String> slotNames;
    std::vector<juce::RangedAudioParameter*> hostParameters;
    std::vector<std::atomic<float>*> hostValues;
    // Output MIDI of the current block; swapped into the host's buffer.
    juce::MidiBuffer midiOutput;
    // Held by the timer and while a state is taken over; the audio thread only tries it and
    // skips its turn when it is taken. A value sent in the middle of a restore would undo
    // part of it. Recursive because a host may answer a sent value by restoring, and a
    // restore replaces the state.
    std::recursive_mutex hostChangeLock;
    // Started at construction; its destructor cancels and waits for the request.
    std::unique_ptr<UpdateCheck> updateCheck;
    // The timer: ticks between startTicking and stopTicking.
    ProcessorTimerLifetime ticks { [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
