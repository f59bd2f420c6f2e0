#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One toggle button per option in one radio group; the chosen button's index is the
// parameter's value. Stacked top to bottom, or side by side when horizontal. The listener
// only records; refresh shows it. Buttons without options carry the parameter's own texts.
class RadioContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    RadioContainer(Parameter* parameter, std::string label, std::vector<std::string> options);
    ~RadioContainer() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;

    // Any thread: records the option index for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // A look of its own for one button (e.g. a band colour); owned by the container.
    ButtonLookAndFeel& addButtonLook(std::size_t buttonIndex);
    // Every button back to the shared look; the own looks are deleted.
    void clearButtonLooks();

    bool normalisedValues = false;  // option i of n stands for i / (n - 1)
    bool horizontal = false;        // buttons side by side
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    std::vector<int> buttonValues;  // per button: the value it writes (over n - 1 when normalised)
    ButtonLookAndFeel look;
    std::vector<std::unique_ptr<ButtonLookAndFeel>> buttonLooks;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    std::atomic<int> pendingValue { 0 };  // the button value the listener last recorded
    std::atomic<bool> pending { false };

private:
    void addButton(const juce::String& text, int value);
    void optionClicked(juce::ToggleButton& button, int value);
};
