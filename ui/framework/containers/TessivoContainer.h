#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SliderContainer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The value range and unit of one row of a scale.
struct TessivoRowRange
{
    float defaultValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    juce::String unitText;
    ControlEditorEntry::Mapping mapping = nullptr;  // null: linear
    std::uint64_t context = 0;                      // handed on with the mapping
    int dependentRow = -1;                          // greyed out while this row's parameter is 0; -1 none
};

// One row of a scale as the control editor shows it.
struct TessivoRowDescription
{
    std::string name;
    const TessivoRowRange* range = nullptr;
};

// The rows of every scale, by the scale's name.
using TessivoScaleTable = std::map<std::string, std::vector<const TessivoRowDescription*>>;

// One shown row: a palette control and its share of the height.
struct TessivoRow
{
    UIContainer* control = nullptr;
    int weight = 1;
};

// A stack of rows, each one control of a palette of eight over the first three parameters
// (three sliders, three knobs, a three-way radio, an on/off switch). An owner chooses the
// rows and their weights and supplies the table of row ranges per scale name; the container
// then stacks the rows, rewrites the sliders' and knobs' value texts through each row's range
// and unit, greys out dependent rows, and offers a row's range to the control editor on a
// right click. Without rows it shows nothing. The listener only records; refresh applies.
class TessivoContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    TessivoContainer(std::vector<Parameter*> parameters, std::string label);
    ~TessivoContainer() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override {}
    void resized() override { layoutRows(); }
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    // Any thread: records the value for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // The owner's choice of rows (palette controls of this container): shows them, hides the
    // rest and stacks them.
    void setRows(std::vector<TessivoRow> newRows);
    // Stacks the rows over the height in proportion to their weights.
    void layoutRows();
    // The row under a height in the container; the number of rows below the last.
    std::size_t rowAt(float y) const noexcept;

    const TessivoScaleTable* scaleTable = nullptr;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    std::string currentScale { "Volume" };
    std::unique_ptr<SliderContainer> slider1, slider2, slider3;
    std::unique_ptr<KnobContainer> knob1, knob2, knob3;
    std::unique_ptr<RadioContainer> radio;
    std::unique_ptr<OnOffContainer> onOff;
    std::vector<UIContainer*> controls;
    std::vector<TessivoRow> rows;
    std::vector<Parameter*> parameters;
    std::vector<juce::RangedAudioParameter*> stateParameters;

private:
    // The scale's row at position i; null when there is none.
    const TessivoRowDescription* rowDescription(std::size_t i) const;
    void apply(std::size_t i, float value);

    struct PendingValue
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };
    std::vector<juce::String> parameterIds;
    std::unique_ptr<PendingValue[]> pendingValues;
};
