#pragma once

#include "engine/dsp/blocks/BiquadCoefficients.h"
#include "ui/framework/LeftButtonGesture.h"
#include "ui/framework/ParameterRange.h"
#include "ui/views/UIView.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class OnOffContainer;
class Parameter;

// The four parameters of one filter; any may be null.
struct FilterParameters
{
    Parameter* frequency = nullptr;
    Parameter* resonance = nullptr;
    Parameter* gain = nullptr;
    Parameter* state = nullptr;
};

// Two filters in series (the first drawn as a low-pass, the second as a high-pass): one
// filled magnitude curve of both over 12 Hz .. 24576 Hz and -24 .. +24 dB, a draggable
// handle per switched-on filter (frequency across, resonance up and down), an on/off switch
// per filter and a read-out of each filter's frequency and resonance.
// Message thread, except parameterChanged, which only records for the next refresh.
class DoubleFilterView : public UIView
{
public:
    // Slots of the range, host-parameter and recorded-value arrays.
    enum Slot
    {
        firstFrequency, firstResonance, firstGain, firstState,
        secondFrequency, secondResonance, secondGain, secondState,
        slotCount
    };

    static constexpr float lowestFrequency = 12.0f;
    static constexpr std::int64_t octaveCount = 11;
    static constexpr float levelHalfRange = 24.0f;
    static constexpr float highestFrequency = 21940.2985f;  // 44100 / 2.01

    DoubleFilterView(FilterParameters first, FilterParameters second);
    ~DoubleFilterView() override;

    // Any thread: records a changed value; refresh applies it.
    void parameterChanged(const juce::String& parameterId, float newValue);
    // The editor's tick: applies recorded values, polls display values, repaints on change.
    void refresh();

    virtual void setParameterValue(float normalised, juce::RangedAudioParameter* parameter, const ParameterRange* range);
    virtual void normaliseValue(float value, float& normalised, const ParameterRange& range) const;

    // Each handle's hit-test centre from the current values.
    void updateHandlePositions();

    // Display mappings over the current size, and their inverses (pixels to Hz and dB).
    float xForFrequency(float hertz) const noexcept;
    float yForLevel(float db) const noexcept;
    float frequencyAt(float x) const noexcept;
    float levelAt(float y) const noexcept;
    // |H(e^iw)| of one section at a frequency normalised to Nyquist, in double precision.
    static double biquadMagnitude(const BiquadCoefficients& c, double normalisedFrequency) noexcept;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    std::array<FilterParameters, 2> groups;
    std::array<std::unique_ptr<ParameterRange>, slotCount> ranges;
    std::array<juce::RangedAudioParameter*, slotCount> hostParameters {};
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    std::array<bool, 2> on { false, false };
    std::array<std::int32_t, 2> filterType { biquadLowPass, biquadHighPass };
    std::array<juce::Point<int>, 2> handlePosition;
    std::array<std::unique_ptr<juce::Label>, 2> readouts;
    std::array<std::unique_ptr<OnOffContainer>, 2> onOffButtons;
    // Frequency, resonance and gain of each filter in the kernel's display values.
    std::array<float*, 6> displaySources {};
    std::array<float, 6> displaySnapshots {};
    juce::Colour lightShade, darkShade;
    juce::Path responseCurve, displayCurve;
    std::array<juce::Path, 2> handleShapes;
    bool dirty = false;
    bool dragging = false;
    bool draggingFirst = false;
    bool mouseInside = false;
    juce::Point<int> mousePosition;
    bool nearestIsFirst = true;

private:
    LeftButtonGesture gesture;
    struct FilterValues
    {
        float frequency, resonance, gain;
    };

    float currentValue(int slot, float fallback) const;
    FilterValues currentValues(int filter) const;
    juce::Path responsePath(const std::array<FilterValues, 2>& values);
    void updateReadout(int filter, float frequency, float resonance);
    void buildCache();
    void applyRecorded(int slot, float value);
    // Assigns value limited to range (one plain-value write).
    static void writeLimited(juce::RangedAudioParameter* parameter, const ParameterRange* range, float value);

    std::array<juce::String, slotCount> ids;
    std::array<std::atomic<float>, slotCount> recordedValues {};
    std::array<std::atomic<bool>, slotCount> recordedPending {};
    std::atomic<bool> anyRecorded { false };
};
