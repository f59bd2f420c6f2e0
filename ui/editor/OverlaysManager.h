/*
 * Creates the about overlay and the preset browser, gives the browser its delegate, and lists both
 * in overlays so that a caller can show one and hide the rest by walking the list.
 */
#pragma once

#include "ui/editor/AboutOverlay.h"
#include "ui/editor/PresetBrowser.h"

#include <memory>
#include <vector>

// Owns the overlays the header's buttons open, in stacking order: about box, then browser.
class OverlaysManager
{
public:
    OverlaysManager(PresetBrowserDelegate* browserDelegate, const juce::XmlElement* logoDrawable,
                    const juce::Image& aboutImage, bool headerOption, std::vector<juce::String> categories)
        : aboutOverlay(std::make_unique<AboutOverlay>(logoDrawable, aboutImage)),
          presetBrowser(std::make_unique<PresetBrowser>(std::move(categories), headerOption)),
          overlays { aboutOverlay.get(), presetBrowser.get() }
    {
        presetBrowser->delegate = browserDelegate;
    }
    virtual ~OverlaysManager() = default;

    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::unique_ptr<PresetBrowser> presetBrowser;
    // Must stay declared after the two pointers it is filled from: members are initialised in
    // declaration order, so moving it up would store null pointers.
    std::vector<Overlay*> overlays;
};
