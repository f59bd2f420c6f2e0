#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/ComboBoxLookAndFeel.h"
#include "ui/views/CustomArrowButton.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class DropdownListContainer;

// Told of an item chosen in a list that has no host parameter.
class DropdownListItemListener
{
public:
    virtual ~DropdownListItemListener() = default;
    virtual void itemChosen(DropdownListContainer& list, unsigned int itemIndex, const std::string& text) = 0;
};

// A choice parameter as a drop-down list between a "previous" and a "next" arrow; the
// chosen item's text stands over the list. Item i stands for the whole value
// trunc(minimum) + i. The parameter listener (any thread) only records; the editor's tick
// shows the item. A choice from the list is an undo step of its own; the arrows' steps open
// none (they join the step before).
class DropdownListContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // values: one ARGB colour per item (as the float's bit pattern) for items of their own
    // colour; empty: the items take the accent colour. refusesItemColours: the editor's
    // per-item colours leave this list alone.
    DropdownListContainer(ParameterBase* parameter, std::string label, std::vector<std::string> options,
                          std::vector<float> values, bool refusesItemColours = false);
    ~DropdownListContainer() override;

    // "LowPass" -> "Low Pass": a blank before every capital A-Z but the first character.
    static juce::String itemTextForOption(const std::string& option);

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    // Shows the recorded item.
    void refresh() override;
    void resized() override;

    // Any thread: records the item for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // The editor's per-item colours, one per item in order (items beyond the list keep the
    // accent colour); from then on the items keep them. Nothing when the list refuses them.
    void setItemColours(const std::vector<juce::Colour>& colours);
    // The colour item i is drawn in.
    juce::Colour itemColour(int index) const;

    // The user's actions: the item chosen in the list, one item back, one item on (both wrap).
    void choose();
    void stepBack();
    void stepForward();

    DropdownListItemListener* itemListener = nullptr;
    Parameter* choiceParameter = nullptr;  // the container's parameter as a Parameter
    bool showArrows = true;
    bool useItemColours = false;
    const bool refusesItemColours;
    ComboBoxLookAndFeel look;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::StringArray items;
    int selectedIndex = 0;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::ComboBox> comboBox;
    std::unique_ptr<CustomArrowButton> previousButton, nextButton;

private:
    void addItems();
    // ownUndoStep: the write opens a new undo transaction.
    void select(int index, bool ownUndoStep);
    // The item index the host parameter holds now.
    int indexOf(float value) const noexcept;

    int firstValue = 0;  // the whole value of item 0
    std::vector<juce::Colour> colours;
    std::atomic<int> recordedIndex { 0 };
    std::atomic<bool> pendingUpdate { false };
};
