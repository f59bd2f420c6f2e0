#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The product's embedded vector artwork and its web addresses.
namespace Artwork
{
// SVG documents (square view boxes) parsed from the module's embedded data.
std::unique_ptr<juce::XmlElement> productLogoSvg();
std::unique_ptr<juce::XmlElement> makerLogoSvg();
std::unique_ptr<juce::XmlElement> helpIconSvg();

// A drawable of an SVG document; null for a null document.
std::unique_ptr<juce::Drawable> drawableOf(const juce::XmlElement* svg);

// The maker's web site (opened by the header's maker logo and the about box's link).
juce::String makerWebSiteAddress();
juce::String makerWebSiteCaption();
} // namespace Artwork
