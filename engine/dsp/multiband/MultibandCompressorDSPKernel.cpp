/*
 * Runs the multiband compressor engine as a host kernel, with side-chain routing, side-chain
 * filters, metering and an optional soft limiter. Switch parameters arrive on any thread through
 * parameterChanged, which stores them in atomic pending fields and bumps a change counter. The
 * audio thread copies those fields into plain members in applyPendingSwitches at the start of
 * process. process cuts the host block into pieces of at most kPieceLength samples. For each piece
 * it renders parameter rows, binds the main channels, builds and conditions the side-chain rows,
 * derives the below-section times and assembles the engine record, then runs the engine, the
 * limiter and the output copy. Two side-chain filter paths share the filters' state: a stereo
 * steady-settings path keeps its own interleaved copy and hands it back before the row-driven path
 * runs.
 */
#include "engine/dsp/multiband/MultibandCompressorDSPKernel.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/BiquadCascade.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/multiband/ScopedFlushDenormals.h"
#include "engine/dsp/vector/VectorOps.h"
#include "engine/parameters/MultibandCompressorParameterList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
using Index = MultibandCompressorParameterIndex;

constexpr std::int32_t kFilterHighPass = 1;
constexpr std::int32_t kFilterLowPass = 0;
constexpr std::int32_t kSoftLimiterCurve = 12;
// Below-section release is the band release scaled by this factor; for example, 200 ms becomes 20
// ms.
constexpr float kBelowReleaseFactor = 0.1f;
constexpr float kLimiterThresholdDb = 1.0f;  // the limiter's knee spans -1 .. +1 dBFS
constexpr float kMinimumFilterFrequency = 20.0f;  // Hz
// Longer host blocks run in pieces of this many samples, so that the few dozen rows a piece
// touches stay in the core's caches (whole 4096-sample rows do not).
constexpr std::uint64_t kPieceLength = 512;
// Pieces are written into silentRows and sidechainRows, which are kMaxRowLength long, so a piece
// must never exceed that length.
static_assert(kPieceLength <= kMaxRowLength);

// Rounding sets the on/off boundary at 0.5: 0.4 reads as off, 0.5 as on, and -0.6 rounds to -1 and
// also reads as on.
bool isOn(float value) noexcept { return std::roundf(value) != 0.0f; }

// A switch value as an index 0 .. last; values outside (or NaN) are clamped.
std::int32_t switchIndex(float value, std::int32_t last) noexcept
{
    // Examples with last = 2: 1.6 rounds to 2 and gives 2, -3 gives 0, and 5 is clamped to 2. NaN
    // fails r > 0 and gives 0.
    const float r = std::roundf(value);
    if (! (r > 0.0f))
        return 0;
    return r >= static_cast<float>(last) ? last : static_cast<std::int32_t>(r);
}

// Wraps a row as a per-sample input; its constant value is unused.
ParameterInput input(float* row) noexcept { return { 0.0f, row, true }; }

// Converts one pitch to hertz with the same steps, constants and clamps as the toHertz lambda in
// filterSidechainRows. This keeps the steady path's design frequency equal to the row path's.
float pitchToHertz(float pitch, float upper) noexcept
{
    // The row conversion's operations on one value.
    float hz = std::exp(pitch * 0.0577622652f) * kPitchZeroFrequency;
    hz = hz < kMinimumFilterFrequency ? kMinimumFilterFrequency : hz;
    return hz > upper ? upper : hz;
}
} // namespace

// A steady row becomes a constant taken from its first sample, with the row pointer kept. Anything
// else, including a null row, is returned as a per-sample input.
ParameterInput MultibandCompressorDSPKernel::param(std::int32_t index) noexcept
{
    float* r = row(index);
    if (r != nullptr && steady(index))
        return { r[0], r, false };
    return input(r);
}

MultibandCompressorDSPKernel::MultibandCompressorDSPKernel()
    : parameterRows(std::make_unique<ParameterBufferList>(static_cast<std::size_t>(Index::slotCount))),
      engine(std::make_unique<MultibandCompressor>()),
      sidechainGain(std::make_unique<Gain>()),
      limiter(std::make_unique<Waveshaper>()),
      sidechainHighPass(std::make_unique<BiquadFilter>(kFilterHighPass, 1)),
      sidechainLowPass(std::make_unique<BiquadFilter>(kFilterLowPass, 1)),
      sidechainMeter(std::make_unique<PeakMeter>(true)),
      highPassFrequencyRow(kMaxRowLength, 0.0f),
      lowPassFrequencyRow(kMaxRowLength, 0.0f),
      sidechainRows(maxChannels, kMaxRowLength),
      silentRows(maxChannels, kMaxRowLength),
      meterSilence(PeakMeter::window, 0.0f)
{
    // Below-section time rows get full length because the varying case fills all n samples of a
    // piece.
    for (auto& r : belowAttackRows)
        r.assign(kMaxRowLength, 0.0f);
    for (auto& r : belowReleaseRows)
        r.assign(kMaxRowLength, 0.0f);

    bindParameterList(new MultibandCompressorParameterList());

    // Display-value parameter indices are sorted before each gets its own private copy of its row.
    displayParameters = displayValueParameters();
    std::sort(displayParameters.begin(), displayParameters.end());
    for (std::size_t index : displayParameters)
        parameterRows->createPrivateCopies(index, 1);
    // Rows kept while unchanged let processPiece skip re-deriving times; it invalidates the copies
    // itself before shifting times again.
    parameterRows->keepCopiesWhileUnchanged = true;  // see processPiece

    // The engine's meters write straight into the view parameter's UI value slots.
    engine->meterOut = uiValues[static_cast<std::size_t>(Index::multibandCompressorView)];
    silenceMeters();

    // Defaults are applied only while defaultsApplied is unset, and the ramps are settled so the
    // first rendered rows start at the defaults rather than ramping toward them.
    if (! defaultsApplied)
    {
        for (Parameter* p : parameterList->parameters)
            setParameter(p->id, p->defaultValue, minimumRampLength.load());
        settleParameterRamps();
        defaultsApplied = true;
    }
    limiter->type = kSoftLimiterCurve;
    // Latencies are tabulated here at the engine's current rate, and again in prepare once the
    // host rate is known.
    tabulateLatencies();
    // Forcing the apply copies every pending switch into the engine even though the change counter
    // has not moved since construction.
    applyPendingSwitches(true);
}

MultibandCompressorDSPKernel::~MultibandCompressorDSPKernel() = default;

// The position and bus arguments are ignored. Only the engine and the side-chain filters and meter
// are reset.
void MultibandCompressorDSPKernel::reset(std::uint64_t, std::uint64_t, std::int32_t)
{
    engine->reset();
    sidechainHighPass->reset();
    sidechainLowPass->reset();
    sidechainMeter->reset();
}

void MultibandCompressorDSPKernel::prepare()
{
    FilterDSPKernel::prepare();
    // The channel count is clamped to 1 .. maxChannels, so the engine never expects more channels
    // than the kernel's row tables hold.
    const std::int32_t channels = std::clamp(channelCount, 1, static_cast<std::int32_t>(maxChannels));
    engine->prepare(channels, sampleRate);
    tabulateLatencies();
    sidechainHighPass->prepare(channels, sampleRate);
    sidechainLowPass->prepare(channels, sampleRate);
    sidechainMeter->prepare(channels, sampleRate);
    sidechainGain->prepare(channels, sampleRate);
    limiter->prepare(channels, sampleRate);
    // Unlike reset, prepare also rebuilds the latency table for the new rate and reapplies the
    // switches and look-ahead.
    steadyFilters.valid = false;  // the filters' sections were built afresh
    applyPendingSwitches(true);
    // The look-ahead is reapplied so its sample length matches the new rate.
    setLookAhead(lookAheadIndex);
}

void MultibandCompressorDSPKernel::silenceMeters() noexcept
{
    // Slots without UI storage are skipped. Each value is written through atomic_ref because a
    // reader may load it concurrently.
    const auto fill = [this](std::int32_t index, float silence) {
        const auto slot = static_cast<std::size_t>(index);
        float* values = slot < uiValues.size() ? uiValues[slot] : nullptr;
        if (values == nullptr)
            return;
        const auto count = static_cast<std::size_t>(parameterList->slots[slot]->uiValueCount);
        for (std::size_t i = 0; i < count; ++i)
            std::atomic_ref<float>(values[i]).store(silence, std::memory_order_relaxed);
    };
    fill(Index::multibandCompressorView, kLevelFloorDb);
    fill(Index::sidechainMeter, 0.0f);  // dB + 100, floored at 0
}

int MultibandCompressorDSPKernel::getLatencySamples()
{
    // The latency follows the requested look-ahead index rather than the applied one, so the host
    // learns of a change before the audio thread applies it.
    const std::int32_t index = std::clamp(pending.lookAheadIndex.load(std::memory_order_acquire), 0, 2);
    return latencyForIndex[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

int MultibandCompressorDSPKernel::latencySamplesAt(double rate)
{
    const std::int32_t index = std::clamp(pending.lookAheadIndex.load(std::memory_order_acquire), 0, 2);
    // Computes the latency for an arbitrary rate directly, without using or changing the tabulated
    // values.
    return MultibandCompressor::lookAheadSamplesFor(lookAheadTable[static_cast<std::size_t>(index)], rate);
}

void MultibandCompressorDSPKernel::tabulateLatencies() noexcept
{
    for (std::size_t i = 0; i < latencyForIndex.size(); ++i)
        latencyForIndex[i].store(MultibandCompressor::lookAheadSamplesFor(lookAheadTable[i], engine->sampleRate),
                                 std::memory_order_relaxed);
}

void MultibandCompressorDSPKernel::setLookAhead(std::int32_t index)
{
    // An out-of-range index is clamped to the table's ends, so 5 with a three-entry table selects
    // the last entry.
    lookAheadIndex = std::clamp(index, 0, static_cast<std::int32_t>(lookAheadTable.size()) - 1);
    engine->setLookAhead(lookAheadTable[static_cast<std::size_t>(lookAheadIndex)]);
}

void MultibandCompressorDSPKernel::updateBandSidechainRouting(std::int32_t band) noexcept
{
    if (band < 0 || band >= static_cast<std::int32_t>(bandCount))
        return;
    const auto b = static_cast<std::size_t>(band);
    // A band's below section is turned off only when that band is side-chained and some side-chain
    // source is selected.
    engine->bands[b]->compressor->belowEnabled = ! (bandSidechain[b] && sidechainSource != 0);
}

void MultibandCompressorDSPKernel::parameterChanged(std::int32_t index, float value)
{
    storeSwitch(index, value);
    // The release increment follows the value's store, so a reader that acquires the new count
    // also sees the value.
    pending.changes.fetch_add(1, std::memory_order_release);
}

void MultibandCompressorDSPKernel::storeSwitch(std::int32_t index, float value)
{
    const bool on = isOn(value);
    constexpr auto relaxed = std::memory_order_relaxed;
    switch (index)
    {
        case Index::belowCompressorAttackExpander: pending.attackExpander.store(on, relaxed); return;
        case Index::lookAhead:
            // The request counter is bumped on every store, even when the index repeats.
            // applyPendingSwitches therefore reapplies the look-ahead and resets the processing
            // each time.
            pending.lookAheadIndex.store(switchIndex(value, 2), std::memory_order_release);
            pending.lookAheadRequests.fetch_add(1, std::memory_order_release);
            return;
        case Index::limiterOnOff: pending.limiter.store(on, relaxed); return;
        case Index::sidechainMode: pending.sidechainSource.store(switchIndex(value, 2), relaxed); return;
        case Index::sidechainListen: pending.listen.store(on, relaxed); return;
        case Index::sidechainHighPassState: pending.highPass.store(on, relaxed); return;
        case Index::sidechainLowPassState: pending.lowPass.store(on, relaxed); return;
        default: break;
    }
    // The three per-band side-chain switches sit at consecutive indices starting at
    // lowBandSidechainState.
    if (index >= Index::lowBandSidechainState && index < Index::lowBandSidechainState + 3)
    {
        pending.bandSidechain[static_cast<std::size_t>(index - Index::lowBandSidechainState)].store(on, relaxed);
        return;
    }
    // Band parameters occupy three consecutive blocks of bandStride. For example, lowBandBase +
    // bandStride + muteOffset decodes to band 1, offset muteOffset.
    if (index < Index::lowBandBase || index >= Index::lowBandBase + 3 * Index::bandStride)
        return;
    const std::int32_t band = (index - Index::lowBandBase) / Index::bandStride;
    const std::int32_t offset = (index - Index::lowBandBase) % Index::bandStride;
    const auto b = static_cast<std::size_t>(band);
    switch (offset)
    {
        case Index::compressorStateOffset: pending.bandEnabled[b].store(on, relaxed); break;
        case Index::muteOffset: pending.bandMuted[b].store(on, relaxed); break;
        case Index::soloOffset:
        {
            // The solo rule depends on the order of the changes, so each one is applied
            // to the whole state at once.
            std::uint32_t expected = pending.solo.load(std::memory_order_acquire);
            // If another thread changed the packed state first, compare_exchange_weak reloads
            // expected and the solo rule is applied again to the newer state.
            std::uint32_t desired = 0;
            do
            {
                MultibandSoloState state = MultibandSoloState::unpack(expected);
                state.handleSoloSwitch(band, on);
                desired = state.pack();
            } while (! pending.solo.compare_exchange_weak(expected, desired, std::memory_order_acq_rel,
                                                          std::memory_order_acquire));
            break;
        }
        default: break;
    }
}

void MultibandCompressorDSPKernel::applyPendingSwitches(bool force)
{
    // Read before the values: a change published meanwhile is taken on the next call.
    const std::uint32_t changes = pending.changes.load(std::memory_order_acquire);
    // Unless forced, nothing is copied while the counter matches the last applied value.
    if (! force && changes == appliedChanges)
        return;
    appliedChanges = changes;
    constexpr auto relaxed = std::memory_order_relaxed;
    // The attack-expander switch selects the factor applied to band attack times for the below
    // section: 15 when on, 2 when off.
    belowAttackMultiplier = pending.attackExpander.load(relaxed) ? 15.0f : 2.0f;
    limiterOn = pending.limiter.load(relaxed);
    listen = pending.listen.load(relaxed);
    highPassOn = pending.highPass.load(relaxed);
    lowPassOn = pending.lowPass.load(relaxed);
    sidechainSource = pending.sidechainSource.load(relaxed);
    // Each band's routing is then recomputed from the fresh sidechainSource and bandSidechain
    // values.
    engine->sidechainEnabled = sidechainSource != 0;
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        MultibandCompressorBand& band = *engine->bands[b];
        band.enabled = pending.bandEnabled[b].load(relaxed);
        band.muted = pending.bandMuted[b].load(relaxed);
        bandSidechain[b] = pending.bandSidechain[b].load(relaxed);
        band.sidechained = bandSidechain[b] ? 1 : 0;
        updateBandSidechainRouting(static_cast<std::int32_t>(b));
    }
    engine->setSoloState(MultibandSoloState::unpack(pending.solo.load(std::memory_order_acquire)));

    const std::uint32_t requests = pending.lookAheadRequests.load(std::memory_order_acquire);
    // Look-ahead changes are taken only when the request counter has moved. The new look-ahead is
    // then set and the engine and side-chain state are reset.
    if (requests != appliedLookAheadRequests)
    {
        appliedLookAheadRequests = requests;
        setLookAhead(pending.lookAheadIndex.load(std::memory_order_acquire));
        reset(0, 0, 0);
    }
}

// chosen holds values already drawn in the same pass, so a below threshold can be kept under an
// above threshold chosen before it.
float MultibandCompressorDSPKernel::randomParameterValue(std::map<std::int32_t, float> chosen, std::int32_t index,
                                                         float value)
{
    // The base has drawn `value` uniformly over the parameter's normalised range; reuse
    // that draw for the product's narrower ranges.
    Parameter* p = parameterList->parameterAt(static_cast<std::size_t>(index));
    if (p == nullptr)
        return value;
    float r = value;
    // The draw is mapped back to 0 .. 1 with the parameter's own normalising function when it has
    // one, or linearly over min .. max otherwise.
    if (p->toNormalised != nullptr)
        p->toNormalised(p->minValue, p->maxValue, &r, 1);
    else
        r = (value - p->minValue) / (p->maxValue - p->minValue);
    r = std::clamp(r, 0.0f, 1.0f);
    const auto between = [r](float a, float b) { return a + (b - a) * r; };

    switch (index)
    {
        // The draw is reused over a narrower range; for example, r = 0.5 gives 275 Hz for the low
        // crossover.
        case Index::lowBandFrequency: return between(50.0f, 500.0f);
        case Index::highBandFrequency: return between(1000.0f, 10000.0f);
        default: break;
    }
    if (index < Index::lowBandBase || index >= Index::lowBandBase + 3 * Index::bandStride)
        return value;
    // base is the first index of the band block containing index, so index - base is the offset
    // within that band.
    const std::int32_t base = Index::lowBandBase + (index - Index::lowBandBase) / Index::bandStride * Index::bandStride;
    switch (index - base)
    {
        case Index::aboveThresholdOffset: return between(-30.0f, 0.0f);
        case Index::belowThresholdOffset:
        {
            const auto above = chosen.find(base + Index::aboveThresholdOffset);
            // The ceiling is the above threshold already chosen in this pass, or otherwise the
            // current value, and it is floored at -60. With a ceiling of -20 and r = 0.5, the
            // result is -40.
            const float ceiling = above != chosen.end() ? above->second : getParameterValue(base + Index::aboveThresholdOffset);
            return between(-60.0f, std::max(ceiling, -60.0f));
        }
        case Index::bandInputOffset:
        case Index::bandOutputOffset: return between(-6.0f, 6.0f);
        default: return value;
    }
}

void MultibandCompressorDSPKernel::process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex)
{
    // Denormals are flushed for the duration of this call only.
    ScopedFlushDenormals noDenormals;
    if (pending.changes.load(std::memory_order_acquire) != appliedChanges)
        applyPendingSwitches();
    // A pending reset runs even for an empty block, before the early return.
    runPendingReset(numSamples, startSample, busIndex);
    if (numSamples == 0)
        return;
    // Each piece starts at the host offset plus the samples already done; 1300 samples run as
    // pieces of 512, 512 and 276 starting at 0, 512 and 1024.
    for (std::uint64_t done = 0; done < numSamples; done += kPieceLength)
    {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(numSamples - done, kPieceLength));
        processPiece(n, static_cast<std::size_t>(startSample + done), busIndex);
    }
}

// Inline: one call per piece, a few instructions of work around the copies.
inline void MultibandCompressorDSPKernel::routeSidechain(std::size_t n, std::size_t start) noexcept
{
    const std::size_t channels = activeChannels();
    // Source 0 means no side chain, and source k reads input bus k - 1, so source 1 reads the main
    // bus. A missing bus or channel yields zeros.
    const std::int32_t bus = sidechainSource - 1;
    const ChannelPointerTable* table = nullptr;
    if (sidechainSource != 0 && bus >= 0 && static_cast<std::size_t>(bus) < inputBusTables.size())
        table = &inputBusTables[static_cast<std::size_t>(bus)];
    for (std::size_t c = 0; c < channels; ++c)
    {
        const float* source = table != nullptr ? (*table)[c] : nullptr;
        // The rows are the kernel's own: never the host's channels.
        if (source != nullptr)
            std::memcpy(sidechainRows[c], source + start, n * sizeof(float));
        else
            VectorOps::fill(sidechainRows[c], 0.0f, n);
    }
}

void MultibandCompressorDSPKernel::processPiece(std::size_t n, std::size_t start, std::int32_t) noexcept
{
    const std::size_t channels = activeChannels();
    // Every parameter row is rendered for this piece's length before any of them is read.
    renderParameterBuffers(n, *parameterRows);

    const ChannelPointerTable* mainTable = inputBusTables.empty() ? nullptr : &inputBusTables[0];
    // All maxChannels slots are bound. A channel the host did not supply gets a silent row zeroed
    // for this piece, so the engine never reads a null pointer.
    for (std::size_t c = 0; c < maxChannels; ++c)
    {
        float* host = mainTable != nullptr ? (*mainTable)[c] : nullptr;
        if (host != nullptr)
        {
            mainChannels[c] = host + start;
        }
        else
        {
            mainChannels[c] = silentRows[c];
            VectorOps::fill(silentRows[c], 0.0f, n);
        }
    }

    routeSidechain(n, start);
    // Rows that hold what the last piece left keep the last piece's decision.
    if (! parameterRows->unchanged)
    {
        sidechainGainDb = param(Index::sidechainGain);
        // A steady 0 dB is a gain of exactly 1: nothing to multiply.
        sidechainGainUnity = ! sidechainGainDb.perSample && sidechainGainDb.row != nullptr && sidechainGainDb.value == 0.0f;
    }
    // Gain is applied per channel before filtering and metering, so both see the scaled side
    // chain.
    if (! sidechainGainUnity)
        for (std::size_t c = 0; c < channels; ++c)
            sidechainGain->process(sidechainRows[c], static_cast<std::uint32_t>(n), { sidechainGainDb });
    filterSidechain(n);
    // Only an open editor reads the side-chain meter. When one opens, the meter starts from
    // silence rather than from what it held when the last one closed.
    const bool display = displayEnabled.load(std::memory_order_relaxed);
    if (display)
    {
        if (! sidechainMetered)
            for (std::size_t c = 0; c < channels; ++c)
                sidechainMeter->process(meterSilence.data(), meterSilence.size(), c, {});
        for (std::size_t c = 0; c < channels; ++c)
            sidechainMeter->process(sidechainRows[c], n, c, {});
    }
    // Remembering the state lets the next piece tell whether the editor has just opened.
    sidechainMetered = display;

    // While the rows hold what the last piece of this length left and the switch that feeds
    // the below times is the same, the shifted times and the assembled record still hold.
    const bool reuse = parameterRows->unchanged && assembledLength == n
                       && assembledAttackMultiplier == belowAttackMultiplier;
    // When parameter rows were re-rendered, or the piece length or attack multiplier changed, the
    // times are derived again and the engine record is rebuilt with a new revision.
    if (! reuse)
    {
        if (parameterRows->unchanged)
            parameterRows->invalidatePrivateCopies();  // the times are shifted afresh
        computeEffectiveTimes(n);
        assembleParameters(engineParameters);
        assembledLength = n;
        assembledAttackMultiplier = belowAttackMultiplier;
    }
    // The engine meters only while the editor reads them.
    engine->metersWanted = display;
    // The engine works in place on mainChannels, which are host buffers or silent rows, and it
    // detects on the kernel's side-chain rows.
    engine->processChannels(mainChannels.data(), sidechainRows.buffers(), n, 0, engineParameters);

    // The limiter is skipped whenever leavesUntouched reports true for every active channel at the
    // 1 dB knee threshold.
    if (limiterOn && ! limiter->leavesUntouched(mainChannels.data(), channels, n, kLimiterThresholdDb))
    {
        WaveshaperParameters shape;
        // The threshold is passed as a constant, with no row.
        shape.amount = { kLimiterThresholdDb, nullptr, false };
        for (std::size_t c = 0; c < channels; ++c)
            limiter->process(mainChannels[c], n, 0, shape);
    }

    // Hosts mostly process in place: the engine then wrote the output already.
    const bool inPlace = ! outputBusTables.empty() && ! inputBusTables.empty()
                         && outputBusTables[0][0] == inputBusTables[0][0] && outputBusTables[0][1] == inputBusTables[0][1];
    // Output is copied when the buses are not in place, or when side-chain listening replaces the
    // output with the side-chain rows.
    if (! inPlace || (sidechainSource != 0 && listen))
        writeOutput(n, start);

    if (display)
    {
        // Display values and the per-channel side-chain levels are published only while the editor
        // is open.
        writeDisplayValues(*parameterRows, displayParameters);
        float* meter = uiValues[static_cast<std::size_t>(Index::sidechainMeter)];
        for (std::size_t c = 0; c < channels; ++c)
            std::atomic_ref<float>(meter[c]).store(sidechainMeter->level(c), std::memory_order_relaxed);
    }
}

void MultibandCompressorDSPKernel::filterSidechain(std::size_t n) noexcept
{
    // The steady stereo path is tried first; if it declines, the row-driven filters run instead.
    if ((highPassOn || lowPassOn) && ! filterSidechainSteady(n))
        filterSidechainRows(n);
}

void MultibandCompressorDSPKernel::filterSidechainRows(std::size_t n) noexcept
{
    const std::size_t channels = activeChannels();
    returnSidechainMemory();  // the designs follow the rows from here on
    // The upper limit is the sample rate divided by 2.1; at 48000 Hz that is about 22857 Hz.
    const auto upper = static_cast<float>(sampleRate / 2.1);
    const auto toHertz = [n, upper](const float* pitch, float* hz) {
        VectorOps::multiplyConstant(pitch, 0.0577622652f, hz, n);
        VectorOps::exp(hz, hz, n);
        VectorOps::multiplyConstant(hz, kPitchZeroFrequency, hz, n);
        VectorOps::thresholdBelow(hz, kMinimumFilterFrequency, hz, n);
        VectorOps::thresholdAbove(hz, upper, hz, n);
    };
    if (highPassOn)
    {
        // The frequencies are converted to hertz row by row so that they can vary within a piece.
        toHertz(row(Index::sidechainHighPassFrequency), highPassFrequencyRow.data());
        BiquadFilterParameters fp;
        fp.frequency = input(highPassFrequencyRow.data());
        fp.resonance = input(row(Index::sidechainHighPassResonance));
        for (std::size_t c = 0; c < channels; ++c)
            sidechainHighPass->process(sidechainRows[c], n, c, fp);
    }
    if (lowPassOn)
    {
        toHertz(row(Index::sidechainLowPassFrequency), lowPassFrequencyRow.data());
        BiquadFilterParameters fp;
        fp.frequency = input(lowPassFrequencyRow.data());
        fp.resonance = input(row(Index::sidechainLowPassResonance));
        for (std::size_t c = 0; c < channels; ++c)
            sidechainLowPass->process(sidechainRows[c], n, c, fp);
    }
}

void MultibandCompressorDSPKernel::returnSidechainMemory() noexcept
{
    // Copies each lane's two delay values back into the filter's own section: lanes 0 and 1 are
    // left, and lanes 2 and 3 are right. The row-driven filters then continue from where the
    // steady loop stopped.
    SteadySidechainFilters& f = steadyFilters;
    if (! f.valid)
        return;
    for (std::size_t k = 0; k < f.count; ++k)
        for (const auto& [own, lane] : { std::pair { f.left[k], k }, std::pair { f.right[k], 2 + k } })
            std::copy_n(f.lanes[lane].delay, 2, own->delay);
    f.valid = false;
}

bool MultibandCompressorDSPKernel::filterSidechainSteady(std::size_t n) noexcept
{
    // All four settings must be steady, even those of a filter that is switched off, and exactly
    // two channels must be active.
    if (activeChannels() != 2 || ! steady(Index::sidechainHighPassFrequency)
        || ! steady(Index::sidechainHighPassResonance) || ! steady(Index::sidechainLowPassFrequency)
        || ! steady(Index::sidechainLowPassResonance))
        return false;
    // Up to two sections per channel in series, both channels interleaved; each section is
    // the transposed direct form II of VectorOps::biquad with its operations in its order.
    SteadySidechainFilters& f = steadyFilters;
    const float highPassPitch = row(Index::sidechainHighPassFrequency)[0];
    const float highPassResonance = row(Index::sidechainHighPassResonance)[0];
    const float lowPassPitch = row(Index::sidechainLowPassFrequency)[0];
    const float lowPassResonance = row(Index::sidechainLowPassResonance)[0];
    // Compared as bits, so a NaN setting matches itself: its design would come out the same.
    const __m128 settings = _mm_setr_ps(highPassPitch, highPassResonance, lowPassPitch, lowPassResonance);
    // _mm_load_si128 requires f.settings to be 16-byte aligned. All 16 bytes must match for the
    // mask to equal 0xffff.
    const bool sameSettings =
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(settings),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(f.settings.data()))))
        == 0xffff;
    // The designs are rebuilt when no cache exists, when either filter switch changed, or when any
    // setting's bits changed.
    if (! f.valid || f.highPass != highPassOn || f.lowPass != lowPassOn || ! sameSettings)
    {
        // The current lane state is handed back first, so updateDesign and the lane copy below
        // start from the latest filter memory.
        returnSidechainMemory();
        const auto upper = static_cast<float>(sampleRate / 2.1);
        std::array<BiquadFilter*, 2> filters {};
        f.count = 0;
        if (highPassOn)
        {
            sidechainHighPass->updateDesign(pitchToHertz(highPassPitch, upper), highPassResonance, 0.0f);
            filters[f.count++] = sidechainHighPass.get();
        }
        if (lowPassOn)
        {
            sidechainLowPass->updateDesign(pitchToHertz(lowPassPitch, upper), lowPassResonance, 0.0f);
            filters[f.count++] = sidechainLowPass.get();
        }
        // Lanes are cleared and filled in filter order, high-pass before low-pass, so lane k holds
        // the left section and lane 2 + k the right one.
        f.lanes = {};
        for (std::size_t k = 0; k < f.count; ++k)
        {
            f.left[k] = filters[k]->sectionsOf(0);
            f.right[k] = filters[k]->sectionsOf(1);
            f.lanes[k] = *f.left[k];
            f.lanes[2 + k] = *f.right[k];
        }
        f.highPass = highPassOn;
        f.lowPass = lowPassOn;
        _mm_store_ps(reinterpret_cast<float*>(f.settings.data()), settings);
        f.valid = true;
    }
    float* x0 = sidechainRows[0];
    float* x1 = sidechainRows[1];
    // One section's step: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
    struct Section
    {
        // Taps 0, 1 and 2 are the feedforward coefficients and taps 4 and 5 the feedback ones. s1
        // and s2 start from the section's stored delay.
        float b0, b1, b2, a1, a2, s1, s2;
        explicit Section(const BiquadState& b) noexcept
            : b0(b.taps[0]), b1(b.taps[1]), b2(b.taps[2]), a1(b.taps[4]), a2(b.taps[5]), s1(b.delay[0]), s2(b.delay[1])
        {
        }
        Section() noexcept : b0(0), b1(0), b2(0), a1(0), a2(0), s1(0), s2(0) {}
        float step(float x) noexcept
        {
            const float y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };
    const auto section = [&f](std::size_t lane) { return Section(f.lanes[lane]); };
    // Keeps the memory cleaned as BiquadCascade::sanitise cleans it, all four lanes at once.
    const auto keep = [&f](const Section& l0, const Section& l1, const Section& r0, const Section& r1) {
        // Lanes 0 and 1 are left and lanes 2 and 3 are right; an unused section passes its zero
        // state, which is written back to the unused lanes.
        __m128 s1 = _mm_setr_ps(l0.s1, l1.s1, r0.s1, r1.s1);
        __m128 s2 = _mm_setr_ps(l0.s2, l1.s2, r0.s2, r1.s2);
        BiquadCascade::sanitiseLanes(s1, s2);
        alignas(16) float clean[2][4];
        _mm_store_ps(clean[0], s1);
        _mm_store_ps(clean[1], s2);
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            f.lanes[lane].delay[0] = clean[0][lane];
            f.lanes[lane].delay[1] = clean[1][lane];
        }
    };
    if (f.count == 2)
    {
        // With both filters on, each sample goes through the high-pass and then the low-pass, on
        // each channel independently.
        Section l0 = section(0), l1 = section(1), r0 = section(2), r1 = section(3);
        for (std::size_t i = 0; i < n; ++i)
        {
            x0[i] = l1.step(l0.step(x0[i]));
            x1[i] = r1.step(r0.step(x1[i]));
        }
        keep(l0, l1, r0, r1);
    }
    else if (f.count == 1)
    {
        Section l0 = section(0), r0 = section(2);
        for (std::size_t i = 0; i < n; ++i)
        {
            x0[i] = l0.step(x0[i]);
            x1[i] = r0.step(x1[i]);
        }
        // A default Section supplies zero state for the absent second lane of each channel.
        const Section none;
        keep(l0, none, r0, none);
    }
    return true;
}

void MultibandCompressorDSPKernel::computeEffectiveTimes(std::size_t n) noexcept
{
    const auto count = static_cast<std::int32_t>(n);
    // Each factor moves the time's position on its cubic curve; the rows are private
    // copies refreshed every sub-block, so the factors never accumulate.
    const auto shift = [this, n, count](float* times, const float* factor, float minValue, float maxValue) {
        // The factor row's steadiness is looked up by checking which of the two factor rows was
        // passed in. A steady factor is tested at its first sample only, a varying one by its
        // minimum and maximum.
        const bool steadyFactor = steady(factor == row(Index::attackFactor) ? Index::attackFactor : Index::releaseFactor);
        if (steadyFactor ? factor[0] == 0.0f : (VectorOps::minimumOf(factor, n) == 0.0f && VectorOps::maximumOf(factor, n) == 0.0f))
            return;  // no shift: the times stay as they are
        // The times are moved to their normalised position, offset by the factor, and mapped back
        // through the same cubic curve.
        cubicCurveToNormalised(minValue, maxValue, times, count);
        VectorOps::add(times, factor, times, n);
        cubicCurveFromNormalised(minValue, maxValue, times, count);
    };
    // The low band's attack and release ranges serve as the curve limits for all three bands.
    const Parameter& attack = *parameterList->parameterAt(static_cast<std::size_t>(Index::lowBandBase + Index::attackOffset));
    const Parameter& release = *parameterList->parameterAt(static_cast<std::size_t>(Index::lowBandBase + Index::releaseOffset));
    const float* releaseFactor = row(Index::releaseFactor);
    const float* attackFactor = row(Index::attackFactor);
    for (std::size_t b = 0; b < bandCount; ++b)
        shift(row(Index::bandBase(static_cast<std::int32_t>(b)) + Index::releaseOffset), releaseFactor,
              release.minValue, release.maxValue);
    for (std::size_t b = 0; b < bandCount; ++b)
        shift(row(Index::bandBase(static_cast<std::int32_t>(b)) + Index::attackOffset), attackFactor,
              attack.minValue, attack.maxValue);
    const bool steadyAttackFactor = steady(Index::attackFactor);
    const bool steadyReleaseFactor = steady(Index::releaseFactor);
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        // A time counts as steady only when both its factor and its band row are steady. Below
        // attack is attack times the multiplier (10 ms × 15 = 150 ms) and below release is release
        // × 0.1; only sample 0 is computed when the time is steady.
        const std::int32_t base = Index::bandBase(static_cast<std::int32_t>(b));
        steadyAttack[b] = steadyAttackFactor && steady(base + Index::attackOffset);
        steadyRelease[b] = steadyReleaseFactor && steady(base + Index::releaseOffset);
        // Steady times are read from their first sample only.
        VectorOps::multiplyConstant(row(base + Index::attackOffset), belowAttackMultiplier, belowAttackRows[b].data(),
                                    steadyAttack[b] ? 1 : n);
        VectorOps::multiplyConstant(row(base + Index::releaseOffset), kBelowReleaseFactor, belowReleaseRows[b].data(),
                                    steadyRelease[b] ? 1 : n);
    }
}

// Fills the engine record from the current rows. The revision is incremented and skips 0 on wrap,
// so the maximum value is followed by 1, and bands can tell a reassembled record from one they
// already hold.
void MultibandCompressorDSPKernel::assembleParameters(MultibandCompressorParameters& p) noexcept
{
    // An input marked constant by `param` is read from its first sample; a steady time's
    // below row holds only that sample, so it goes without its row.
    const auto time = [](float* r, bool isSteady) -> ParameterInput {
        return isSteady ? ParameterInput { r[0], nullptr, false } : input(r);
    };
    // The crossover record is cleared before the two frequencies are set, so no other field keeps
    // a value from the last assembly.
    p.crossover = {};
    p.crossover.lowFrequency = param(Index::lowBandFrequency);
    p.crossover.highFrequency = param(Index::highBandFrequency);
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        const std::int32_t base = Index::bandBase(static_cast<std::int32_t>(b));
        MultibandCompressorBandParameters& band = p.bands[b];
        band.aboveThreshold = param(base + Index::aboveThresholdOffset);
        band.aboveRatio = param(base + Index::aboveRatioOffset);
        // Steady times pass their first sample with no row; the below rows in that case hold only
        // that one computed sample.
        band.attack = time(row(base + Index::attackOffset), steadyAttack[b]);
        band.release = time(row(base + Index::releaseOffset), steadyRelease[b]);
        band.belowThreshold = param(base + Index::belowThresholdOffset);
        band.belowRatio = param(base + Index::belowRatioOffset);
        band.belowAttack = time(belowAttackRows[b].data(), steadyAttack[b]);
        band.belowRelease = time(belowReleaseRows[b].data(), steadyRelease[b]);
        band.outputGain = param(base + Index::bandOutputOffset);
        band.inputGain = param(base + Index::bandInputOffset);
    }
    p.outputGain = param(Index::outputGain);
    p.inputGain = param(Index::inputGain);
    p.dryGain = param(Index::dryGain);
    p.knee = param(Index::knee);
    p.dryWet = param(Index::dryWet);
    // Reassembled only when the rows may have changed (see processPiece); never 0.
    p.revision = p.revision + 1 != 0 ? p.revision + 1 : 1;
}

void MultibandCompressorDSPKernel::writeOutput(std::size_t n, std::size_t start) noexcept
{
    if (outputBusTables.empty())
        return;
    const ChannelPointerTable& out = outputBusTables[0];
    const bool monitorSidechain = sidechainSource != 0 && listen;
    const std::size_t channels = activeChannels();
    for (std::size_t c = 0; c < channels; ++c)
    {
        // Output channels the host left null are skipped.
        if (out[c] == nullptr)
            continue;
        float* dst = out[c] + start;
        const float* src = monitorSidechain ? sidechainRows[c] : mainChannels[c];
        // When the source already is the destination, as when processing in place, no copy is
        // made.
        if (dst != src)
            VectorOps::copy(src, dst, n);
    }
}
