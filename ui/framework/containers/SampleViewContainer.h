#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/SampleFileLoader.h"
#include "ui/views/SampleView.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ParameterUI;

// A sample view bound to eight parameters, in this order: read-head mode, read-head gain
// (dB), start, end and third cursor (%), region mode (0, 1, 2), region switch, region taper
// (%). The listener only records the converted values; the editor's tick applies them.
// Dragging a cursor writes its parameter. Audio files dropped on the view are read in the
// background and shown on the tick after the read finished. The view lies over the title row.
class SampleViewContainer : public UIContainer,
                            public SampleControlViewDelegate,
                            public juce::AudioProcessorValueTreeState::Listener
{
public:
    enum Role
    {
        readHeadMode = 0,
        readHeadGain,
        startCursor,
        endCursor,
        thirdCursor,
        regionModeRole,
        regionSwitchRole,
        regionTaperRole,
        roleCount
    };

    SampleViewContainer(ParameterUI* parameter, std::vector<Parameter*> parameters, std::string label);
    ~SampleViewContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void refresh() override;

    // Any thread: records the converted value for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    void startCursorMoved(float position) override;
    void endCursorMoved(float position) override;
    void thirdCursorMoved(float position) override;

    // A parameter value of a role as the view takes it (gain: dB to factor; percentages to
    // shares; switches and modes rounded).
    static float convert(int role, float value) noexcept;
    // Shows or hides the region and the third cursor from the region values.
    void updateRegionDisplay();

    // One parameter's last converted value, waiting for the next tick.
    struct SampleValueRecord
    {
        int parameterIndex = -1;
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    std::unique_ptr<SampleView> sampleView;
    std::unique_ptr<SampleFileLoader> sampleLoader;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::array<Parameter*, roleCount> parameters {};
    juce::RangedAudioParameter* startParameter = nullptr;
    juce::RangedAudioParameter* endParameter = nullptr;
    juce::RangedAudioParameter* thirdParameter = nullptr;
    int regionMode = 0;
    int regionSwitch = 0;
    float regionTaper = 0.0f;
    std::array<SampleValueRecord, roleCount> pendingValues;

private:
    void apply(int role, float value);
    std::array<juce::String, roleCount> parameterIds;
};
