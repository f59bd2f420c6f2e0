#pragma once

#include "ui/editor/AboutOverlay.h"

#include <memory>
#include <vector>

// The panel the preset-name button opens. Until the preset browser is built it is an empty
// overlay covering the content area.
class PresetBrowserPanel : public Overlay
{
public:
    PresetBrowserPanel() : Overlay(0.95f) {}
};

// Owns the overlays the header's buttons open, in stacking order: about box, then browser.
class OverlaysManager
{
public:
    OverlaysManager(const juce::XmlElement* logoDrawable, const juce::Image& aboutImage)
        : aboutOverlay(std::make_unique<AboutOverlay>(logoDrawable, aboutImage)),
          presetBrowser(std::make_unique<PresetBrowserPanel>()), overlays { aboutOverlay.get(), presetBrowser.get() }
    {
    }

    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::unique_ptr<PresetBrowserPanel> presetBrowser;
    std::vector<Overlay*> overlays;
};
