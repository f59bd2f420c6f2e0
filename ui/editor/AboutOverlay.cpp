/*
 * Builds and lays out the about box. The constructor picks the logo: a drawable button when an SVG
 * logo is given, otherwise an image component. It adds the logo and the name and version labels to
 * a top-half content component and puts the web link near the bottom. resized derives every
 * position and font from the overlay's height.
 */
#include "ui/editor/AboutOverlay.h"

#include "ui/editor/Artwork.h"
#include "ui/editor/WebPageLauncher.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

namespace
{
// Copies the font and clamps its height into [0.1, 10000], so a tiny window's height of 0 becomes
// 0.1 before reaching setHeight.
juce::Font fontAt(const juce::Font& base, float height)
{
    auto font = base;
    font.setHeight(juce::jlimit(0.1f, 10000.0f, height));
    return font;
}
} // namespace

void AboutOverlay::LauncherLink::clicked() { WebPageLauncher::open(getURL().toString(true)); }

AboutOverlay::AboutOverlay(const juce::XmlElement* logoDrawable, const juce::Image& aboutImage)
    : Overlay(0.85f), webSiteLink(Artwork::makerWebSiteCaption(), juce::URL(Artwork::makerWebSiteAddress()))
{
    logoImage.setImagePlacement(juce::RectanglePlacement::centred);
    // svgLogo must be set here, before logoChild is called below, because logoChild picks the
    // button or the image by whether svgLogo is null.
    if (logoDrawable != nullptr)
    {
        svgLogo = Artwork::drawableOf(logoDrawable);
        logoButton.setImages(svgLogo.get());
    }
    else
    {
        logoImage.setImage(aboutImage);
    }

    content.addAndMakeVisible(logoChild());
    addAndMakeVisible(content);
    content.addAndMakeVisible(productNameLabel);
    content.addAndMakeVisible(versionLabel);
    addAndMakeVisible(webSiteLink);

    productNameLabel.setText(AppNameButtonLookAndFeel::productName, juce::dontSendNotification);
    productNameLabel.setColour(juce::Label::textColourId, juce::Colour(Palette::white));
    productNameLabel.setJustificationType(juce::Justification::centred);
    versionLabel.setText(juce::String(versionCaption) + AppNameButtonLookAndFeel::version, juce::dontSendNotification);
    versionLabel.setColour(juce::Label::textColourId, juce::Colour(Palette::accent));
    versionLabel.setJustificationType(juce::Justification::centred);
    webSiteLink.setColour(juce::HyperlinkButton::textColourId, juce::Colour(Palette::accent));
    webSiteLink.setJustificationType(juce::Justification::centred);
}

AboutOverlay::~AboutOverlay()
{
    // The button only refers to the drawable; it lets go before the drawable is freed.
    logoButton.setImages(nullptr);
}

juce::Component& AboutOverlay::logoChild()
{
    // Only the chosen one of the two logo components is added to content, though resized sizes
    // both.
    return svgLogo != nullptr ? static_cast<juce::Component&>(logoButton) : static_cast<juce::Component&>(logoImage);
}

void AboutOverlay::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    panelBounds = { 0, 0, W, H };

    // Example, H = 450: n = 50, the link's top is at 450 - 40 = 410, and content takes the top 225
    // pixels.
    const int n = H / 9;
    webSiteLink.setBounds(0, static_cast<int>(static_cast<float>(H) - 0.8f * static_cast<float>(n)), W, n);
    content.setBounds(0, 0, W, H / 2);

    // The logo is a v-by-v square centred in content's width; with H = 450 and W = 600, v = 81 and
    // its left edge is 300 - 40.5, truncated to 259.
    const float v = 0.18f * static_cast<float>(H);
    const float half = 0.5f * v;
    const juce::Rectangle<int> logo { static_cast<int>(static_cast<float>(content.getWidth() / 2) - half), 0,
                                      static_cast<int>(v), static_cast<int>(v) };
    logoImage.setBounds(logo);
    logoButton.setBounds(logo);
    productNameLabel.setBounds(0, logoImage.getBottom(), W, (H / 2) / 4);
    versionLabel.setBounds(0, productNameLabel.getBottom() - 8, W, (H / 2) / 8);

    // Both fonts follow v: with v = 81 the light font is 32.4 high and the bold name font 44.55.
    const auto light = fontAt(getCustomFontBase(), 0.4f * v);
    versionLabel.setFont(light);
    webSiteLink.setFont(light, true, juce::Justification::centred);
    productNameLabel.setFont(fontAt(getCustomBoldFontBase(), 0.55f * v));
}
