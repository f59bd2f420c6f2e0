#pragma once

#include "ui/editor/Overlay.h"
#include "ui/framework/UIContainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One row's worth of the control editor: the host parameter that is set and what the
// container said about it.
struct ControlEditorRequest
{
    juce::RangedAudioParameter* hostParameter = nullptr;
    ControlEditorEntry entry;
};

// The panel a right click on a control opens. Until its rows are built it only keeps the
// requests it was shown with.
class ControlEditorOverlay : public Overlay
{
public:
    ControlEditorOverlay() : Overlay(0.95f) {}

    // One row per request (at most two); shows the overlay in front. An empty list changes nothing.
    void showRequests(std::vector<ControlEditorRequest> requests)
    {
        if (requests.empty())
            return;
        entries = std::move(requests);
        resized();
        setVisible(true);
        toFront(true);
    }

    std::vector<ControlEditorRequest> entries;
};
