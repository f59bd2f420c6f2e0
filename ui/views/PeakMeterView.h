#pragma once

#include "ui/views/UIView.h"

// One or two level bars from display values the kernel publishes. Values are levels as
// dB + 100 (dbScale) or plain fractions. paint reads the live values; the owning
// container's refresh decides when to repaint. Message thread.
class PeakMeterView : public UIView
{
public:
    PeakMeterView() = default;

    // The fraction of the bar's travel for a value: with dbScale, 0 full .. 1 empty.
    float fractionFor(float value) const noexcept;
    // The filled rectangle of bar i of n for a value, in a w x h view.
    juce::Rectangle<float> barRectangle(int i, int n, float value, float w, float h) const noexcept;
    // The background rectangle of bar i of n.
    juce::Rectangle<float> barArea(int i, int n, float w, float h) const noexcept;
    // The value bar i draws: its own while `values` holds one for it, else the last one
    // held (a one-value row feeds both bars of a stereo meter). Never reads past valueCount.
    float shownValue(int i) const noexcept;

    void paint(juce::Graphics&) override;

    bool stereo = false;
    bool narrow = true;
    bool bipolar = false;
    bool dbScale = true;
    bool fromBottom = false;
    bool horizontal = false;
    float* values = nullptr;
    int valueCount = 1;  // floats at `values`; the container sets what its slot publishes
    float valueSnapshots[2] { -1.0f, -1.0f };
    bool stereoShown = false;
    bool pulse = false;
    int pulseCounter = 0;
};
