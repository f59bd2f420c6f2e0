#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One toggle button for a two-state parameter (0 off, anything else on). The parameter
// listener only records the state; refresh (the editor's tick) shows it. A click writes the
// parameter in a new undo transaction.
class OnOffContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Two options: on text and off text; one: both texts; otherwise "ON" / "OFF".
    OnOffContainer(Parameter* parameter, std::string label, std::vector<std::string> options);
    ~OnOffContainer() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;

    // Any thread: records the state for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // The button's click: writes the opposite of what the button shows (1 or 0) and shows
    // it at once. Only after attach.
    virtual void toggle();
    // A section's header switch: no title, a power symbol filling the container.
    void makeSectionSwitch();

    std::unique_ptr<juce::ToggleButton> button;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    std::atomic<bool> pending { false };
    std::atomic<bool> isOn { false };  // what the listener last recorded
    ButtonLookAndFeel look;

protected:
    // Removes the parameter listener; host threads may call it until then. A derived switch
    // calls this first in its own destructor, before anything of it is destroyed.
    void stopListening();
};
