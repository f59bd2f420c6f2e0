#pragma once

#include "ui/editor/ControlEditorParameter.h"
#include "ui/editor/Overlay.h"
#include "ui/framework/UIContainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// One row's worth of the control editor: the host parameter that is set and what the
// container said about it.
struct ControlEditorRequest
{
    juce::RangedAudioParameter* hostParameter = nullptr;
    ControlEditorEntry entry;
};

// The panel a right click on a control opens: one row per parameter of the control (at
// most two), side by side, for typing an exact value or resetting it. A press outside the
// panel closes it without applying anything. Message thread.
class ControlEditorOverlay : public Overlay, public ControlEditorParameterDelegate
{
public:
    static constexpr std::size_t maximumRows = 2;

    ControlEditorOverlay();
    ~ControlEditorOverlay() override;

    // One row per request with a host parameter (the first two); shows the overlay in
    // front with the first row's value field focused. Nothing happens when none is left.
    void showRequests(std::vector<ControlEditorRequest> requests);

    void rowDone() override;
    // The editor's tick: the shown rows follow their parameters until the user types.
    void refresh();
    void paint(juce::Graphics&) override;
    void resized() override;

    std::vector<std::unique_ptr<ControlEditorParameter>> rows;
    std::vector<ControlEditorRequest> entries;
    // The state whose history typed values are recorded in. When null, the value tree
    // state of the processor whose editor holds this overlay.
    juce::AudioProcessorValueTreeState* history = nullptr;

private:
    juce::AudioProcessorValueTreeState* findHistory() const;
};
