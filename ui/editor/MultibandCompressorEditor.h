#pragma once

#include "ui/editor/Editor.h"
#include "ui/editor/MultibandCompressorDesign.h"
#include "ui/framework/containers/CompressorContainers.h"

#include <array>
#include <atomic>
#include <vector>

class MultibandCompressorProcessor;

// The product's editor: the generic editor over the product design, plus what the design
// cannot express as data: band colours, each band's switches coupled to its transfer-curve
// window and band view, mute and solo shown across the bands and on the crossover, the
// below-threshold controls greyed by side-chain routing, the dry/wet greying of the two
// gains, and the BAND section's colour following the band selector.
//
// The listener (any thread) records the watched values; the tick applies them.
class MultibandCompressorEditor : public Editor
{
public:
    struct BandControlIds
    {
        juce::uint32 colour;
        int stateId, belowThresholdId, aboveThresholdId, belowRatioId, aboveRatioId, inputId, outputId, attackId,
            releaseId, muteId, soloId, viewId, sidechainStateId;
    };
    static const std::array<BandControlIds, 3> bands;

    explicit MultibandCompressorEditor(MultibandCompressorProcessor& processor);
    ~MultibandCompressorEditor() override;

    // Applies what the listener recorded, then the generic tick (containers, rules).
    void timerCallback() override;

    MultibandCompressorDesign& productDesign;
    MultibandCompressorContainer* multibandContainer = nullptr;
    std::array<DoubleCompressorViewContainer*, 3> bandViews {};
    // Message thread: what the tick last applied.
    std::array<bool, 3> bandCompressorOn { true, true, true };
    std::array<bool, 3> bandSidechainOn { false, false, false };
    bool sidechainModeOn = false;
    std::vector<bool> silentBands { false, false, false };

protected:
    void recordParameterChange(int parameterIndex, float value) noexcept override;
    void recordCurrentValues() override;

private:
    struct Watcher
    {
        int parameterIndex = -1;
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };
    static constexpr int watchedCount = 22;
    static constexpr int slotCount = 63;

    void applyRecordedChanges();
    void applyChange(int parameterIndex, float value);
    void updateBandRouting(int band);
    void applyBandState(int band, bool on);
    void applyBandMute(int band, bool muted);
    // The soloed band comes from the three solo parameters, whatever order listeners ran in.
    void updateSoloFromParameters();
    void updateCrossoverFlags();
    void applyDryWetRule(float dryWet);
    void applyBandSectionColour(float selectorValue);
    DoubleCompressorWindow& window(int band) const { return *bandViews[static_cast<std::size_t>(band)]->view; }
    MultibandCompressorBandContainer& bandContainer(int band) const;

    std::array<Watcher, watchedCount> watchers;
    std::array<int, slotCount> watcherOfParameter {};  // watcher position per index, -1 for none
};
