/*
 * Turns the module's embedded SVG bytes into parsed XML documents and drawables, and supplies the
 * maker's web-site address and caption strings.
 */
#include "ui/editor/Artwork.h"

#include <BinaryData.h>

namespace
{
std::unique_ptr<juce::XmlElement> parseEmbedded(const char* data, int size)
{
    // The byte count bounds the decode, so the embedded data needs no terminator; a document that
    // fails to parse comes back null.
    return juce::parseXML(juce::String::fromUTF8(data, size));
}
} // namespace

namespace Artwork
{
std::unique_ptr<juce::XmlElement> productLogoSvg()
{
    return parseEmbedded(BinaryData::ProductLogo_svg, BinaryData::ProductLogo_svgSize);
}

std::unique_ptr<juce::XmlElement> makerLogoSvg()
{
    return parseEmbedded(BinaryData::MakerLogo_svg, BinaryData::MakerLogo_svgSize);
}

std::unique_ptr<juce::XmlElement> helpIconSvg()
{
    return parseEmbedded(BinaryData::HelpIcon_svg, BinaryData::HelpIcon_svgSize);
}

std::unique_ptr<juce::Drawable> drawableOf(const juce::XmlElement* svg)
{
    return svg != nullptr ? juce::Drawable::createFromSVG(*svg) : nullptr;
}

juce::String makerWebSiteAddress() { return "https://www.vantor-audio.com/"; }
juce::String makerWebSiteCaption() { return "www.vantor-audio.com"; }
} // namespace Artwork
