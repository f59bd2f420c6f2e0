#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/DoubleFilterView.h"

#include <memory>
#include <string>

// Two filters of up to four parameters each in one DoubleFilterView, with the view's LP and
// HP switches. Forwards colour (with two derived shades), inactive state, attach and refresh
// to the view and its switches; listens to every parameter the view holds and passes each
// change on to be recorded. A right click offers both frequencies, the second filter's first.
class DoubleFilterContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    DoubleFilterContainer(FilterParameters first, FilterParameters second, std::string label);
    ~DoubleFilterContainer() override;

    // Each of red, green and blue times 0.8333333 (dark) or 255 - (255 - c) x 0.8333333
    // (light), in single precision and truncated; alpha kept.
    static juce::Colour darkShadeOf(juce::Colour c) noexcept;
    static juce::Colour lightShadeOf(juce::Colour c) noexcept;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

    // Any thread: handed to the view, which records it.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    std::unique_ptr<DoubleFilterView> view;

private:
    juce::AudioProcessorValueTreeState* state = nullptr;
};
