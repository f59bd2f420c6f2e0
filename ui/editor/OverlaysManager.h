#pragma once

#include "ui/editor/AboutOverlay.h"
#include "ui/editor/PresetBrowser.h"

#include <memory>
#include <vector>

// Owns the overlays the header's buttons open, in stacking order: about box, then browser.
class OverlaysManager
{
public:
    OverlaysManager(const juce::XmlElement* logoDrawable, const juce::Image& aboutImage)
        : aboutOverlay(std::make_unique<AboutOverlay>(logoDrawable, aboutImage)),
          presetBrowser(std::make_unique<PresetBrowser>()), overlays { aboutOverlay.get(), presetBrowser.get() }
    {
    }

    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::unique_ptr<PresetBrowser> presetBrowser;
    std::vector<Overlay*> overlays;
};
